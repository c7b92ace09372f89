/*
 * Maps between values and pixels along a horizontal track and turns mouse input into either a
 * scrub of the value or an edit of the range. The press decides which: near a handle or inside the
 * range it fills grab_, otherwise it sets dragging_, and moves and the release follow whichever is
 * set. Both paths store the new state, request a repaint and report through the callbacks.
 * Painting and hit testing share position(), so what is drawn is what can be grabbed.
 */
#include "kit/Scrub.h"

#include "kit/Theme.h"
#include "kit/Tip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kMargin = 9;
constexpr double kSnapPixels = 9;
// In the owner's units, unlike the two pixel distances above.
constexpr double kMinRange = 0.3;
}  // namespace

Scrub::Scrub(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is held and the flag's tooltip could not
    // appear on hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Scrub::setMaxValue(double v) {
    maxValue_ = v;
    update();
}

void Scrub::setValue(double v) {
    value_ = v;
    update();
}

void Scrub::setFlag(std::optional<double> v) {
    flag_ = v;
    update();
}

void Scrub::setBands(std::vector<std::pair<double, double>> bands) {
    bands_ = std::move(bands);
    update();
}

void Scrub::setMarks(std::vector<double> marks) {
    marks_ = std::move(marks);
    update();
}

void Scrub::setRange(std::optional<std::pair<double, double>> range) {
    range_ = range;
    update();
}

QSize Scrub::sizeHint() const { return {100, 24}; }

// At least 1, since pointer positions are divided by it even when the bar is narrower than its
// margins.
double Scrub::trackWidth() const { return std::max(width() - 2 * kMargin, 1.0); }

// With a width of 218 and a maximum of 100, the value 25 lies at 9 + 200 * 0.25 = 59. Values
// outside the scale are not clamped, and without a positive maximum everything sits at the left
// margin.
double Scrub::position(double v) const {
    const double t = maxValue_ > 0 ? v / maxValue_ : 0;
    return kMargin + (width() - 2 * kMargin) * t;
}

double Scrub::valueAt(const QMouseEvent* event) const {
    const double x = event->position().x();
    // A bar without a positive length has nowhere to scrub to.
    const double v = maxValue_ > 0 ? std::clamp((x - kMargin) / trackWidth(), 0.0, 1.0) * maxValue_ : 0;
    // Shift suspends snapping even where obeysSnap is false.
    const bool snapping = !(event->modifiers() & Qt::ShiftModifier) && (!obeysSnap || Snap::on());
    if (!snapping) return v;
    std::vector<double> candidates;
    if (flag_) candidates.push_back(*flag_);
    candidates.insert(candidates.end(), snapTo.begin(), snapTo.end());
    std::optional<double> best;
    double bestDistance = 0;
    for (double c : candidates) {
        const double d = std::abs(position(c) - x);
        // Distances are in pixels, so the pull feels the same at any scale. The strict comparison
        // keeps the earlier candidate on a tie, which lets the flag win over snapTo.
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best && bestDistance < kSnapPixels ? *best : v;
}

void Scrub::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const double x = event->position().x();
    if (range_) {
        const auto [a, b] = *range_;
        const double xa = position(a), xb = position(b);
        // The end handle is tested first and wins where the two overlap. With handles at 59 and
        // 159 and the knob at 100, a press at 155 takes the end and one at 120 the whole range,
        // while one at 105 is left to the knob and starts a scrub.
        std::optional<int> mode;
        if (std::abs(x - xb) < 7) mode = 1;
        else if (std::abs(x - xa) < 7) mode = 0;
        else if (xa < x && x < xb && std::abs(x - position(value_)) > 9) mode = 2;
        if (mode) {
            grab_ = Grab{*mode, x, a, b};
            return;
        }
    }
    dragging_ = true;
    // Called before value_ changes, so the callback can still read the old value.
    if (onBegin) onBegin();
    value_ = valueAt(event);
    update();
    if (onMove) onMove(value_);
}

void Scrub::mouseMoveEvent(QMouseEvent* event) {
    const double x = event->position().x();
    if (grab_) {
        // Measured from the press and applied to the ends saved then, so clamping in one step does
        // not carry over into the next. On a track of 200 with a maximum of 100, 20 pixels are 10
        // units.
        const double d = (x - grab_->x) / trackWidth() * maxValue_;
        const double a = grab_->a, b = grab_->b;
        double start = a, end = b;
        if (grab_->mode == 1) {
            end = std::min(std::max(b + d, a + kMinRange), maxValue_);
        } else if (grab_->mode == 0) {
            start = std::max(std::min(a + d, b - kMinRange), 0.0);
        } else {
            // Limits the shift, not the ends, so the length is kept: 20 to 50 under a maximum of
            // 100, moved by 70, shifts by 50 and becomes 70 to 100.
            const double s = std::max(std::min(d, maxValue_ - b), -a);
            start = a + s;
            end = b + s;
        }
        range_ = {start, end};
        update();
        if (onRange) onRange(start, end, false);
        return;
    }
    if (dragging_) {
        value_ = valueAt(event);
        update();
        if (onMove) onMove(value_);
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        if (flag_ && !flagText.isEmpty() && std::abs(x - position(*flag_)) < 7)
            Tip::show(flagText, event->globalPosition().toPoint(), this);
        else
            Tip::hide();
    }
}

void Scrub::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (grab_) {
        grab_.reset();
        // setRange() may have cleared the range during the drag, and then nothing is reported.
        if (range_ && onRange) onRange(range_->first, range_->second, true);
        return;
    }
    if (dragging_) {
        // Cleared first, so dragging() is already false inside onEnd.
        dragging_ = false;
        value_ = valueAt(event);
        update();
        if (onEnd) onEnd(value_);
    }
}

void Scrub::leaveEvent(QEvent*) { Tip::hide(); }

void Scrub::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double my = height() / 2.0, w = width();
    auto rounded = [&](QRectF r, double radius, const QColor& c) {
        p.setBrush(c);
        p.drawRoundedRect(r, radius, radius);
    };
    const double xv = position(value_);
    rounded({kMargin, my - 2, w - 2 * kMargin, 4}, 2, Theme::line);
    rounded({kMargin, my - 2, std::max(xv - kMargin, 0.0), 4}, 2, Theme::accent);
    for (const auto& [a, b] : bands_) {
        const double xa = position(a);
        // At least 3 wide, so that a very short band stays visible.
        p.fillRect(QRectF(xa, my - 3.5, std::max(position(b) - xa, 3.0), 7), Theme::rgb(0xD9A93A));
    }
    for (double m : marks_) {
        const double xm = position(m);
        QPainterPath diamond;  // above the track
        diamond.moveTo(xm, my - 11);
        diamond.lineTo(xm + 3.5, my - 7.5);
        diamond.lineTo(xm, my - 4);
        diamond.lineTo(xm - 3.5, my - 7.5);
        diamond.closeSubpath();
        p.fillPath(diamond, Theme::accent);
    }
    if (range_) {
        const double xa = position(range_->first), xb = position(range_->second);
        QColor veil = Theme::accent;
        veil.setAlphaF(0.45f);
        p.fillRect(QRectF(xa, my - 7, std::max(xb - xa, 1.0), 14), veil);
        p.fillRect(QRectF(xa - 3, my - 10, 6, 20), Theme::accent);
        p.fillRect(QRectF(xb - 3, my - 10, 6, 20), Theme::accent);
    }
    if (flag_) {
        const double xf = position(*flag_);
        rounded({xf - 2.5, my - 9, 5, 18}, 2, Theme::rgb(0x101214));
        rounded({xf - 1.5, my - 8, 3, 16}, 1, Theme::rgb(0xF4F6F8));
    }
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(xv, my), 8, 8);
}
