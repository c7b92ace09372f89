#include "annotate/VellController.h"

#include "annotate/VellRender.h"
#include "core/EventLoader.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/EditorSpace.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"

#include <cmath>

VellController& VellController::shared() {
    // Kept for the whole run and never destroyed: the wall's hooks and the feeds reach it late.
    static VellController* const controller = new VellController;
    return *controller;
}

VellController::VellController() : drive_(std::make_shared<const std::vector<TurnFinder::P>>()) {
    CamGrid::workspaceLayout = [](CamGrid& grid) { shared().layout(grid); };
    EditorSpace::heightHook = [] { return VellRender::H; };
}

QString VellController::clean(const QString& id) {
    QString key;
    for (const QChar c : id) key += c.isLetterOrNumber() ? c : QChar(u'-');
    return key.right(120);
}

std::shared_ptr<PlaybackEngine> VellController::engine() const { return app_.engine ? app_.engine() : nullptr; }

double VellController::now() const {
    const auto e = engine();
    return e ? e->currentTime() : 0;
}

bool VellController::playing() const {
    const auto e = engine();
    return e && e->isPlaying();
}

void VellController::tick() {
    const std::optional<QString> id = app_.currentEventID ? app_.currentEventID() : std::nullopt;
    if (!id || !engine()) return;
    if (clean(*id) != key_) open(*id);
    measure();
    if (!grid_) return;
    if (!grid_->chevrons->turn) {
        grid_->chevrons->turn = [self = QPointer<VellController>(this)]() -> std::optional<ChevronView::Now> {
            if (!self) return std::nullopt;
            const double t = self->now();
            for (const Turn& turn : self->turns_)
                if (turn.from <= t && t <= turn.to) return ChevronView::Now{turn, t, self->playing()};
            return std::nullopt;
        };
    }
    grid_->chevrons->refresh();
    if (!grid_->fsdPath->feed) {
        grid_->fsdPath->feed = [self = QPointer<VellController>(this)] {
            PathView::Feed feed;
            if (!self) return feed;
            feed.time = self->now();
            feed.data = self->drive_;
            feed.playing = self->playing();
            const auto e = self->engine();
            if (!e) return feed;
            const std::vector<Slot>& slots = e->timeline().slots;
            for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
                if (slot->startSec() > feed.time) continue;
                if (const auto front = slot->urls.find(Camera::front); front != slot->urls.end()) feed.clip = front->second;
                feed.into = feed.time - slot->startSec() + EventLoader::skip().seconds();
                break;
            }
            return feed;
        };
    }
    grid_->fsdPath->refresh();
}

void VellController::open(const QString& id) {
    key_ = clean(id);
    shapes_.clear();
    turns_.clear();
    drive_ = std::make_shared<const std::vector<TurnFinder::P>>();
    search(key_, ++wanted_);
}

// The turn search, some time after a recording opens, from the clip under the playhead
// outward; each clip's finds reach the wall as soon as that clip is read.
void VellController::search(const QString& key, std::int64_t generation) {
    const auto e = engine();
    if (!e) return;
    const EventTimeline& timeline = e->timeline();
    const int from = timeline.slotIndex(e->currentTime());
    Queue::after(searchDelay, this, [this, key, generation, from, slots = timeline.slots] {
        if (wanted_ != generation) return;
        Queue::global(Queue::Quality::utility, [this, key, generation, from, slots] {
            TurnFinder::find(slots, from, std::nullopt, [this, generation] { return wanted_ != generation; },
                             [this, key](const std::vector<Turn>& turns, const std::vector<TurnFinder::P>& points) {
                                 auto drive = std::make_shared<const std::vector<TurnFinder::P>>(points);
                                 Queue::main([this, key, turns, drive] {
                                     if (key != key_) return;
                                     turns_ = turns;
                                     drive_ = drive;
                                     if (!grid_) return;
                                     grid_->chevrons->refresh();
                                     grid_->fsdPath->refresh();
                                 });
                             });
        });
    });
}

void VellController::hold() {
    ++wanted_;
    held_ = true;
}

void VellController::resume() {
    if (!held_) return;
    held_ = false;
    key_.clear();
}

void VellController::measure() {
    const Camera camera = grid_ ? grid_->mainCamera() : Camera::front;
    const int index = Cameras::raw(camera);
    if (!shapes_.contains(index)) {
        const auto e = engine();
        const QSize size = e ? e->player(camera)->presentationSize() : QSize();
        if (size.width() > 0) shapes_.insert(index, std::round(size.height() * 1448.0 / size.width()));
    }
    const double height = shapes_.value(index, 938);
    if (height != VellRender::H) {
        VellRender::H = height;
        if (grid_) grid_->chevrons->redraw();
    }
}

void VellController::layout(CamGrid& grid) { grid_ = &grid; }
