#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

// A one-line label on a filled cut-corner background: the camera chip of the tiles. Its text is
// a row of runs, each in its own font and colour. Drawn once into a kept picture, which every
// repaint of the video beneath copies: shaping its text with every picture would cost more than
// the picture.
class ChipLabel : public QWidget {
public:
    struct Run {
        QString text;
        QFont font;
        QColor color;
        bool operator==(const Run&) const = default;
    };

    explicit ChipLabel(QWidget* parent = nullptr);

    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);
    // Read at the next drawing.
    qreal cut() const { return cut_; }
    void setCut(qreal cut);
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
    // The chip as drawn, for the widget's size and pixel ratio.
    QImage drawn() const;

    mutable QImage drawn_;  // null: to be drawn again
    QColor fill_ = Qt::transparent;
    qreal cut_ = 5;
    QList<Run> runs_;
};
