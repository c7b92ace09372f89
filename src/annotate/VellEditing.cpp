// Editing the document: making, timing, duplicating, changing and removing items, the undo
// steps around them, and the workspace's keys.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "annotate/VellLanes.h"
#include "annotate/VellRender.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace {
// The duration last set through `stay`, in seconds. `made` reads it, so a new item lasts as long
// as the one timed before it.
const QString kLastsKey = QStringLiteral("vellLasts");

// Rounded to the nearest tenth, halves away from zero.
double tenths(double seconds) { return std::round(seconds * 10) / 10; }

bool isTextEditor(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Trimmed of spaces and tabs but not of line breaks.
bool blankLine(const QString& text) {
    // An empty text counts as blank too, since all_of holds for an empty range.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Separator_Space || c == u'\t';
    });
}
}  // namespace

// Builds an item from the pending drag without touching the document or `ask_`. The id is free
// only until another item is added, so add this one before making the next.
std::optional<VellItem> VellController::made(VellKind kind) const {
    if (!ask_) return std::nullopt;
    const VellItem& pending = *ask_;
    VellItem made = pending;
    made.cam = Cameras::raw(grid_ ? grid_->mainCamera() : Camera::front);
    made.id = history_.doc().nextID();
    made.kind = kind;
    const QPointF c((pending.x + pending.x2) / 2, (pending.y + pending.y2) / 2);
    const QPointF r(std::abs(pending.x2 - pending.x) / 2, std::abs(pending.y2 - pending.y) / 2);
    // Boxes get ordered corners: a drag from (660, 480) to (420, 260) becomes (420, 260) to (660,
    // 480). An arrow keeps its points, because their order is its direction.
    if (kind != VellKind::arrow) {
        made.x = c.x() - r.x(), made.y = c.y() - r.y();
        made.x2 = c.x() + r.x(), made.y2 = c.y() + r.y();
    }
    // The inset goes to the box's far side, inside the picture.
    made.bx = c.x() < VellRender::width / 2 ? std::min(c.x() + 290, 1248.0) : std::max(c.x() - 290, 200.0);
    // At least 135 down, which leaves 20 above a box 230 high. A drag centred on (540, 370) puts
    // the inset's centre at (830, 185).
    made.by = std::max(c.y() - 185, 135.0);
    // Rounded down and not to the nearest, so the item has begun at the playhead: 12.37 gives
    // 12.3.
    made.from = std::max(std::floor(now() * 10) / 10, 0.0);
    made.to = std::min(made.from + Defaults::standard().number(kLastsKey).value_or(defaultLasts), total());
    return made;
}

std::vector<VellKind> VellController::choices() const {
    if (!ask_) return {};
    const double dx = std::abs(ask_->x2 - ask_->x), dy = std::abs(ask_->y - ask_->y2);
    std::vector<VellKind> kinds;
    // An arrow needs some length. A plain click counts as 24 by 20, about 31 long, and gets none;
    // a level drag of 60 counts as 60 by 20, about 63, and does.
    if (std::hypot(std::max(dx, 24.0), std::max(dy, 20.0)) > 60) kinds.push_back(VellKind::arrow);
    kinds.insert(kinds.end(), {VellKind::frame, VellKind::spot, VellKind::zoom, VellKind::label});
    return kinds;
}

void VellController::stay(std::int64_t id, double seconds) {
    VellItem* timed = item(id);
    if (!timed) return;
    // The 0.3 floor comes last and so wins over the time remaining. With a start at 10 and a total
    // of 12, a request for 3.04 rounds to 3.0 and is cut to 2.
    const double d = std::max(std::min(tenths(seconds), total() - timed->from), 0.3);
    // Must be taken before the end moves, to be compared with the look afterwards.
    const CanvasLook before = canvasLook(*timed);
    timed->to = timed->from + d;
    // A drag of the dial changes the end at every step; while the playhead stays inside the span
    // the canvas shows the same picture, and repainting it (the video beneath and all) is what
    // the step would cost.
    if (canvasLook(*timed) != before) redraw();
    else if (lanes_) lanes_->update();
    scrubber();
    Defaults::standard().set(kLastsKey, d);
    // Keeps the item in view when its end moves to or before the playhead: for 10 to 12, a
    // playhead past 11.95 goes back to 10.02.
    if (now() > timed->from + d - 0.05) seek(timed->from + 0.02);
}

// What `stay` compares to decide on a repaint. Opacity is 0 for an item not drawn, so two such
// looks do not differ by it.
VellController::CanvasLook VellController::canvasLook(const VellItem& item) const {
    const double t = now();
    const bool drawn = here(item) && !item.hidden && item.from <= t && t <= item.to;
    return {drawn, drawn ? VellRender::opacity(item, t, !playing(), std::nullopt) : 0.0, eligible(item)};
}

bool VellController::duplicate() {
    const VellItem* chosen = item(selected_);
    if (!chosen) return false;
    VellItem copy = *chosen;
    // The inset's centre moves with the corners, which keeps the copy's layout. Its times and
    // camera stay the same.
    for (double* v : {&copy.x, &copy.y, &copy.x2, &copy.y2, &copy.bx, &copy.by}) *v += 40;
    copy.id = history_.doc().nextID();
    // `chosen` must not be used after this, as growing the vector may move the items.
    history_.doc().items.push_back(copy);
    selected_ = copy.id;
    commit();
    return true;
}

// Makes no commit, unlike `duplicate` and `remove`, so the caller decides when the undo step is
// taken.
void VellController::change(std::int64_t id, const std::function<void(VellItem&)>& mutation) {
    if (VellItem* changed = item(id)) mutation(*changed);
    redraw();
    scrubber();
}

void VellController::remove(std::int64_t id) {
    std::erase_if(history_.doc().items, [id](const VellItem& i) { return i.id == id; });
    selected_.reset();
    commit();
}

void VellController::commit() {
    if (history_.commit()) update();
}

bool VellController::undo() { return travelled(history_.undo()); }
bool VellController::redo() { return travelled(history_.redo()); }

// The result passes through undo and redo to keyEquivalent, which thus leaves the key unhandled
// when there was no step to take.
bool VellController::travelled(bool moved) {
    if (!moved) return false;
    shown_.clear();
    update();
    return true;
}

void VellController::reveal(std::int64_t id) {
    const VellItem* shown = item(id);
    if (!shown) return;
    if (const auto e = engine()) e->pause();
    sharing_ = false;
    ask_.reset();
    preview_.reset();
    if (grid_ && !here(*shown) && grid_->onPick) grid_->onPick(shown->camera());
    if (now() < shown->from || now() > shown->to) seek(shown->from + 0.02);
    // Selects on a later turn, after the camera pick and seek have returned. The item is held by
    // id and the controller by QPointer, since either may be gone by then.
    Queue::main([self = QPointer<VellController>(this), id] {
        if (!self) return;
        self->selected_ = id;
        self->shown_.clear();
        self->update();
    });
}

void VellController::escape() {
    // An unfinished drag is reverted first, or the commit below would record it.
    if (dragging_) {
        dragging_.reset();
        history_.revert();
    }
    if (canvas_) canvas_->setFocus(Qt::OtherFocusReason);
    const std::optional<std::int64_t> left = selected_;
    ask_.reset();
    preview_.reset();
    selected_.reset();
    sharing_ = false;
    // A label left without text is dropped. The id is captured by value because erase_if moves
    // items while it compares them.
    if (const VellItem* was = item(left); was && was->kind == VellKind::label && blankLine(was->text))
        std::erase_if(history_.doc().items, [id = *left](const VellItem& i) { return i.id == id; });
    shown_.clear();
    commit();
    // Needed besides `commit`, which updates only if the history reports a change; the cleared
    // selection must show either way.
    update();
}

// True means the key was used. Escape and Delete are passed on when there is nothing for them to
// act on.
bool VellController::keyDown(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_T) {
        nextTurn();
        return true;
    }
    if (key == Qt::Key_Escape && (ask_ || selected_ || sharing_ || dragging_)) {
        escape();
        return true;
    }
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && !sharing_ && selected_) {
        remove(*selected_);
        return true;
    }
    return false;
}

bool VellController::keyEquivalent(QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return false;
    // A focused text editor keeps its own undo and other shortcuts.
    if (isTextEditor(QApplication::focusWidget())) return false;
    if (!canvas_ || !canvas_->isVisible()) return false;
    // In edit mode these keys belong to the workspace only while an item is selected.
    if (host_.editMode() && !selected_) return false;
    switch (event->key()) {
    case Qt::Key_Z:
        return event->modifiers() & Qt::ShiftModifier ? redo() : undo();
    case Qt::Key_D:
        return duplicate();
    default:
        return false;
    }
}
