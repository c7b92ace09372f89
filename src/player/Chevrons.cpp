// The chevrons' static drawing, shared by the live view, the annotation workspace and exports.
#include "player/ChevronView.h"

#include "kit/Paint.h"

#include <QPainter>
#include <cmath>
#include <cstdlib>

namespace {
struct Row {
    double size, distance, y;  // picture units: height, centre's distance from x 724, centre y
};
constexpr std::array<Row, ChevronView::count> kRows{{
    {280, 470, 434}, {255, 360, 442}, {232, 260, 449}, {211, 169, 455}, {192, 87, 460}}};
// The ">" in a unit frame (u across, v up): a band 0.62 thick and 2.3 tall.
constexpr std::array<QPointF, 6> kShape{{{-0.76, 2.3}, {-0.14, 2.3}, {0.76, 1.15}, {-0.14, 0}, {-0.76, 0}, {0.14, 1.15}}};

qreal scaleOf(int index) { return kRows[size_t(index)].size / 2.3; }

// One chevron at the painter's opacity: the fill and the two strokes each cast the outer glow,
// as every drawing under a shadow does, then the bright core casts its own.
void styled(QPainter& p, int dir, int index, qreal px) {
    const QPainterPath shape = ChevronView::outline(dir, index);
    const qreal a = 1200 / scaleOf(index), g = std::min(16 / a, 1.0);
    const qreal outerWidth = std::max(135 / a, 2.0), innerWidth = std::max(58 / a, 1.0);
    const QRectF area = shape.boundingRect().adjusted(-outerWidth, -outerWidth, outerWidth, outerWidth);
    const Paint::Shadow outerGlow{QColor(40, 125, 255), {}, (30 * g + 10) * px};
    QPen outer(QColor(63, 150, 255), outerWidth);
    outer.setJoinStyle(Qt::MiterJoin);
    QPen inner(QColor(238, 248, 255), innerWidth);
    inner.setJoinStyle(Qt::MiterJoin);
    const auto stroke = [&](QPainter& q) { q.strokePath(shape, outer); };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    Paint::shadowed(p, area, outerGlow,
                    [&](QPainter& q) { q.fillPath(shape, QColor::fromRgbF(70 / 255.f, 150 / 255.f, 1, 0.42f)); });
    // Stroked twice, as the glow is meant to be dense along the edge; one blur serves both.
    const Paint::Cast strokeGlow(p, area, outerGlow, stroke);
    for (int i = 0; i < 2; ++i) {
        strokeGlow.paint(p);
        stroke(p);
    }
    Paint::glow(p, area, QColor::fromRgbF(170 / 255.f, 215 / 255.f, 1, 0.95f), (8 * g + 4) * px,
                [&](QPainter& q) { q.strokePath(shape, inner); });
    p.restore();
}
}  // namespace

QPainterPath ChevronView::outline(int dir, int index) {
    if (index < 0 || index >= count) std::abort();
    const double m = dir < 0 ? -1 : 1;
    const Row& row = kRows[size_t(index)];
    const double q = scaleOf(index), cx = 724 - row.distance * m;
    QPainterPath path;
    for (size_t i = 0; i < kShape.size(); ++i) {
        const QPointF point(cx + kShape[i].x() * m * q, row.y - (kShape[i].y() - 1.15) * q);
        if (i == 0) path.moveTo(point);
        else path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

double ChevronView::alpha(int k, double t) {
    const double f = t - std::floor(t);
    const double rise = f + 0.001 - 0.032 * k;
    if (!(rise > 0)) return 0;
    const double fade = std::clamp((0.8 - f) / 0.45, 0.0, 1.0);
    return std::min(rise / 0.14, 1.0) * strength[size_t(k)] * fade * fade * (3 - 2 * fade);
}

bool ChevronView::flashing(double t) {
    const double half = std::floor(2 * t);
    return std::fmod(half, 2.0) == 0;
}

void ChevronView::one(QPainter& p, int dir, int index, qreal px) {
    if (index < 0 || index >= count) std::abort();
    styled(p, dir, index, px);
}

void ChevronView::render(QPainter& p, int dir, double t, bool settled, qreal px) {
    for (int k = count - 1; k >= 0; --k) {
        const double opacity = settled ? strength[size_t(k)] : alpha(k, t);
        if (!(opacity > 0)) continue;
        p.save();
        p.setOpacity(p.opacity() * opacity);
        styled(p, dir, k, px);
        p.restore();
    }
}
