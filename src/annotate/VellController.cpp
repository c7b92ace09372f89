/*
 * Answers where playback stands and keeps the workspace in step with it. The engine is asked from
 * the host at each call, and the playhead queries fall back to fixed values without one. tick()
 * drives the regular refresh, while hold(), open() and burnIn() share held_ and the history's key
 * to decide whether the document may go into an export.
 */
#include "annotate/VellController.h"

#include "annotate/BurnItems.h"
#include "annotate/VellCanvas.h"
#include "annotate/VellRender.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"

#include <algorithm>
#include <utility>

VellController::VellController(VellHost& host) : host_(host) {
    grab_.onFrame = [this] { redraw(); };
    // The selection and the replay hold ids, not pointers, so a renumbered item would be lost to
    // them unless they change along with it.
    history_.onRenumber = [this](std::int64_t from, std::int64_t to) {
        if (selected_ == from) selected_ = to;
        if (replaying_ && replaying_->id == from) replaying_->id = to;
    };
}

VellController::~VellController() {
    // What it put over the wall goes with it; the progress bar too while no strip holds it.
    delete strip_.data();
    delete canvas_.data();
    // A bar inside the strip was deleted with it and reads as null here; one with another parent
    // is left to that parent.
    if (progress_ && !progress_->parent()) delete progress_.data();
}


std::shared_ptr<PlaybackEngine> VellController::engine() const { return host_.engine(); }

double VellController::now() const {
    const auto e = engine();
    return e ? e->currentTime() : 0;
}

double VellController::total() const {
    const auto e = engine();
    return e ? std::max(e->totalSec(), 1.0) : 1;
}

bool VellController::playing() const {
    const auto e = engine();
    return e && e->isPlaying();
}

std::optional<Slot> VellController::slot() const {
    const auto e = engine();
    if (!e || e->timeline().slots.empty()) return std::nullopt;
    return e->timeline().slots[size_t(e->timeline().slotIndex(e->currentTime()))];
}

VellController::Range VellController::span() const {
    const std::optional<Slot> under = slot();
    if (!under) return {0, total()};
    return {under->startSec(), under->startSec() + under->lengthSec()};
}

bool VellController::here(const VellItem& item) const {
    return item.camera() == (grid_ ? grid_->mainCamera() : Camera::front);
}

const VellItem* VellController::item(std::optional<std::int64_t> id) const {
    if (!id) return nullptr;
    const auto found = std::find_if(history_.doc().items.begin(), history_.doc().items.end(), [&](const VellItem& i) { return i.id == *id; });
    return found == history_.doc().items.end() ? nullptr : &*found;
}

VellItem* VellController::item(std::optional<std::int64_t> id) {
    return const_cast<VellItem*>(std::as_const(*this).item(id));
}

void VellController::tick() {
    if (!engine()) return;
    measure();
    if (playing()) {
        ask_.reset();
        preview_.reset();
        // An open share strip keeps the selection through playback.
        if (!sharing_) selected_.reset();
        startSmooth();
    }
    // Comes before update(), so a replay that ends in this tick has its item's strip shown in the
    // same tick.
    watchReplay();
    fetchFrame();
    update();
}

void VellController::open(const QString& id) {
    held_ = false;
    history_.open(id);
    // Heights are stored by camera alone, so those of the previous recording would pass for this
    // one's.
    shapes_.clear();
    selected_.reset();
    ask_.reset();
    sharing_ = false;
    message_.clear();
    exported_.reset();
    // The picture goes with the recording it came from.
    grab_.forget();
}

void VellController::hold() { held_ = true; }

std::shared_ptr<const BurnIn> VellController::burnIn(const QString& recordingID) const {
    const auto e = engine();
    // Between hold() and open() the history still has the old key, so comparing keys would not be
    // enough without held_. The empty check keeps an id that cleans to nothing from matching when
    // no document is open.
    if (!e || held_ || history_.key().isEmpty() || history_.key() != VellHistory::clean(recordingID)) return nullptr;
    auto made = std::make_shared<BurnIn>();
    made->slots = e->timeline().slots;
    // The items of the document as it is now: later edits are not this export's.
    made->items = [doc = history_.doc()](const PlacedPieces& placed) { return BurnItems::layers(placed, doc); };
    return made;
}
