/*
 * Stores what the timeline shows and converts between times and x positions. Setters replace a
 * value and ask Qt for a repaint, which comes later, so several calls in a row can share one.
 * Painting, hit tests and snapping all use the same conversions, so a change to them moves what is
 * drawn and what can be clicked together.
 */
#include "edit/TimelineView.h"

#include <algorithm>
#include <cmath>

TimelineView::TimelineView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is down, and hovering would never be
    // noticed.
    setMouseTracking(true);
    // The secondary press is reported through onContext; no context-menu event goes further.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TimelineView::setTotal(double v) {
    total_ = v;
    update();
}

void TimelineView::setViewA(double v) {
    viewA_ = v;
    update();
}

void TimelineView::setViewB(double v) {
    viewB_ = v;
    update();
}

void TimelineView::setPlayhead(double v) {
    playhead_ = v;
    update();
}

void TimelineView::setSkimmer(std::optional<double> v) {
    skimmer_ = v;
    update();
}

void TimelineView::setSwitches(std::vector<Switch> v) {
    switches_ = std::move(v);
    update();
}

void TimelineView::setCuts(std::vector<TimeRange> v) {
    cuts_ = std::move(v);
    update();
}

void TimelineView::setSel(std::optional<TimeRange> v) {
    sel_ = v;
    update();
}

void TimelineView::setFsd(std::vector<TimeRange> v) {
    fsd_ = std::move(v);
    update();
}

void TimelineView::setFsdDone(bool v) {
    fsdDone_ = v;
    update();
}

void TimelineView::setFsdReading(std::optional<Reading> v) {
    fsdReading_ = v;
    update();
}

void TimelineView::setTrig(std::optional<double> v) {
    trig_ = v;
    update();
}

void TimelineView::setMotion(std::map<Camera, std::vector<Score>> v) {
    motion_ = std::move(v);
    update();
}

void TimelineView::setPins(std::vector<Pin> v) {
    pins_ = std::move(v);
    update();
}

void TimelineView::setBounds(std::vector<double> v) {
    bounds_ = std::move(v);
    update();
}

void TimelineView::setHasMotion(bool v) {
    hasMotion_ = v;
    // The vertical policy is fixed, so a layout has to read the new size hint to make room for the
    // lane.
    updateGeometry();
    update();
}

void TimelineView::setEditState(EditState state) {
    switches_ = std::move(state.sw);
    cuts_ = std::move(state.cuts);
    update();
}

QSize TimelineView::sizeHint() const { return {0, hasMotion_ ? 170 : 134}; }

double TimelineView::visibleEnd() const { return viewB_ > 0 ? viewB_ : total_; }

// The minimum keeps xOf() from dividing by zero when the window is empty.
double TimelineView::span() const { return std::max(visibleEnd() - viewA_, 0.5); }

double TimelineView::usableWidth() const { return width() - left - right; }

// With width 724, viewA 10 and a span of 60, t = 25 gives 112 + 600 * 15 / 60 = 262.
double TimelineView::xOf(double t) const { return left + usableWidth() * (t - viewA_) / span(); }

double TimelineView::timeOf(double x) const {
    const double w = usableWidth();
    // Below 1 point of width the division is skipped, and the clamp picks one end of the window.
    double f = w >= 1 ? (x - left) / w : x - left;
    if (std::isnan(f) || f < 0) f = 0;
    else if (f >= 1) f = 1;
    return viewA_ + f * span();
}

std::optional<std::pair<double, double>> TimelineView::clipX(TimeRange range) const {
    const double a = range.first <= viewA_ ? viewA_ : range.first;
    const double b = std::min(visibleEnd(), range.second);
    if (!(a < b)) return std::nullopt;
    return std::pair(xOf(a), xOf(b));
}

// Differences up to 0.01 s count as unzoomed.
bool TimelineView::zoomedView() const { return viewA_ > 0.01 || (viewB_ > 0 && viewB_ < total_ - 0.01); }

std::optional<double> TimelineView::triggerTime() const {
    if (!trig_) return std::nullopt;
    return std::min(*trig_, total_);
}
