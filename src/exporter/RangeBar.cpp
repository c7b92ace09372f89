/*
 * Draws the selection as a bar with two handles and turns pointer moves into times. A press picks
 * the drag mode, dragTo() moves the selection by that mode and calls onChange, and the release
 * calls onDone. setA() and setB() store what they are given without limits or callbacks, so the
 * owner hears only of pointer changes.
 */
#include "exporter/RangeBar.h"

#include "kit/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
// A handle reaches 4 px to each side of its time, so this keeps it inside the widget at the
// window's ends.
constexpr double kMargin = 8;
constexpr double kMinSpan = 1;
}  // namespace

RangeBar::RangeBar(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

void RangeBar::setA(double a) {
    a_ = a;
    update();
}

void RangeBar::setB(double b) {
    b_ = b;
    update();
}

QSize RangeBar::sizeHint() const { return {200, 34}; }

double RangeBar::xOf(double t) const { return kMargin + (width() - 2 * kMargin) * (t - winA) / std::max(winB - winA, 0.001); }

double RangeBar::timeAt(double x) const {
    const double track = width() - 2 * kMargin;
    const double f = std::clamp(track < 1 ? x - kMargin : (x - kMargin) / track, 0.0, 1.0);
    return winA + (winB - winA) * f;
}

void RangeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QPainterPath track;
    track.addRoundedRect(QRectF(kMargin, 9, width() - 2 * kMargin, 16), 3, 3);
    p.fillPath(track, Theme::panel);
    const double xa = xOf(a_), xb = xOf(b_);
    p.fillRect(QRectF(xa, 9, std::max(xb - xa, 2.0), 16), Theme::accent);
    for (double x : {xa, xb}) {
        QPainterPath handle;
        handle.addRoundedRect(QRectF(x - 4, 3, 8, 28), 3, 3);
        p.fillPath(handle, Qt::white);
    }
}

void RangeBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const double x = event->position().x();
    drag_ = std::abs(x - xOf(b_)) < std::abs(x - xOf(a_)) ? Drag::end : Drag::start;
    // Without a finite limit the whole selection cannot be moved; nor can one 16 px wide or
    // narrower, which has no place 8 px clear of both handles.
    if (std::isfinite(maxSpan) && x > xOf(a_) + 8 && x < xOf(b_) - 8) {
        drag_ = Drag::whole;
        grab_ = timeAt(x) - a_;
    }
    dragTo(x);
}

void RangeBar::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ != Drag::none) dragTo(event->position().x());
}

void RangeBar::dragTo(double x) {
    const double t = std::round(timeAt(x) * 10) / 10;
    switch (drag_) {
    case Drag::start:
        a_ = std::max(winA, std::min(t, b_ - kMinSpan));
        // With a limit of 10, dragging the start of 5 to 12 down to 1 brings the end back to 11.
        if (b_ - a_ > maxSpan) b_ = a_ + maxSpan;
        break;
    case Drag::end:
        b_ = std::min(winB, std::max(t, a_ + kMinSpan));
        if (b_ - a_ > maxSpan) a_ = b_ - maxSpan;
        break;
    case Drag::whole: {
        const double span = b_ - a_;
        // Stops at the window's edge with its length kept: a span of 4 grabbed 1 s in, with the
        // pointer at 19 of 20, ends at 16 to 20.
        a_ = std::max(winA, std::min(winB - span, t - grab_));
        b_ = a_ + span;
        break;
    }
    case Drag::none: return;
    }
    update();
    if (onChange) onChange(a_, b_);
}

void RangeBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || drag_ == Drag::none) return;
    drag_ = Drag::none;
    if (onDone) onDone(a_, b_);
}
