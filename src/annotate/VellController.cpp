#include "annotate/VellController.h"

#include "annotate/VellBounds.h"
#include "annotate/VellCanvas.h"
#include "annotate/VellFile.h"
#include "annotate/VellJson.h"
#include "annotate/VellRender.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/EditorSpace.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>
#include <future>

namespace {
constexpr int kKeyLength = 120;
const QString kMarkKey = QStringLiteral("vellMark");
const QString kShapeKey = QStringLiteral("vellShape");
}  // namespace

VellController& VellController::shared() {
    // Kept for the whole run and never destroyed: the wall's hooks and the feeds reach it late.
    static VellController* const controller = new VellController;
    return *controller;
}

VellController::VellController() : drive_(std::make_shared<const std::vector<TurnFinder::P>>()) {
    CamGrid::workspaceLayout = [](CamGrid& grid) { shared().layout(grid); };
    EditorSpace::heightHook = [] { return VellRender::H.load(); };
}

QString VellController::clean(const QString& id) {
    QString cleaned;
    for (const char32_t c : id.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) cleaned += QString::fromUcs4(&c, 1);
        else cleaned += QChar(u'-');
    }
    // The last 120 characters as a reader counts them: a letter with its marks is one.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, cleaned);
    graphemes.toEnd();
    for (int n = 0; n < kKeyLength && graphemes.position() > 0; ++n) graphemes.toPreviousBoundary();
    return cleaned.mid(graphemes.position());
}

std::shared_ptr<PlaybackEngine> VellController::engine() const { return app_.engine ? app_.engine() : nullptr; }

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
    const auto found = std::find_if(doc_.items.begin(), doc_.items.end(), [&](const VellItem& i) { return i.id == *id; });
    return found == doc_.items.end() ? nullptr : &*found;
}

VellItem* VellController::item(std::optional<std::int64_t> id) {
    return const_cast<VellItem*>(std::as_const(*this).item(id));
}

void VellController::tick() {
    const std::optional<QString> id = app_.currentEventID ? app_.currentEventID() : std::nullopt;
    if (!id || !engine()) return;
    if (clean(*id) != key_) open(*id);
    measure();
    installFeeds();
    if (playing()) {
        ask_.reset();
        preview_.reset();
        if (!sharing_) selected_.reset();
        startSmooth();
    }
    watchReplay();
    fetchFrame();
    update();
}

void VellController::open(const QString& id) {
    key_ = clean(id);
    const VellFile::Read read = VellFile::read(key_);
    doc_ = read.doc.value_or(VellDoc{});
    base_ = doc_;
    std::erase_if(doc_.items, [](const VellItem& item) { return item.kind == VellKind::chev; });
    shapes_.clear();
    Defaults& defaults = Defaults::standard();
    rememberedMark_.reset();
    if (const std::optional<QByteArray> remembered = defaults.data(kMarkKey))
        rememberedMark_ = VellJson::decodeMark(*remembered);
    if (rememberedMark_) {
        VellBounds::fit(*rememberedMark_);
        doc_.mark = *rememberedMark_;
    }
    if (const std::optional<QString> shape = defaults.string(kShapeKey)) doc_.shape = *shape;
    saved_ = doc_;
    past_.clear();
    future_.clear();
    selected_.reset();
    ask_.reset();
    sharing_ = false;
    message_.clear();
    exported_.reset();
    // The picture goes with the grab it came from, so the same moment is grabbed again.
    frame_ = QImage();
    frameFile_.clear();
    frameAt_ = -1;
    turns_.clear();
    drive_ = std::make_shared<const std::vector<TurnFinder::P>>();
    search(key_, ++wanted_);
}

void VellController::save() {
    if (key_.isEmpty()) return;
    const VellFile::Saved saved = VellFile::save(key_, base_, doc_);
    for (const auto& [from, to] : saved.renumbered) renumber(from, to);
    if (saved.written) base_ = doc_;
    Defaults& defaults = Defaults::standard();
    // The remembered watermark is encoded and written only when it changed: a logo makes it large.
    if (rememberedMark_ != doc_.mark) {
        const std::optional<QByteArray> mark = VellJson::encode(doc_.mark);
        if (mark) defaults.setData(kMarkKey, *mark);
        else defaults.remove(kMarkKey);
        rememberedMark_ = mark ? std::optional<VellMark>(doc_.mark) : std::nullopt;
    }
    defaults.set(kShapeKey, doc_.shape);
}

void VellController::renumber(std::int64_t from, std::int64_t to) {
    const auto change = [&](VellDoc& doc) {
        for (VellItem& item : doc.items)
            if (item.id == from) item.id = to;
    };
    change(doc_);
    change(saved_);
    for (std::vector<VellDoc>* steps : {&past_, &future_})
        for (VellDoc& doc : *steps) change(doc);
    if (selected_ == from) selected_ = to;
    if (replaying_ && replaying_->id == from) replaying_->id = to;
}

// The turn search, some time after a document opens, from the clip under the playhead outward;
// each clip's finds reach the wall as soon as that clip is read.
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
                                     if (grid_) {
                                         grid_->chevrons->refresh();
                                         grid_->fsdPath->refresh();
                                     }
                                     update();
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

std::optional<BurnSource::Request> VellController::burnRequest(const QStringList& files, const QString& recordingID) const {
    const auto e = engine();
    const std::optional<QString> shown = app_.currentEventID ? app_.currentEventID() : std::nullopt;
    const QString wanted = clean(recordingID);
    if (!e || !shown || held_ || clean(*shown) != wanted || key_ != wanted) return std::nullopt;
    const std::vector<Slot>& slots = e->timeline().slots;
    return BurnSource::Request{slots, doc_, BurnSource::searched(slots, files)};
}

std::optional<BurnSource> VellController::burnSource(const QStringList& files, const QString& recordingID) {
    std::optional<BurnSource::Request> request;
    if (Queue::isMainThread()) {
        request = burnRequest(files, recordingID);
    } else {
        std::promise<std::optional<BurnSource::Request>> asked;
        std::future<std::optional<BurnSource::Request>> answer = asked.get_future();
        Queue::main([&] { asked.set_value(burnRequest(files, recordingID)); });
        request = answer.get();
    }
    if (!request) return std::nullopt;
    return BurnSource::find(std::move(*request));
}
