// The edit operations the keys, controls and tick reach, over the edit model and the timeline
// that holds the open recording's edit. The edit mode screen comes separately.
#include "app/NativeApp.h"

#include "kit/Btn.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"

#include <QLabel>
#include <algorithm>

namespace {
std::optional<double> totalOf(const std::shared_ptr<PlaybackEngine>& engine) {
    return engine ? std::optional<double>(engine->totalSec()) : std::nullopt;
}
}  // namespace

// Keeps the model's selection and the timeline's the same. Looping needs a range, so clearing the
// selection ends it too.
void NativeApp::setSel(std::optional<TimeRange> range) {
    edit.selRange = range;
    timeline->setSel(range);
    if (!range) {
        looping = false;
        loopBtn->setSelected(false);
    }
    for (Btn* b : {loopBtn, removeBtn, keepBtn, clearBtn}) b->setVisible(edit.editMode && range);
    jumpBtn->setVisible(!range && trigT);
    showSnap();
    updateTlRow();
}

void NativeApp::removeSel() {
    if (!edit.selRange || !engine) return;
    pushHistory();
    std::vector<TimeRange> cuts = timeline->cuts();
    cuts.push_back(*edit.selRange);
    timeline->setCuts(EditModel::mergeCuts(std::move(cuts)));
    setSel(std::nullopt);
    saveEdit();
    updateEditChrome();
}

void NativeApp::keepSel() {
    if (!edit.selRange || !engine) return;
    const TimeRange range = *edit.selRange;
    pushHistory();
    // The new cuts come from the range and the total length alone, so earlier cuts are not carried
    // over.
    timeline->setCuts(EditModel::cutsAround(range, engine->totalSec()));
    setSel(std::nullopt);
    saveEdit();
    fitToEdit();
    updateEditChrome();
    engine->seek(range.first);
}

void NativeApp::restoreCut(int cut) {
    std::vector<TimeRange> cuts = timeline->cuts();
    // An index outside the list returns before the push, so it leaves no undo step that changes
    // nothing.
    if (cut < 0 || cut >= int(cuts.size())) return;
    pushHistory();
    cuts.erase(cuts.begin() + cut);
    timeline->setCuts(std::move(cuts));
    saveEdit();
    updateEditChrome();
}

void NativeApp::resetEdit() {
    pushHistory();
    timeline->setEditState(EditState{});
    setSel(std::nullopt);
    timeline->setViewA(0);
    timeline->setViewB(0);
    saveEdit();
    updateEditChrome();
}

// With no state to go back to, nothing is changed or saved.
void NativeApp::undo() {
    if (const auto state = edit.undo(timeline->editState())) {
        timeline->setEditState(*state);
        saveEdit();
        updateEditChrome();
    }
}

void NativeApp::redo() {
    if (const auto state = edit.redo(timeline->editState())) {
        timeline->setEditState(*state);
        saveEdit();
        updateEditChrome();
    }
}

void NativeApp::menuUndo() {
    if (edit.editMode) undo();
}

void NativeApp::menuRedo() {
    if (edit.editMode) redo();
}

// Takes the timeline's state as it stands, so callers push before they change anything; pushed
// later, the entry would already hold the change.
void NativeApp::pushHistory() { edit.pushHistory(timeline->editState()); }

// The edit belongs to the recording on screen; while another one opens there is none to save to.
void NativeApp::saveEdit() { EditModel::saveEdit(loadedID, timeline->editState()); }

void NativeApp::loadEdit() {
    const std::optional<QString> id = currentEvent ? std::optional<QString>(currentEvent->id) : std::nullopt;
    if (const auto state = edit.loadEdit(id, timeline->editState())) timeline->setEditState(*state);
}

// Outside edit mode a press takes effect at once: a camera missing from the four-up view is
// swapped in, while one already in it closes that view and becomes the main camera. In edit mode
// it cuts at once while liveEnd is set; otherwise it only starts a hold, and no switch is recorded
// until endHold.
void NativeApp::startHold(Camera camera) {
    if (!engine) return;
    if (!edit.editMode) {
        if (grid && grid->quad()) {
            const std::vector<Camera> four = grid->quadCams();
            if (std::find(four.begin(), four.end(), camera) == four.end()) {
                grid->swapIn(camera);
                return;
            }
            fourUp = false;
            grid->setQuad(false);
        }
        setMainCamera(camera);
        return;
    }
    if (edit.liveEnd) {
        cutFromNow(camera);
    } else if (!edit.held) {
        // Another camera pressed during a hold is ignored, so the first keeps its start time.
        edit.held = EditModel::Held{camera, engine->currentTime()};
        engine->cutIn(camera);
    }
}

void NativeApp::endHold() {
    if (!engine || !edit.held) return;
    // Copied because the reset follows. The switch goes in at the time of the press: a camera held
    // from 12 s to 15 s starts at 12.
    const EditModel::Held held = *edit.held;
    edit.held.reset();
    engine->releaseCutIn();
    commitPick(held.cam, held.t);
}

namespace {
// The switches before `t`, then a switch to `camera` at t (at 0 when none is left).
std::vector<TimelineView::Switch> switchFrom(const std::vector<TimelineView::Switch>& switches, Camera camera,
                                             double t, bool always) {
    // Later switches are dropped, and the millisecond of slack drops one at t itself too. With A
    // at 0, B at 10 and C at 20, picking D at 12 gives A at 0, B at 10 and D at 12. Unless always
    // is set, picking B there adds nothing, yet C still goes.
    std::vector<TimelineView::Switch> kept;
    for (const auto& sw : switches)
        if (sw.t < t - 0.001) kept.push_back(sw);
    if (kept.empty()) kept.push_back({0, camera});
    else if (always || kept.back().cam != camera) kept.push_back({t, camera});
    return kept;
}
}  // namespace

void NativeApp::commitPick(Camera camera, double t) {
    if (!engine) return;
    pushHistory();
    edit.viewOverride.reset();
    timeline->setSwitches(switchFrom(timeline->switches(), camera, t, false));
    saveEdit();
    engine->setMainCamera(camera);
    updateEditChrome();
}

void NativeApp::cutFromNow(Camera camera) {
    if (!engine) return;
    if (edit.editMode) {
        pushHistory();
        // Passes true, so unlike commitPick it records a switch even to the camera already in use.
        timeline->setSwitches(switchFrom(timeline->switches(), camera, engine->currentTime(), true));
        saveEdit();
    }
    engine->setMainCamera(camera);
    updateEditChrome();
}

void NativeApp::endLive() {
    // Once this is cleared, number keys in edit mode start holds again instead of cutting at once.
    edit.liveEnd.reset();
    if (engine) engine->pause();
    status->setText(QStringLiteral("That's your cut. Press Play to watch it, fix any shot, then Export."));
}

std::optional<TimeRange> NativeApp::cutAt(double t) const { return EditModel::cutAt(timeline->cuts(), t); }

std::vector<TimeRange> NativeApp::keepRanges() const {
    return EditModel::keepRanges(timeline->cuts(), totalOf(engine));
}
