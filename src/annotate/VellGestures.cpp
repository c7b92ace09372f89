// Presses, drags and releases on the canvas, in editor space: what a press takes (a handle of
// the selected item, an inset, an item's body, the crop, or nothing) and what the drag does to
// it. A whole gesture is one undo step.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "annotate/VellRender.h"
#include "player/PlaybackEngine.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace {
// An item spanning 10 to 12 s can still be taken at 9.99 or 12.01 s.
constexpr double kSlack = 0.02;
constexpr double kHandle = 18;  // a handle is taken this close to its point
constexpr double kGrown = 14;   // boxes are hit this far outside them
constexpr double kNearLine = 18;

double distance(QPointF a, QPointF b) { return QLineF(a, b).length(); }

// The distance from `p` to the segment from `a` to `b`.
double toSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a, ap = p - a;
    const double dd = QPointF::dotProduct(d, d);
    double t = QPointF::dotProduct(ap, d);
    // Makes t a fraction of the segment. Below one unit of length the division is skipped, so an
    // arrow of no length yields its distance to `a` instead of NaN. From (0, 0) to (100, 0), p at
    // (130, 10) gives t = 1.3, clamped to 1: the distance is to the end point, about 31.6.
    if (dd >= 1) t /= dd;
    t = std::clamp(t, 0.0, 1.0);
    return distance(p, a + t * d);
}

enum class Hit { none, inset, body };

Hit hitOf(const VellItem& item, QPointF p, double height) {
    // Tried first, so where the inset covers the item's own box the press takes the inset: 360 by
    // 230 units around (bx, by).
    if (item.kind == VellKind::zoom && std::abs(p.x() - item.bx) < 180 && std::abs(p.y() - item.by) < 115)
        return Hit::inset;
    if (const std::optional<QRectF> tag = VellRender::tagRect(item, std::nullopt, height); tag && tag->contains(p))
        return Hit::body;
    const QPointF a(item.x, item.y), b(item.x2, item.y2);
    // Normalized because dragging a corner past the other leaves x2 < x or y2 < y.
    if (item.kind != VellKind::arrow)
        return QRectF(a, b).normalized().adjusted(-kGrown, -kGrown, kGrown, kGrown).contains(p) ? Hit::body : Hit::none;
    return toSegment(p, a, b) < kNearLine ? Hit::body : Hit::none;
}
}  // namespace

void VellController::down(QPointF p) {
    if (sharing_) {
        dragging_ = Drag{.kind = Drag::Kind::crop, .x0 = p.x(), .c0 = history_.doc().cropX};
        return;
    }
    // The selected item's corners come before every item's body, so they can be taken even under
    // an item later in the list.
    if (const VellItem* chosen = item(selected_); chosen && eligible(*chosen)) {
        if (distance(p, {chosen->x, chosen->y}) < kHandle) {
            dragging_ = Drag{.kind = Drag::Kind::corner, .corner = 0};
            return;
        }
        if (distance(p, {chosen->x2, chosen->y2}) < kHandle) {
            dragging_ = Drag{.kind = Drag::Kind::corner, .corner = 1};
            return;
        }
    }
    const double t = now();
    // From the end of the list, so the later of two overlapping items is taken.
    for (auto i = history_.doc().items.rbegin(); i != history_.doc().items.rend(); ++i) {
        if (!here(*i) || i->hidden || t < i->from - kSlack || t > i->to + kSlack) continue;
        const Hit hit = hitOf(*i, p, editorHeight_);
        if (hit == Hit::none) continue;
        if (const auto e = engine()) e->pause();
        ask_.reset();
        selected_ = i->id;
        dragging_ = Drag{.kind = hit == Hit::inset ? Drag::Kind::inset : Drag::Kind::move, .point = p};
        update();
        return;
    }
    // Read before the resets below: up() toggles playback only after a press that had nothing to
    // dismiss.
    const bool dismissed = ask_ || selected_;
    ask_.reset();
    preview_.reset();
    selected_.reset();
    dragging_ = Drag{.kind = Drag::Kind::maybe, .point = p, .dismissed = dismissed};
    update();
}

void VellController::drag(QPointF p) {
    if (!dragging_) return;
    Drag& g = *dragging_;
    VellItem* chosen = item(selected_);
    const auto moved = [&] {
        redraw();
        scrubber();
    };
    switch (g.kind) {
    case Drag::Kind::maybe:
        break;
    case Drag::Kind::box:
        if (ask_) ask_->x2 = p.x(), ask_->y2 = p.y();
        break;
    case Drag::Kind::move:
        if (chosen) {
            // Only the step since the last event, as g.point follows the pointer; the inset's
            // centre moves along with both corners.
            const QPointF d = p - g.point;
            for (double* x : {&chosen->x, &chosen->x2, &chosen->bx}) *x += d.x();
            for (double* y : {&chosen->y, &chosen->y2, &chosen->by}) *y += d.y();
            moved();
        }
        g.point = p;
        break;
    case Drag::Kind::corner:
        if (chosen) {
            (g.corner == 0 ? chosen->x : chosen->x2) = p.x();
            (g.corner == 0 ? chosen->y : chosen->y2) = p.y();
            moved();
        }
        break;
    case Drag::Kind::inset:
        if (chosen) {
            chosen->bx += p.x() - g.point.x();
            chosen->by += p.y() - g.point.y();
            moved();
        }
        g.point = p;
        break;
    case Drag::Kind::crop: {
        const double room = VellRender::width - history_.doc().crop(editorHeight_).width();
        if (room > 1) {
            // Measured from the press, not the last event, so a pointer that overshoots the edge
            // and returns finds the crop where it was. With room 400 and c0 0.25, 100 units to the
            // right give 0.5. A crop nearly as wide as the picture has no room to divide by and
            // stays put.
            const double x = (p.x() - g.x0) / room + g.c0;
            history_.doc().cropX = std::isnan(x) ? 0 : std::clamp(x, 0.0, 1.0);
        }
        break;
    }
    }
    if (canvas_) {
        if (!sharing_) canvas_->showStrip(false);
        canvas_->redraw();
    }
}

void VellController::up() {
    const std::optional<Drag> ended = dragging_;
    // Cleared before update(), because stripKey() offers the ask strip only while no drag is under
    // way.
    dragging_.reset();
    if (ended && ended->kind == Drag::Kind::maybe && !ended->dismissed) host_.togglePlay();
    if (canvas_) canvas_->showStrip(true);
    shown_.clear();
    commit();
    update();
}
