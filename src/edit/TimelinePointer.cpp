// How the timeline turns the pointer into callbacks: scrubbing in the ruler, selecting in the
// edit area, restoring a removed piece, pins and trigger, hover skimming, the context menu,
// and snapping.
#include "edit/TimelineView.h"

#include "core/Camera.h"
#include "kit/Theme.h"
#include "kit/TimeText.h"
#include "kit/Tip.h"

#include <QMouseEvent>
#include <cmath>
#include <limits>

namespace {
constexpr double kMoveThreshold = 3;
// In seconds, unlike the other three, which are distances in points. A dragged range no longer
// than this is treated as a click on release.
constexpr double kMinSelection = 0.2;
constexpr double kTriggerReach = 9;
constexpr double kPinReach = 8;

bool shiftHeld(const QMouseEvent* event) { return event->modifiers() & Qt::ShiftModifier; }
}  // namespace

void TimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press(event, 1);
    else if (event->button() == Qt::RightButton) context(event);
}

// Qt sends the second press of a double click here instead of to mousePressEvent. The first one
// has already run as an ordinary click, and a second press that hits no cut is handled as a normal
// press.
void TimelineView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press(event, 2);
    else if (event->button() == Qt::RightButton) context(event);
}

void TimelineView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) hover(event);
    else if (event->buttons() & Qt::LeftButton) drag(event);
}

void TimelineView::press(QMouseEvent* event, int clickCount) {
    const QPointF p = event->position();
    if (clickCount == 2 && p.y() >= editY) {
        const double t = timeOf(p.x());
        for (int i = 0; i < int(cuts_.size()); ++i) {
            if (cuts_[i].first <= t && t <= cuts_[i].second) {
                if (onRestoreCut) onRestoreCut(i);
                return;
            }
        }
    }
    if (p.y() < rulerBottom) {
        // The trigger is tested before the pins, so it wins where they overlap. Both return before
        // dragging_ is set, which makes the moves and the release that follow do nothing.
        if (const auto tt = triggerTime(); tt && std::abs(xOf(*tt) - p.x()) < kTriggerReach && p.y() > 10) {
            if (onTrig) onTrig();
            return;
        }
        for (int i = 0; i < int(pins_.size()); ++i) {
            if (std::abs(xOf(pins_[i].t) - p.x()) < kPinReach && p.y() > 12) {
                if (onPin) onPin(i);
                return;
            }
        }
    }
    Tip::hide();
    dragging_ = true;
    moved_ = false;
    const double t = timeOf(p.x());
    anchor_ = t;
    anchorX_ = p.x();
    downAt_ = t;
    mode_ = p.y() < rulerBottom ? 1 : 2;
    if (mode_ == 2) {
        // The playhead is offered as a snap target for the selection's start. No callback runs
        // yet, since the press may still turn out to be a click.
        anchor_ = snapped(t, p.x(), event->modifiers(), {playhead_});
        return;
    }
    // onBegin runs before the playhead moves, then the first onMove reports the pressed time, so a
    // scrub takes effect without any movement.
    if (onBegin) onBegin();
    setPlayhead(anchor_);
    if (onMove) onMove(anchor_);
}

void TimelineView::drag(QMouseEvent* event) {
    if (!dragging_) return;
    const QPointF p = event->position();
    const double t = timeOf(p.x());
    if (mode_ == 1) {
        // The playhead is not offered here: it follows the pointer and would snap to its own last
        // position, sticking there for small movements.
        const double v = snapped(t, p.x(), event->modifiers(), {});
        setPlayhead(v);
        if (onMove) onMove(v);
        return;
    }
    // Once set, this stays set until the next press, so dragging back to the start goes on
    // resizing the selection.
    if (std::abs(p.x() - anchorX_) > kMoveThreshold) moved_ = true;
    const double v = snapped(t, p.x(), event->modifiers(), {playhead_});
    if (!moved_) return;
    // Dragging left of the anchor works too: anchor 10 and pointer 7 give the range 7 to 10.
    setSel(TimeRange(std::min(v, anchor_), std::max(v, anchor_)));
    if (onSelectDrag) onSelectDrag(v);
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragging_) return;
    // Cleared before any callback, so an owner that asks dragging() from one of them already finds
    // the press finished.
    dragging_ = false;
    const double t = timeOf(event->position().x());
    if (mode_ == 1) {
        setPlayhead(t);
        if (onEnd) onEnd(t);
        return;
    }
    if (moved_ && sel_ && sel_->second - sel_->first > kMinSelection) {
        // A copy, because the onSelect callback may change sel_ before onSelectDone needs the
        // start.
        const TimeRange range = *sel_;
        if (onSelect) onSelect(range);
        if (onSelectDone) onSelectDone(range.first);
        return;
    }
    // A click: clears the selection and seeks to the unsnapped time under the press.
    const double at = downAt_;
    setSel(std::nullopt);
    if (onSelect) onSelect(std::nullopt);
    if (onBegin) onBegin();
    setPlayhead(at);
    if (onEnd) onEnd(at);
}

void TimelineView::hover(QMouseEvent* event) {
    // The pointer is followed only while the window is active.
    if (!isActiveWindow()) return;
    const QPointF p = event->position();
    const double bottom = hasMotion_ ? 164 : 130;
    // The zone reaches 4 points past the lane on both sides and, through `bottom`, 6 points below
    // the last band. Times there are clamped to the window by timeOf().
    const bool inZone = !dragging_ && p.x() >= 108 && p.x() <= width() - 8 && p.y() <= bottom;
    if (inZone && p.y() < rulerBottom) {
        const QPoint screen = event->globalPosition().toPoint();
        if (const auto tt = triggerTime(); tt && std::abs(xOf(*tt) - p.x()) < kTriggerReach) {
            Tip::show(trigLabel + QStringLiteral(" · ") + TimeText::clock(*tt), screen, this);
            // Over the trigger or a pin the tooltip replaces skimming: neither onHover nor onLeave
            // is called.
            return;
        }
        for (const Pin& pin : pins_) {
            if (std::abs(xOf(pin.t) - p.x()) < kPinReach) {
                Tip::show(QStringLiteral("Movement seen by ") + Cameras::label(pin.cam) + QStringLiteral(" · ") +
                              TimeText::clock(pin.t),
                          screen, this);
                return;
            }
        }
    }
    Tip::hide();
    if (inZone) {
        if (onHover) onHover(timeOf(p.x()), shiftHeld(event));
    } else if (!dragging_) {
        if (onLeave) onLeave();
    }
}

void TimelineView::leaveEvent(QEvent*) {
    if (!isActiveWindow()) return;
    Tip::hide();
    // A drag that leaves the widget goes on, so onLeave is held back.
    if (!dragging_ && onLeave) onLeave();
}

void TimelineView::context(QMouseEvent* event) {
    if (onContext) onContext(timeOf(event->position().x()), event->globalPosition().toPoint());
}

double TimelineView::snapped(double t, double x, Qt::KeyboardModifiers modifiers,
                             const std::vector<double>& extra) const {
    if (!Snap::on() || (modifiers & Qt::ShiftModifier)) return t;
    std::vector<double> candidates;
    for (const Pin& pin : pins_) candidates.push_back(pin.t);
    if (const auto tt = triggerTime()) candidates.push_back(*tt);
    candidates.insert(candidates.end(), bounds_.begin(), bounds_.end());
    for (const Switch& s : switches_) candidates.push_back(s.t);
    for (const auto& [a, b] : cuts_) {
        candidates.push_back(a);
        candidates.push_back(b);
    }
    candidates.insert(candidates.end(), extra.begin(), extra.end());
    candidates.push_back(0);
    candidates.push_back(total_);
    double best = t, bestDistance = std::numeric_limits<double>::infinity();
    for (double c : candidates) {
        // Distance is measured on screen, so the reach in seconds shrinks when zooming in. With 60
        // s across 600 points, 9 points are 0.9 s; with 6 s they are 0.09 s. On a tie the
        // candidate added first wins.
        const double d = std::abs(xOf(c) - x);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return bestDistance < snapPoints ? best : t;
}
