/*
 * Draws one key cap at a fixed size that follows from its text; capFont() both measures the text
 * for the size hint and paints it, so the centred text always fits the width asked for.
 */
#include "screens/Kbd.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QPainter>
#include <cmath>

namespace {
QFont capFont() { return Theme::bodyMedium(12); }
}  // namespace

Kbd::Kbd(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Kbd::sizeHint() const { return {int(std::ceil(Paint::textSize(text_, capFont()).width())) + 14, 22}; }

void Kbd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::line, 1));
    p.setBrush(Theme::raise);
    // Half a pixel in on each side keeps the 1-wide outline whole inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QSizeF size = Paint::textSize(text_, capFont());
    Paint::text(p, {(width() - size.width()) / 2, (height() - size.height()) / 2}, text_, capFont(), Theme::fg);
}
