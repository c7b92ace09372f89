/*
 * Paints a diamond button with its label and turns a left press into a call of onPick, leaving on_
 * as it was. The mark changes only when setOn() is called.
 */
#include "kit/Radio.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
QFont labelFont() { return Theme::body(13); }

QPainterPath diamond(qreal cx, qreal cy, qreal r) {
    QPainterPath path;
    path.moveTo(cx, cy - r);
    path.lineTo(cx + r, cy);
    path.lineTo(cx, cy + r);
    path.lineTo(cx - r, cy);
    path.closeSubpath();
    return path;
}
}  // namespace

Radio::Radio(const QString& text, bool on, QWidget* parent) : QWidget(parent), on_(on), text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Radio::setOn(bool on) {
    on_ = on;
    update();
}

void Radio::setText(const QString& text) {
    text_ = text;
    // The size policy is fixed and the hint follows the text, so a layout has to ask for it again.
    updateGeometry();
    update();
}

QSize Radio::sizeHint() const {
    // The label starts at 26, which leaves 4 spare after it: a text 50.2 wide gives 81.
    return {int(std::ceil(Paint::textSize(text_, labelFont()).width())) + 30, 24};
}

void Radio::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height(), m = h / 2;
    const QPainterPath outer = diamond(8, m, 8);
    p.fillPath(outer, Theme::bg);
    p.strokePath(outer, QPen(on_ ? Theme::accent : Theme::line, 1));
    if (on_) p.fillPath(diamond(8, m, 4), Theme::accent);
    const QFont font = labelFont();
    Paint::text(p, {26, (h - Paint::textSize(text_, font).height()) / 2}, text_, font, Theme::fg);
}

void Radio::mousePressEvent(QMouseEvent* event) {
    // Ignoring other buttons lets the press go on to the parent widget.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (onPick) onPick();
}
