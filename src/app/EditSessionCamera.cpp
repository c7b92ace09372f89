// The cameras of an edit (holds, cut-ins and the base camera) and the selection loop and snap
// switch of the edit's controls.
#include "app/EditSession.h"

#include "app/NativeApp.h"
#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "kit/Theme.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"

#include <algorithm>

namespace {
// The switches before `t`, then a switch to `camera` at t (at 0 when none is left).
std::vector<TimelineView::Switch> switchFrom(const std::vector<TimelineView::Switch>& switches, Camera camera, double t,
                                             bool always) {
    // Switches from `t` on are dropped, so the new camera runs to the end. With Front at 0, Back
    // at 10 and Front at 20, Back at 15 leaves Front at 0 and Back at 10, plus Back at 15 only
    // with `always`. The 0.001 margin lets a switch at the same time be replaced.
    std::vector<TimelineView::Switch> kept;
    for (const auto& sw : switches)
        if (sw.t < t - 0.001) kept.push_back(sw);
    if (kept.empty())
        kept.push_back({0, camera});
    else if (always || kept.back().cam != camera)
        kept.push_back({t, camera});
    return kept;
}
}  // namespace

void EditSession::startHold(Camera camera) {
    RecordingScreen& screen = app_.screen();
    const auto& engine = screen.engine();
    if (!engine) return;
    if (!edit_.editMode) {
        CamGrid* grid = screen.grid();
        if (grid && grid->quad()) {
            const std::vector<Camera> four = grid->quadCams();
            // With four cameras on screen, one that isn't among them is swapped in and the four
            // stay. One that is among them leaves that view and is shown big.
            if (std::find(four.begin(), four.end(), camera) == four.end()) {
                grid->swapIn(camera);
                return;
            }
            screen.setFour(false);
        }
        setMainCamera(camera);
        return;
    }
    // A live cut comes first, as its presses cut at once. Otherwise a second press during a hold
    // is ignored, so the first camera and its start time stand.
    if (edit_.liveEnd) {
        cutFromNow(camera);
    } else if (!edit_.held) {
        edit_.held = EditModel::Held{camera, engine->currentTime()};
        engine->cutIn(camera);
    }
}

void EditSession::endHold() {
    const auto& engine = app_.screen().engine();
    if (!engine || !edit_.held) return;
    // Copied before the reset, which destroys it. The switch goes where the hold began, not where
    // it ended: pressed at 10 and released at 14, it is set at 10.
    const EditModel::Held held = *edit_.held;
    edit_.held.reset();
    engine->releaseCutIn();
    commitPick(held.cam, held.t);
}

// Outside edit mode or in a live cut startHold() does the whole work, and endHold() finds nothing
// held.
void EditSession::pressCamera(Camera camera) {
    startHold(camera);
    endHold();
}

void EditSession::commitPick(Camera camera, double t) {
    const auto& engine = app_.screen().engine();
    if (!engine) return;
    TimelineView& timeline = *app_.screen().timeline();
    pushHistory();
    edit_.viewOverride.reset();
    timeline.setSwitches(switchFrom(timeline.switches(), camera, t, false));
    saveEdit();
    engine->setMainCamera(camera);
    updateEditChrome();
}

void EditSession::cutFromNow(Camera camera) {
    const auto& engine = app_.screen().engine();
    if (!engine) return;
    if (edit_.editMode) {
        TimelineView& timeline = *app_.screen().timeline();
        pushHistory();
        // Adds a switch even when that camera is already on, unlike commitPick().
        timeline.setSwitches(switchFrom(timeline.switches(), camera, engine->currentTime(), true));
        saveEdit();
    }
    engine->setMainCamera(camera);
    updateEditChrome();
}

void EditSession::setLoop(bool on) {
    // Switching on reads the selection's start below, so it needs one; switching off needs only a
    // recording.
    if (!app_.screen().engine() || (on && !edit_.selRange)) return;
    looping_ = on;
    loopBtn_->setSelected(on);
    if (on) app_.screen().playFrom(edit_.selRange->first);
}

void EditSession::setSnap(bool on) {
    Snap::setOn(on);
    snapBtn_->setSelected(on);
    // A count and not a flag, so flashes can overlap. With clicks at 0 and 1 s, the first timer at
    // 1.6 s leaves one running and the button stays until 2.6 s.
    ++snapFlash_;
    showSnap();
    Queue::after(snapFlashSeconds, this, [self = QPointer<EditSession>(this)] {
        if (!self) return;
        --self->snapFlash_;
        self->showSnap();
    });
}

void EditSession::showSnap() {
    snapBtn_->setVisible(edit_.editMode &&
                         (overTimeline_ || edit_.selRange || app_.screen().timeline()->sel() || snapFlash_ > 0));
}

void EditSession::pickMainCamera() {
    const auto& engine = app_.screen().engine();
    // The tick in the menu marks the base camera in edit mode, which can differ from the camera
    // playing at that moment.
    const Camera current = edit_.editMode ? edit_.mainBase : engine ? engine->mainCamera() : Camera::front;
    std::vector<PopItem> items;
    for (Camera camera : Cameras::allCases) {
        items.push_back(
            {Cameras::label(camera), camera == current, false, false, [self = QPointer<EditSession>(this), camera] {
                 if (self) self->setMainCamera(camera);
             }});
    }
    PopMenu::show(std::move(items), camBtn_);
}

void EditSession::setMainCamera(Camera camera) {
    const auto& engine = app_.screen().engine();
    if (!engine) return;
    edit_.viewOverride.reset();
    if (!edit_.editMode) {
        engine->setMainCamera(camera);
        // The base follows the camera shown, so edit mode later starts from it.
        edit_.mainBase = camera;
        return;
    }
    if (camera == edit_.mainBase) return;
    TimelineView& timeline = *app_.screen().timeline();
    pushHistory();
    const Camera old = edit_.mainBase;
    edit_.mainBase = camera;
    std::vector<TimelineView::Switch> switches;
    // Switches to the old base move to the new one, and a switch that then repeats the camera
    // before it is dropped. Changing the base from Front to Back turns Front at 0, Back at 10, L
    // Pillar at 20 into Back at 0, L Pillar at 20.
    for (TimelineView::Switch sw : timeline.switches()) {
        if (sw.cam == old) sw.cam = camera;
        if (switches.empty() || switches.back().cam != sw.cam) switches.push_back(sw);
    }
    timeline.setSwitches(std::move(switches));
    saveEdit();
    // The playhead may stand in a cut-in of another camera, so the engine gets the edit's camera
    // there and not simply the new base.
    engine->setMainCamera(timeline.camAt(engine->currentTime()));
    updateEditChrome();
}
