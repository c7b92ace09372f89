/*
 * Runs a cancellable background search and hands its finds to the main thread, where the wall's
 * views read them. `start` takes a generation number that travels through the delay, the worker
 * and the queued result; a later `start`, `stop` or destruction raises the shared counter, so a
 * stage holding an older number gives up. The closures set by `feed` read the latest finds when
 * called.
 */
#include "player/TurnSearch.h"

#include "core/EventLoader.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"

#include <algorithm>

TurnSearch::TurnSearch() : drive_(std::make_shared<const std::vector<TurnFinder::P>>()) {}

// The worker shares ownership of the counter, so it can still read this last change once the
// object is gone.
TurnSearch::~TurnSearch() { ++*wanted_; }

void TurnSearch::start(const PlaybackEngine& engine) {
    const std::int64_t generation = ++*wanted_;
    turns_.clear();
    drive_ = std::make_shared<const std::vector<TurnFinder::P>>();
    const EventTimeline& timeline = engine.timeline();
    // Fixed now, not after the delay: moving the playhead meanwhile does not change where the
    // search begins.
    const int from = timeline.slotIndex(engine.currentTime());
    // Each clip's finds reach the wall as soon as that clip is read.
    Queue::after(delay, this, [this, generation, from, slots = timeline.slots] {
        if (*wanted_ != generation) return;
        Queue::global(Queue::Quality::utility, [self = QPointer<TurnSearch>(this), wanted = wanted_, generation, from, slots] {
            TurnFinder::find(slots, from, std::nullopt, [wanted, generation] { return *wanted != generation; },
                             [self, generation](const std::vector<Turn>& turns, const std::vector<TurnFinder::P>& points) {
                                 // Copied on the worker, so the main thread just takes over a
                                 // pointer.
                                 auto drive = std::make_shared<const std::vector<TurnFinder::P>>(points);
                                 Queue::main([self, generation, turns, drive] {
                                     if (self) self->found(generation, turns, drive);
                                 });
                             });
        });
    });
}

void TurnSearch::stop() { ++*wanted_; }

void TurnSearch::found(std::int64_t generation, std::vector<Turn> turns,
                       std::shared_ptr<const std::vector<TurnFinder::P>> drive) {
    // A result queued before `stop` can arrive after it: carrying 3 while the counter is at 4, it
    // is dropped here.
    if (*wanted_ != generation) return;
    turns_ = std::move(turns);
    drive_ = std::move(drive);
    if (wall_) {
        wall_->chevrons->refresh();
        wall_->fsdPath->refresh();
    }
    if (onFound) onFound();
}

void TurnSearch::feed(CamGrid& wall, const std::shared_ptr<PlaybackEngine>& engine) {
    wall_ = &wall;
    const QPointer<TurnSearch> self(this);
    // Weak, so that the wall's closures don't keep the engine alive.
    const std::weak_ptr<PlaybackEngine> weak = engine;
    wall.chevrons->turn = [self, weak]() -> std::optional<ChevronView::Now> {
        const auto e = weak.lock();
        if (!self || !e) return std::nullopt;
        const double t = e->currentTime();
        for (const Turn& turn : self->turns_)
            if (turn.from <= t && t <= turn.to) return ChevronView::Now{turn, t, e->isPlaying()};
        return std::nullopt;
    };
    wall.fsdPath->feed = [self, weak] {
        PathView::Feed feed;
        const auto e = weak.lock();
        if (!self || !e) return feed;
        feed.time = e->currentTime();
        feed.data = self->drive_;
        feed.playing = e->isPlaying();
        const std::vector<Slot>& slots = e->timeline().slots;
        // Searched from the end for the latest slot already begun, which relies on ascending
        // starts: with 0, 60 and 120 at time 75 it is the one at 60, and `into` is 15 plus the
        // skip.
        const auto slot = std::find_if(slots.rbegin(), slots.rend(), [&](const Slot& s) { return s.startSec() <= feed.time; });
        if (slot == slots.rend()) return feed;
        if (const auto front = slot->urls.find(Camera::front); front != slot->urls.end()) feed.clip = front->second;
        feed.into = feed.time - slot->startSec() + EventLoader::skip().seconds();
        return feed;
    };
}
