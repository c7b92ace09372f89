/*
 * Draws two small clickable controls, a star and a chevron, as vector paths around the widget's
 * centre. Setters store a flag and call update(), which schedules a repaint, and the paint events
 * read nothing but those flags and the theme. A left press calls onToggle when it is set and
 * changes no state, so the picture follows only when the owner calls a setter.
 */
#include "browser/RowControls.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

StarView::StarView(QWidget* parent) : QWidget(parent) {}

QColor StarView::gold() { return QColor::fromRgbF(0.85f, 0.66f, 0.23f, 1); }

void StarView::setOn(bool on) {
    on_ = on;
    update();
}

void StarView::setHovering(bool on) {
    hovering_ = on;
    update();
}

void StarView::setAlpha(qreal alpha) {
    // Setting the same opacity again costs no repaint.
    if (alpha_ == alpha) return;
    alpha_ = alpha;
    update();
}

void StarView::paintEvent(QPaintEvent*) {
    if (alpha_ <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(alpha_);
    const QPointF c = QRectF(rect()).center();
    // Ten vertices from straight above the centre, turning counterclockwise on screen: points
    // at radius 7.5, notches at 3.2.
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double angle = (90.0 + 36.0 * i) * std::numbers::pi / 180.0;
        const double r = i % 2 == 0 ? 7.5 : 3.2;
        // The sine is subtracted because y grows downwards in a widget: i = 1 is 126 degrees at
        // radius 3.2, a notch about 1.9 left of the centre and 2.6 above it.
        const QPointF vertex(c.x() + r * std::cos(angle), c.y() - r * std::sin(angle));
        if (i == 0) star.moveTo(vertex);
        else star.lineTo(vertex);
    }
    star.closeSubpath();
    // A set star is filled and done; hovering changes only the outline of an unset one.
    if (on_) {
        p.fillPath(star, gold());
        return;
    }
    QPen pen(hovering_ ? gold() : Theme::dim, 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    p.strokePath(star, pen);
}

void StarView::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the parent widget, so other buttons still reach what lies behind
    // the star.
    if (event->button() != Qt::LeftButton) return event->ignore();
    if (onToggle) onToggle();
}

DisclosureView::DisclosureView(QWidget* parent) : QWidget(parent) {}

void DisclosureView::setOpen(bool open) {
    open_ = open;
    update();
}

void DisclosureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    QPainterPath chevron;
    if (open_) {
        chevron.moveTo(c + QPointF(-4.5, -2.5));
        chevron.lineTo(c + QPointF(0, 2.5));
        chevron.lineTo(c + QPointF(4.5, -2.5));
    } else {
        chevron.moveTo(c + QPointF(-2.5, -4.5));
        chevron.lineTo(c + QPointF(2.5, 0));
        chevron.lineTo(c + QPointF(-2.5, 4.5));
    }
    QPen pen(Theme::dim, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.strokePath(chevron, pen);
}

void DisclosureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    if (onToggle) onToggle();
}
