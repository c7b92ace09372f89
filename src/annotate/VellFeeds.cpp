// The workspace following the playhead: the editor height, the 30 Hz redraw, replays, seeks and
// the scrub bar.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "annotate/VellRender.h"
#include "kit/Scrub.h"
#include "media/Asset.h"
#include "player/CamGrid.h"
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
    const double height = shapes_.value(index, VellRender::defaultHeight);
    // A new wall starts at the default; it learns the height even when it is the same as before.
    if (grid_) grid_->setEditorHeight(height);
    if (height == editorHeight_) return;
    editorHeight_ = height;
    redraw();
}

void VellController::startSmooth() {
    if (smooth_ || history_.doc().items.empty()) return;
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
    if (!replaying_) return;
    if (!replaying_->started) {
        // Asked to play once its seek landed, it has started when the engine plays: the
        // cameras' start takes a moment, and until then the engine says it is paused.
        if (playing()) replaying_->started = true;
        return;
    }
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
    host_.togglePlay();
    seek(from + 0.02);
    Queue::main([self = QPointer<VellController>(this), id] {
        if (!self) return;
        self->selected_ = id;
        self->shown_.clear();  // its item strip is built afresh
        self->update();
    });
}

void VellController::seek(double t) {
    if (const auto e = engine()) e->seek(std::clamp(t, 0.0, total() - 0.05));
}

void VellController::nextTurn() {
    const std::vector<Turn>& turns = host_.turns();
    if (turns.empty()) return;
    const double ahead = now() + 1.5;
    const auto next = std::find_if(turns.begin(), turns.end(), [&](const Turn& t) { return t.from > ahead; });
    seek((next != turns.end() ? next->from : turns.front().from) + 0.02);
}

void VellController::scrubber() {
    Scrub* scrub = host_.scrub();
    if (!scrub) return;
    std::vector<std::pair<double, double>> bands;
    for (const Turn& turn : host_.turns()) bands.emplace_back(turn.from, turn.to);
    std::vector<double> marks;
    for (const VellItem& i : history_.doc().items) marks.push_back(i.from);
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
        auto& items = self->history_.doc().items;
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
