#pragma once
#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

// A one-line label on a filled cut-corner background: the camera chip of the tiles. Its text is
// a row of runs, each in its own font and colour.
class ChipLabel : public QWidget {
public:
    struct Run {
        QString text;
        QFont font;
        QColor color;
    };

    explicit ChipLabel(QWidget* parent = nullptr);

    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);
    // Read at the next drawing.
    qreal cut() const { return cut_; }
    void setCut(qreal cut) { cut_ = cut; }
    const QList<Run>& runs() const { return runs_; }
    void setRuns(QList<Run> runs);
    // The runs' texts joined.
    QString text() const;

    // The text's size with a 2-point inset left and right.
    QSize sizeHint() const override;
    void sizeToFit() { resize(sizeHint()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_ = Qt::transparent;
    qreal cut_ = 5;
    QList<Run> runs_;
};
