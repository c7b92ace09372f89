#include "kit/MarkView.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
// A facet fades in over the unit after its index, from a floor of 0.14; the tip follows the
// last unit from 0.2. The comparisons also send NaN to the floor.
double facetAlpha(std::optional<double> lit, int index) {
    if (!lit) return 1;
    const double a = std::min(*lit - index, 1.0);
    return a >= 0.14 ? a : 0.14;
}

double tipAlpha(std::optional<double> lit) {
    if (!lit) return 1;
    const double a = *lit - 5;
    return a >= 0.2 ? std::min(a, 1.0) : 0.2;
}
}  // namespace

const std::array<MarkView::Facet, 6>& MarkView::facets() {
    static const std::array<Facet, 6> table = {{
        {{{1.5, 0}, {37.3, -20.7}, {37.3, 20.7}}, 0xA3AFB8},
        {{{0.8, 1.3}, {36.6, 22}, {0.8, 42.7}}, 0x8995A0},
        {{{-0.8, 1.3}, {-0.8, 42.7}, {-36.6, 22}}, 0x6F7B85},
        {{{-1.5, 0}, {-37.3, 20.7}, {-37.3, -20.7}}, 0x929EA8},
        {{{-0.8, -1.3}, {-36.6, -22}, {-0.8, -42.7}}, 0x7A8690},
        {{{0.8, -1.3}, {0.8, -42.7}, {36.6, -22}}, 0x4CC3D9},
    }};
    return table;
}

MarkView::MarkView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MarkView::setLit(std::optional<double> lit) {
    lit_ = lit;
    update();
}

void MarkView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = std::min(width(), height()) / 100.0;
    const QPointF c = QRectF(rect()).center();
    // Facet points run down the mark as y grows; the centre and the tip are given y upward.
    auto shape = [&](const std::vector<QPointF>& points, double down) {
        QPainterPath path(QPointF(c.x() + points[0].x() * u, c.y() + down * points[0].y() * u));
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(c.x() + points[i].x() * u, c.y() + down * points[i].y() * u);
        path.closeSubpath();
        return path;
    };

    for (int i = 0; i < int(facets().size()); ++i)
        p.fillPath(shape(facets()[i].points, 1), Theme::rgb(facets()[i].colour, facetAlpha(lit_, i)));
    p.fillPath(shape({{8.7, 5}, {8.7, -5}, {0, -10}, {-8.7, -5}, {-8.7, 5}, {0, 10}}, -1), Theme::rgb(0x12161A));
    QColor tip = Theme::accent;
    tip.setAlphaF(float(tipAlpha(lit_)));
    p.fillPath(shape({{-3, 5}, {-3, -5}, {5, 0}}, -1), tip);
}
