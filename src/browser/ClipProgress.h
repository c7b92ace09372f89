#pragma once
#include "kit/LineLabel.h"

#include <QPointer>
#include <QWidget>

// The thin bar in the open recording's row that shows which of its clips is playing, and
// writes the clip position into that row's detail line. One for the whole run; the list moves
// it into the row of the recording shown. Clicks pass through it.
class ClipProgress : public QWidget {
    Q_OBJECT
public:
    explicit ClipProgress(QWidget* parent = nullptr);

    QPointer<LineLabel> line;  // the detail label write() fills; owned by the row's cell
    QString plain;          // that row's detail text as the list built it
    int own = 0;            // the clip count that text names

    int count() const { return count_; }
    void setCount(int count);
    int at() const { return at_; }
    void setAt(int at);

    // Rewrites `line`: "2 of 5 clips · 4:10", the position in bold accent.
    void write();
    // The position text: min(count, at + 1) + " of " + count.
    QString position() const;
    // The text write() sets, without its styling.
    QString text() const;
    // The accent fraction of the bar's width.
    qreal fraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_ = 1;
    int at_ = 0;
};
