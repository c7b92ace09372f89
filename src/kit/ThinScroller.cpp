/*
 * Draws a scroll bar as a bare rounded knob, whose place comes from the style's own slider
 * geometry, so what is painted and what the mouse drags agree.
 */
#include "kit/ThinScroller.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

ThinScroller::ThinScroller(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    // Without arrow buttons the style's slider geometry, which drives dragging and paging,
    // matches the knob drawn here.
    setStyleSheet(QStringLiteral("QScrollBar:vertical { width: %1px; margin: 0; background: transparent; }"
                                 "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                 "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"
                                 "QScrollBar::handle:vertical { min-height: 24px; }")
                      .arg(thickness));
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize ThinScroller::sizeHint() const { return {thickness, QScrollBar::sizeHint().height()}; }

QRect ThinScroller::knob() const {
    QStyleOptionSlider option;
    // Takes the bar's present range, value and page step, so the rectangle is worked out afresh on
    // each call.
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void ThinScroller::paintEvent(QPaintEvent*) {
    if (maximum() <= minimum()) return;  // nothing to scroll: no knob
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Paint::blend(Theme::line, 0.35, Theme::dim));
    // The inset leaves a knob 4 wide in a bar of 8, and the radius of 2 then makes its ends fully
    // round.
    p.drawRoundedRect(QRectF(knob()).adjusted(2, 1, -2, -1), 2, 2);
}
