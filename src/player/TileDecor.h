#pragma once
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

// A tile's chrome over its picture: the two corner masks in the background colour, the
// activity bars and the cut-corner outline. Shapes are given in the tile's unflipped coordinates
// (origin bottom-left) and mirrored here, once. Covers its tile; transparent to the pointer.
// Drawn once into a kept picture, of which every repaint of the video beneath copies only the
// parts that hold something (corners, the bars' band, the outline's frame).
class TileDecor : public QWidget {
public:
    explicit TileDecor(QWidget* tile);

    // Masks of length `k` over the top-left and bottom-right corners, which give a tile the
    // cut-corner shape; empty when `k` is 0.
    static QPainterPath cornerMask(QSizeF size, qreal k);
    // The 1-wide outline along the cut-corner shape, half a point inside the bounds.
    static QPainterPath outline(QSizeF size);

    // Set by the tile at each layout; repainted then.
    void set(QPainterPath corners, QPainterPath bars, QColor barColor, QPainterPath edge);
    const QPainterPath& corners() const { return corners_; }
    const QPainterPath& bars() const { return bars_; }
    const QPainterPath& edge() const { return edge_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the shapes again when they or the widget's size or pixel ratio changed.
    void keepDrawing();

    QImage drawn_;   // the shapes as drawn; null: to be drawn again
    QRegion parts_;  // where they lie, in the widget's (flipped) coordinates
    QPainterPath corners_;
    QPainterPath bars_;
    QColor barColor_;
    QPainterPath edge_;
};
