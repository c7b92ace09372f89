/*
 * Gathers the recording on screen and its edit into the values the export dialog starts from.
 * config() only reads the screen, engine, timeline and edit session, and uses the small functions
 * above it for the file name and the moment's range. Times, cameras and flags are copied at the
 * call, while the pieces and the burn-in are closures that ask the app later.
 */
#include "app/ExportOpening.h"

#include "app/NativeApp.h"
#include "player/PlaybackEngine.h"

#include <QPointer>

#include <algorithm>

namespace ExportOpening {

QString prefix(const QString& date, const QString& time) {
    QString clock = time.left(5);
    // Both separators end as dots, so 13:45:10 and 13-45-10 each give 13.45.
    clock.replace(u':', u'-').replace(u'-', u'.');
    return QStringLiteral("Zentrel ") + date + u' ' + clock;
}

// A saved moment keeps its own name in edit mode until something is edited, whereas an unsaved
// recording is named an edit as soon as the mode is on.
QString defaultName(bool saved, bool editMode, bool hasEdits) {
    if (!saved) return editMode ? QStringLiteral("edit") : QStringLiteral("clip");
    return editMode && hasEdits ? QStringLiteral("edit") : QStringLiteral("saved moment");
}

// In a 60 s recording, a trigger at 5 s gives 0 to 15 and one at 55 s gives 35 to 60.
TimeRange aroundMoment(double trigger, double total) { return {std::max(trigger - 20, 0.0), std::min(trigger + 10, total)}; }

std::optional<ExportSheet::Config> config(NativeApp& app) {
    RecordingScreen& screen = app.screen();
    const std::shared_ptr<PlaybackEngine>& engine = screen.engine();
    const std::optional<EventRecord>& event = screen.currentEvent();
    if (!engine || !event || !screen.loadedID()) return std::nullopt;
    const EditSession& edit = app.edit();
    const TimelineView& timeline = *screen.timeline();
    const EventTimeline& slots = engine->timeline();

    ExportSheet::Config cfg;
    cfg.watch = !edit.editMode();
    cfg.total = engine->totalSec();
    cfg.now = engine->currentTime();
    // The saved moment wins. Without one, watching offers the clip under the playhead, and edit
    // mode leaves the range unset.
    if (const std::optional<double> trigger = screen.trigT()) {
        cfg.moment = aroundMoment(*trigger, cfg.total);
    } else if (cfg.watch && !slots.slots.empty()) {
        const Slot& slot = slots.slots[size_t(slots.slotIndex(cfg.now))];
        cfg.moment = TimeRange{slot.startSec(), slot.startSec() + slot.lengthSec()};
    }
    cfg.hasEdits = timeline.switches().size() > 1 || !timeline.cuts().empty();
    cfg.initialKeep = edit.keepRanges();
    cfg.prefix = prefix(event->date, event->time);
    cfg.defaultName = defaultName(screen.trigT().has_value(), edit.editMode(), cfg.hasEdits);
    // Driving data: the first clip with a front file whose sample at 1 s is known.
    for (const Slot& slot : slots.slots) {
        const auto front = slot.urls.find(Camera::front);
        if (front == slot.urls.end()) continue;
        const auto length = slot.rawDuration.find(Camera::front);
        // A clip whose front length is not known is taken as 60 s long.
        const double clipLength = length != slot.rawDuration.end() ? length->second.seconds() : 60;
        if (screen.tele().sample(front->second, 1.0, clipLength)) {
            cfg.hasTele = true;
            break;
        }
    }
    for (Camera camera : Cameras::allCases) {
        if (std::any_of(slots.slots.begin(), slots.slots.end(), [camera](const Slot& s) { return s.urls.count(camera); }))
            cfg.cameras.push_back(camera);
    }
    cfg.mainCamera = engine->mainCamera();
    // Reads the edit when called, not as it was when the dialog opened.
    cfg.pieces = [self = QPointer<NativeApp>(&app)](const std::vector<TimeRange>& ranges, std::optional<Camera> camera) {
        return self ? self->edit().pieces(ranges, camera) : std::vector<Core::Piece>();
    };
    // The recording's ID is copied now, so the burn-in stays with this recording even if another
    // is opened later.
    cfg.burnIn = [self = QPointer<NativeApp>(&app), recording = screen.loadedID()]() -> std::shared_ptr<const BurnIn> {
        return self && recording ? self->workspace().burnIn(*recording) : nullptr;
    };
    return cfg;
}

}  // namespace ExportOpening
