#include "player/TileDecor.h"

#include "kit/Theme.h"

#include <QPainter>

TileDecor::TileDecor(QWidget* tile) : QWidget(tile) { setAttribute(Qt::WA_TransparentForMouseEvents); }

QPainterPath TileDecor::cornerMask(QSizeF size, qreal k) {
    QPainterPath path;
    if (k <= 0) return path;
    const qreal w = size.width(), h = size.height();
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
    corners_ = std::move(corners);
    bars_ = std::move(bars);
    barColor_ = barColor;
    edge_ = std::move(edge);
    update();
}

void TileDecor::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, height());
    p.scale(1, -1);
    p.fillPath(corners_, Theme::bg);
    p.fillPath(bars_, barColor_);
    if (!edge_.isEmpty()) p.strokePath(edge_, QPen(Theme::line, 1));
}
