// The workspace's feeds of the wall and the player: the editor height, the chevrons' turn and
// the path's track at the playhead, the 30 Hz redraw, replays, seeks and the scrub bar.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "annotate/VellRender.h"
#include "core/EventLoader.h"
#include "kit/Scrub.h"
#include "media/Asset.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"
#include "platform/Queue.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

void VellController::measure() {
    const Camera camera = grid_ ? grid_->mainCamera() : Camera::front;
    const int index = Cameras::raw(camera);
    if (!shapes_.contains(index)) {
        // That camera's file of the clip under the playhead, not the picture the player happens
        // to present (which may still be another clip's); without one it is tried again.
        const std::optional<Slot> under = slot();
        if (under && under->urls.count(camera)) {
            const QSize size = Asset::load(under->urls.at(camera)).naturalSize;
            if (size.width() > 0) shapes_.insert(index, std::round(size.height() * VellRender::width / size.width()));
        }
    }
    const double height = shapes_.value(index, 938);
    if (height == VellRender::H) return;
    VellRender::H = height;
    redraw();
    if (grid_) grid_->chevrons->redraw();
}

void VellController::installFeeds() {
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
            const auto slot = std::find_if(slots.rbegin(), slots.rend(), [&](const Slot& s) { return s.startSec() <= feed.time; });
            if (slot == slots.rend()) return feed;
            if (const auto front = slot->urls.find(Camera::front); front != slot->urls.end()) feed.clip = front->second;
            feed.into = feed.time - slot->startSec() + EventLoader::skip().seconds();
            return feed;
        };
    }
    grid_->fsdPath->refresh();
}

void VellController::startSmooth() {
    if (smooth_ || doc_.items.empty()) return;
    smooth_ = new QTimer(this);
    smooth_->setTimerType(Qt::PreciseTimer);
    smooth_->setInterval(1000 / 30);
    connect(smooth_, &QTimer::timeout, this, [this] {
        if (playing()) {
            redraw();
            watchReplay();
            return;
        }
        // Playback stopped: the next playing tick starts another.
        smooth_->deleteLater();
        smooth_ = nullptr;
    });
    smooth_->start();
}

void VellController::watchReplay() {
    if (!replaying_ || !replaying_->started) return;
    if (!playing()) {
        replaying_.reset();  // pausing during a replay cancels it
        return;
    }
    if (now() < replaying_->until) return;
    const VellItem* replayed = item(replaying_->id);
    if (!replayed) return;  // a deleted item's replay ends when playback stops
    const std::int64_t id = replayed->id;
    const double from = replayed->from;
    replaying_.reset();
    if (app_.togglePlay) app_.togglePlay();
    seek(from + 0.02);
    Queue::main([this, id] {
        selected_ = id;
        shown_.clear();  // its item strip is built afresh
        update();
    });
}

void VellController::seek(double t) {
    if (const auto e = engine()) e->seek(std::clamp(t, 0.0, total() - 0.05));
}

void VellController::nextTurn() {
    if (turns_.empty()) return;
    const double ahead = now() + 1.5;
    const auto next = std::find_if(turns_.begin(), turns_.end(), [&](const Turn& t) { return t.from > ahead; });
    seek((next != turns_.end() ? next->from : turns_.front().from) + 0.02);
}

void VellController::scrubber() {
    Scrub* scrub = app_.scrub ? app_.scrub() : nullptr;
    if (!scrub) return;
    std::vector<std::pair<double, double>> bands;
    for (const Turn& turn : turns_) bands.emplace_back(turn.from, turn.to);
    std::vector<double> marks;
    for (const VellItem& i : doc_.items) marks.push_back(i.from);
    const VellItem* chosen = item(selected_);
    scrub->setBands(std::move(bands));
    scrub->setMarks(std::move(marks));
    scrub->setRange(chosen ? std::optional(std::pair(chosen->from, chosen->to)) : std::nullopt);
    // Installed once per scrub bar: a range step calls back here, and replacing the callback it
    // runs in would end it.
    if (scrub == ranged_ && scrub->onRange) return;
    ranged_ = scrub;
    scrub->onRange = [self = QPointer<VellController>(this)](double start, double end, bool done) {
        if (!self || !self->selected_) return;
        auto& items = self->doc_.items;
        const auto found = std::find_if(items.begin(), items.end(), [&](const VellItem& i) { return i.id == *self->selected_; });
        if (found != items.end()) {
            found->from = start;
            found->to = end;
        }
        self->redraw();
        self->scrubber();
        if (done) self->commit();
    };
}
