/*
 * Paints a bordered progress bar from one stored fraction.
 */
#include "kit/Bar.h"

#include "kit/Theme.h"

#include <QPainter>
#include <algorithm>

Bar::Bar(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

void Bar::setValue(double value) {
    value_ = value;
    update();
}

void Bar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal w = width(), h = height();
    p.fillRect(rect(), Theme::rgb(0x0C0E10));
    p.setPen(QPen(Theme::line, 1));
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // Inside the border: 100 wide at 0.5 fills 49. The outer max covers widths below 2.
    p.fillRect(QRectF(1, 1, std::max(0.0, (w - 2) * std::clamp(value_, 0.0, 1.0)), h - 2), Theme::accent);
}
