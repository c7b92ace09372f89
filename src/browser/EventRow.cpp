/*
 * Paints table rows in a fixed order, selection first and then the row's own drawing, with empty
 * hooks that EventRow fills in. The setters repaint only on a real change.
 */
#include "browser/EventRow.h"

#include "browser/ViewTip.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>

TableRow::TableRow(QWidget* parent) : QWidget(parent) {}

void TableRow::setSelected(bool on) {
    if (selected_ == on) return;
    selected_ = on;
    update();
}

void TableRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (selected_) drawSelection(p);
    drawRow(p);
}

void TableRow::drawSelection(QPainter&) {}
void TableRow::drawRow(QPainter&) {}

EventRow::EventRow(QWidget* parent) : TableRow(parent) {}

EventRow::~EventRow() { ViewTip::forget(this); }

void EventRow::setFsd(bool on) {
    if (fsd_ == on) return;
    fsd_ = on;
    ViewTip::set(this, on ? QString::fromLatin1(fsdTip) : QString());
    update();
}

// The tooltip helper sees each event first; the base class gets only those it returns false for.
bool EventRow::event(QEvent* event) { return ViewTip::handle(this, event) || TableRow::event(event); }

void EventRow::drawSelection(QPainter& p) {
    p.fillRect(rect(), Theme::selected);
    p.fillRect(QRect(0, 0, 3, height()), Theme::accent);
}

void EventRow::drawRow(QPainter& p) {
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::line);
    if (!fsd_) return;
    QPainterPath mark;
    const qreal right = width();
    // A right triangle in the top right corner: at width 600 its points are (591, 0), (600, 0) and
    // (600, 9).
    mark.moveTo(right - 9, 0);
    mark.lineTo(right, 0);
    mark.lineTo(right, 9);
    mark.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(mark, Theme::rgb(0xE9B949, 1));
}
