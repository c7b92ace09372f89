// What the window's controls do: most forward to a command; the skims, the hover tooltip and
// the motion pins carry their own steps.
#include "app/NativeApp.h"

#include "edit/TimeText.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Scrub.h"
#include "kit/Theme.h"
#include "kit/Tip.h"
#include "player/PlaybackEngine.h"

#include <QCursor>

void NativeApp::wireControls() {
    // The callbacks hold a guarded pointer, so one that fires after the controller is gone does
    // nothing.
    const QPointer<NativeApp> self(this);
    // A control's action, run while the controller exists.
    auto on = [self](void (NativeApp::*op)()) {
        return [self, op] {
            if (self) (self.data()->*op)();
        };
    };
    // Passes the controller and whatever arguments the control supplies, so one wrapper fits a
    // click with none and a hover with two.
    auto with = [self](auto fn) {
        return [self, fn](auto... args) {
            if (self) fn(*self, args...);
        };
    };

    editBtn->onClick = with([](NativeApp& a) { a.setEdit(!a.edit.editMode); });
    undoBtn->onClick = on(&NativeApp::undo);
    redoBtn->onClick = on(&NativeApp::redo);
    exportBtn->onClick = on(&NativeApp::openExport);
    backBtn_->onClick = with([](NativeApp& a) { a.nudge(-5); });
    playBtn->onClick = on(&NativeApp::togglePlay);
    forwardBtn_->onClick = with([](NativeApp& a) { a.nudge(5); });
    rateBtn->onClick = on(&NativeApp::pickRate);
    camBtn->onClick = on(&NativeApp::pickMainCamera);
    resetBtn->onClick = on(&NativeApp::resetEdit);
    pmBtn->onClick = with([](NativeApp& a) { a.stepMark(-1); });
    nmBtn->onClick = with([](NativeApp& a) { a.stepMark(1); });
    skimBtn->onClick = with([](NativeApp& a) { a.setSkim(!a.skimOn); });
    snapBtn->onClick = with([](NativeApp& a) { a.setSnap(!Snap::on()); });
    momentBtn->onClick = on(&NativeApp::jumpToMoment);
    // Only moves the playhead, to 1 s before the moment; jumpToMoment goes back 15 s and also
    // starts playing.
    jumpBtn->onClick = with([](NativeApp& a) {
        if (a.trigT && a.engine) a.engine->seek(std::max(0.0, *a.trigT - 1));
    });
    loopBtn->onClick = with([](NativeApp& a) { a.setLoop(!a.looping); });
    removeBtn->onClick = on(&NativeApp::removeSel);
    keepBtn->onClick = on(&NativeApp::keepSel);
    clearBtn->onClick = with([](NativeApp& a) { a.setSel(std::nullopt); });
    // Whether the pointer is inside is one of the conditions showSnap reads, so the button is
    // refreshed on each change.
    tlBox->onPointer = with([](NativeApp& a, bool inside) {
        a.overTimeline = inside;
        a.showSnap();
    });

    scrub->onBegin = with([](NativeApp& a) {
        // A hover skim may be under way already; the drag then carries it on instead of beginning
        // a second one.
        if (a.engine && !a.engine->isSkimming()) a.engine->beginSkim();
    });
    scrub->onMove = with([](NativeApp& a, double t) {
        if (a.engine) a.engine->skim(t);
    });
    scrub->onEnd = with([](NativeApp& a, double t) {
        if (a.engine) a.engine->endSkim(t);
    });

    timeline->onPin = with([](NativeApp& a, int pin) { a.playPin(pin); });
    timeline->onTrig = on(&NativeApp::jumpToMoment);
    timeline->onContext = with([](NativeApp& a, double t, QPoint point) { a.timelineMenu(t, point); });
    timeline->onSelect = with([](NativeApp& a, std::optional<TimeRange> range) { a.setSel(range); });
    // Selecting has no begin callback of its own here, so the first drag step starts the skim.
    timeline->onSelectDrag = with([](NativeApp& a, double t) {
        if (!a.engine) return;
        if (!a.engine->isSkimming()) a.engine->beginSkim();
        a.engine->skim(t);
    });
    timeline->onSelectDone = with([](NativeApp& a, double t) {
        // Forgetting the hover origin makes the drag's end the new position; otherwise leaving the
        // timeline would send the playhead back to where it was before the hover.
        a.skimOrigin.reset();
        // A selection can finish without a drag step having started a skim, and then there is
        // nothing to end.
        if (a.engine && a.engine->isSkimming()) a.engine->endSkim(t);
    });
    timeline->onRestoreCut = with([](NativeApp& a, int cut) { a.restoreCut(cut); });
    timeline->onBegin = with([](NativeApp& a) {
        // A camera override left by a mark is dropped once the user scrubs the timeline.
        a.edit.viewOverride.reset();
        if (a.engine && !a.engine->isSkimming()) a.engine->beginSkim();
    });
    timeline->onMove = with([](NativeApp& a, double t) {
        if (a.engine) a.engine->skim(t);
    });
    timeline->onEnd = with([](NativeApp& a, double t) {
        a.skimOrigin.reset();
        if (a.engine) a.engine->endSkim(t);
    });
    timeline->onHover = with([](NativeApp& a, double t, bool shift) { a.hoverSkim(t, shift); });
    timeline->onLeave = on(&NativeApp::endHoverSkim);
}

// Previews the time under the pointer while paused. The first call stores the playhead as the
// origin and begins the skim; later calls keep that origin and only move the preview, so
// endHoverSkim can restore the place where the hover began.
void NativeApp::hoverSkim(double t, bool shift) {
    if (!skimOn || !engine || engine->isPlaying()) return;
    if (!engine->isSkimming()) {
        // While the engine is still starting, no skim is begun; a later hover tries again.
        if (engine->isStarting()) return;
        skimOrigin.reset();  // a leftover origin never starts a new skim
    }
    if (!skimOrigin) {
        skimOrigin = engine->currentTime();
        engine->beginSkim();
    }
    // Holding Shift asks for the exact time; otherwise the engine may settle for a picture within
    // 0.5 of it.
    engine->skimTolerance = shift ? 0 : 0.5;
    engine->skim(t);
    // Cuts are pointed out only in edit mode.
    const bool removed = edit.editMode && cutAt(t);
    Tip::show(TimeText::clock(t) + (removed ? QStringLiteral(" \u00B7 removed") : QString()), QCursor::pos(), timeline);
}

// Without an origin no hover skim is open, so a drag that has cleared it keeps its final position
// when the pointer leaves.
void NativeApp::endHoverSkim() {
    if (!skimOrigin || !engine) return;
    const double origin = *skimOrigin;
    skimOrigin.reset();
    engine->endSkim(origin);
}

void NativeApp::playPin(int pin) {
    const std::vector<TimelineView::Pin>& marks = timeline->pins();
    // The index comes from the view and is checked against the current pins before use; jumpTo
    // then gets a copy.
    if (pin < 0 || pin >= int(marks.size()) || !engine) return;
    jumpTo(TimelineView::Pin(marks[size_t(pin)]));
}
