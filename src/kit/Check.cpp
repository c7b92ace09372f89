/*
 * Draws a small box with a label beside it and flips its state on a left press. The painter and
 * the size hint measure the label in the same font, so the fixed size fits what is drawn. Both
 * setOn() and a press store the state and repaint, but only the press reports through onChange.
 */
#include "kit/Check.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
QFont labelFont() { return Theme::body(12); }
}

Check::Check(const QString& text, bool on, QWidget* parent) : QWidget(parent), on_(on), text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Check::setOn(bool on) {
    on_ = on;
    update();
}

QSize Check::sizeHint() const {
    // The label is drawn from 26, which leaves 4 spare on its right: text 50.2 wide asks for 51 +
    // 30 = 81.
    return {int(std::ceil(Paint::textSize(text_, labelFont()).width())) + 30, 22};
}

void Check::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height(), m = h / 2;
    const QRectF box(0, (h - 16) / 2, 16, 16);
    p.fillPath(cutBezier(box, 4), on_ ? Theme::accent : Theme::bg);
    if (on_) {
        QPainterPath tick;
        tick.moveTo(4, m);
        tick.lineTo(7, m + 3);
        tick.lineTo(12, m - 3.5);
        p.strokePath(tick, QPen(Theme::accentFg, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        p.strokePath(cutBezier(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.4), QPen(Theme::line, 1));
    }
    const QFont font = labelFont();
    Paint::text(p, {26, (h - Paint::textSize(text_, font).height()) / 2}, text_, font, Theme::fg);
}

void Check::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    on_ = !on_;
    update();
    // The new state is stored first, so on() already answers it inside the callback.
    if (onChange) onChange(on_);
}
