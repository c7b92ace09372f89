#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <vector>

// One line of text made of styled runs, at its natural size unless its owner narrows it, when
// the text is cut with an ellipsis. Ignores the pointer.
class LineLabel : public QWidget {
    Q_OBJECT
public:
    struct Run {
        QString text;
        QFont font;
        QColor colour;
    };

    LineLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    // The whole text in one run of the label's own font and colour.
    void setText(const QString& text);
    void setRuns(std::vector<Run> runs);
    const std::vector<Run>& runs() const { return runs_; }
    QString text() const;
    QFont font() const { return font_; }
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    // Where a text too long for the label is cut: the tail (default) or the head, which
    // keeps the end of a path in view.
    void setElideMode(Qt::TextElideMode mode);

    QSize sizeHint() const override;
    // The width of `runs` set side by side.
    static qreal widthOf(const std::vector<Run>& runs);
    // Ascent of the first run's font: where the text's baseline lies below the label's top.
    qreal baseline() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QColor colour_;
    std::vector<Run> runs_;
    Qt::TextElideMode elide_ = Qt::ElideRight;
};
