/*
 * Draws a tile's decoration once into an image and copies the rectangles that hold something on
 * later repaints. `set` stores new shapes and nulls the image; the next `paintEvent` calls
 * `keepDrawing`, which rebuilds the image and the copied region together, so the two agree in size
 * and pixel ratio.
 */
#include "player/TileDecor.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QRegion>

TileDecor::TileDecor(QWidget* tile) : QWidget(tile) { setAttribute(Qt::WA_TransparentForMouseEvents); }

QPainterPath TileDecor::cornerMask(QSizeF size, qreal k) {
    QPainterPath path;
    if (k <= 0) return path;
    const qreal w = size.width(), h = size.height();
    // With y upwards, (0, h) is the top-left corner: a 100 x 60 tile with `k` 10 gets the
    // triangles (0,60) (10,60) (0,50) and (100,0) (90,0) (100,10).
    path.addPolygon(QPolygonF({{0, h}, {k, h}, {0, h - k}}));
    path.closeSubpath();
    path.addPolygon(QPolygonF({{w, 0}, {w - k, 0}, {w, k}}));
    path.closeSubpath();
    return path;
}

QPainterPath TileDecor::outline(QSizeF size) {
    return cutPath(QRectF(QPointF(), size).adjusted(0.5, 0.5, -0.5, -0.5), 9.4, false);
}

void TileDecor::set(QPainterPath corners, QPainterPath bars, QColor barColor, QPainterPath edge) {
    if (corners == corners_ && bars == bars_ && barColor == barColor_ && edge == edge_) return;
    corners_ = std::move(corners);
    bars_ = std::move(bars);
    barColor_ = barColor;
    edge_ = std::move(edge);
    // Size and pixel ratio may be unchanged, so the null image is what tells `keepDrawing` to
    // redraw.
    drawn_ = {};
    update();
}

void TileDecor::paintEvent(QPaintEvent*) {
    if (corners_.isEmpty() && bars_.isEmpty() && edge_.isEmpty()) return;
    keepDrawing();
    const qreal dpr = drawn_.devicePixelRatio();
    QPainter p(this);
    // The source rectangle is in image pixels: at ratio 2, a 12 x 12 part at (10, 0) reads 24 x 24
    // from (20, 0).
    for (const QRect& part : parts_)
        p.drawImage(QRectF(part), drawn_, QRectF(QPointF(part.topLeft()) * dpr, QSizeF(part.size()) * dpr));
}

void TileDecor::keepDrawing() {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (!drawn_.isNull() && drawn_.size() == pixels && drawn_.devicePixelRatio() == dpr) return;
    drawn_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn_.setDevicePixelRatio(dpr);
    drawn_.fill(Qt::transparent);
    QPainter p(&drawn_);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, height());
    p.scale(1, -1);
    p.fillPath(corners_, Theme::bg);
    p.fillPath(bars_, barColor_);
    if (!edge_.isEmpty()) p.strokePath(edge_, QPen(Theme::line, 1));

    const QTransform flip(1, 0, 0, -1, 0, height());
    // Antialiased edges reach a pixel past a shape's bounds.
    const auto around = [](const QRectF& bounds) { return bounds.adjusted(-1, -1, 1, 1).toAlignedRect(); };
    parts_ = QRegion();
    // Taken subpath by subpath: one bounding box over both opposite corners would span the whole
    // tile.
    for (const QPolygonF& corner : corners_.toSubpathPolygons()) parts_ += around(flip.map(corner).boundingRect());
    if (!bars_.isEmpty()) parts_ += around(flip.map(bars_).boundingRect());
    if (!edge_.isEmpty()) {
        // The outline runs along the sides and across the cut corners.
        const QRect all = rect();
        parts_ += QRegion(all).subtracted(all.adjusted(2, 2, -2, -2));
        parts_ += QRect(all.topLeft(), QSize(12, 12));
        // `bottomRight()` is the last pixel inside, (99, 59) in 100 x 60, so the square runs from
        // 88 to 99 across.
        parts_ += QRect(all.bottomRight() - QPoint(11, 11), QSize(12, 12));
    }
    parts_ = parts_.intersected(rect());
}
