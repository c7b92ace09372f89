// Moving through the shown recording and choosing what it shows.
#include "app/NativeApp.h"

#include "core/Camera.h"
#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"

// The target is held between 0 and 0.1 s before the end: at 3 s, a step of -5 gives -2 and lands
// on 0. The lower bound is applied last, so a total under 0.1 s still yields 0 and not a negative
// time.
void NativeApp::nudge(double seconds) {
    if (!engine) return;
    engine->seek(std::max(std::min(engine->currentTime() + seconds, engine->totalSec() - 0.1), 0.0));
}

void NativeApp::togglePlay() {
    // A hover skim has moved the picture away from the playhead, so it is ended at its origin
    // before playback is toggled. The origin is cleared first, which leaves endHoverSkim nothing
    // to end when the pointer goes.
    if (skimOrigin && engine) {
        const double origin = *skimOrigin;
        skimOrigin.reset();
        engine->endSkim(origin);
    }
    if (engine) engine->togglePlay();
    playBtn->setTitle(engine && engine->isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

// A step past either end is ignored, not clamped: one clip back from slot 0 gives -1 and the
// playhead stays.
void NativeApp::jumpClip(int clips) {
    if (!engine) return;
    const EventTimeline& tl = engine->timeline();
    const int i = tl.slotIndex(engine->currentTime()) + clips;
    if (i >= 0 && i < int(tl.slots.size())) engine->seek(tl.slots[size_t(i)].startSec());
}

// Marks are compared by where jumpTo lands, 2 s before them, with 0.5 s of slack so that a
// repeated press moves on. From a mark at 30 s the playhead lands on 28; the next forward press
// needs a landing point beyond 28.5 and passes that mark over. Going forward takes the first match
// and going back the last, so the pins must be in time order.
void NativeApp::stepMark(int dir) {
    const std::vector<TimelineView::Pin>& marks = timeline->pins();
    if (!engine || marks.empty()) return;
    const double t = engine->currentTime();
    const TimelineView::Pin* found = nullptr;
    if (dir > 0) {
        for (const auto& mark : marks)
            if (mark.t - 2 > t + 0.5) {
                found = &mark;
                break;
            }
    } else {
        for (const auto& mark : marks)
            if (t - 0.5 > mark.t - 2) found = &mark;
    }
    // A copy is passed, so the jump doesn't depend on the pin list staying unchanged.
    if (found) jumpTo(TimelineView::Pin(*found));
}

void NativeApp::jumpTo(const TimelineView::Pin& mark) {
    if (!engine) return;
    setSel(std::nullopt);
    engine->seek(std::max(0.0, mark.t - 2));
    // In edit mode the mark's camera is only a view override, which leaves the edit's own camera
    // choice alone.
    if (edit.editMode) edit.viewOverride = mark.cam;
    else engine->setMainCamera(mark.cam);
    engine->play();
}

void NativeApp::jumpToMoment() {
    if (!trigT || !engine) return;
    setSel(std::nullopt);
    edit.viewOverride.reset();
    engine->seek(std::max(0.0, *trigT - 15));
    engine->play();
}

void NativeApp::setLoop(bool on) {
    // Turning the loop on needs a selected range; turning it off needs only an engine.
    if (!engine || (on && !edit.selRange)) return;
    looping = on;
    loopBtn->setSelected(on);
    if (!on) return;
    const double a = edit.selRange->first;
    // The origin is dropped so that leaving the timeline later can't pull the playhead out of the
    // loop.
    skimOrigin.reset();
    if (engine->isSkimming()) engine->endSkim(a);
    engine->seek(a);
    engine->play();
}

void NativeApp::setSkim(bool on) {
    skimOn = on;
    Defaults::standard().set(QStringLiteral("skim"), on);
    skimBtn->setSelected(on);
    if (!on && skimOrigin && engine) {
        const double origin = *skimOrigin;
        skimOrigin.reset();
        engine->endSkim(origin);
    }
}

void NativeApp::setSnap(bool on) {
    Snap::setOn(on);
    snapBtn->setSelected(on);
    // A count, not a flag: with two quick toggles it reaches 2, and the button stays up until the
    // second timer has brought it back to 0.
    ++snapFlash;
    showSnap();
    Queue::after(snapFlashSeconds, this, [self = QPointer<NativeApp>(this)] {
        if (!self) return;
        --self->snapFlash;
        self->showSnap();
    });
}

void NativeApp::showSnap() {
    snapBtn->setVisible(edit.editMode && (overTimeline || edit.selRange || timeline->sel() || snapFlash > 0));
}

QString NativeApp::rateTitle(float rate) { return QString::asprintf("%g", double(rate)) + u'x'; }

void NativeApp::pickRate() {
    std::vector<PopItem> items;
    for (float r : rates) {
        items.push_back({rateTitle(r), r == rate, false, false, [self = QPointer<NativeApp>(this), r] {
                             if (self) self->setRate(r);
                         }});
    }
    PopMenu::show(std::move(items), rateBtn);
}

void NativeApp::setRate(float r) {
    rate = r;
    if (engine) engine->setRate(r);
    rateBtn->setTitle(rateTitle(r));
}

void NativeApp::pickMainCamera() {
    // In edit mode the tick goes by the edit's base camera, since the engine may be showing a
    // switch's camera at the playhead.
    const Camera current = edit.editMode ? edit.mainBase : engine ? engine->mainCamera() : Camera::front;
    std::vector<PopItem> items;
    for (Camera camera : Cameras::allCases) {
        items.push_back({Cameras::label(camera), camera == current, false, false,
                         [self = QPointer<NativeApp>(this), camera] {
                             if (self) self->setMainCamera(camera);
                         }});
    }
    PopMenu::show(std::move(items), camBtn);
}

void NativeApp::setMainCamera(Camera camera) {
    if (!engine) return;
    edit.viewOverride.reset();
    if (!edit.editMode) {
        engine->setMainCamera(camera);
        edit.mainBase = camera;
        return;
    }
    // Returning before pushHistory keeps an unchanged choice from adding an undo step.
    if (camera == edit.mainBase) return;
    pushHistory();
    const Camera old = edit.mainBase;
    edit.mainBase = camera;
    std::vector<TimelineView::Switch> switches;
    for (TimelineView::Switch sw : timeline->switches()) {
        if (sw.cam == old) sw.cam = camera;
        // Replacing the old base can leave neighbours with the same camera, and only the first of
        // such a run is kept. With base A changed to B, the switches A, B, A, C become B, B, B, C
        // and end as B, C.
        if (switches.empty() || switches.back().cam != sw.cam) switches.push_back(sw);
    }
    timeline->setSwitches(std::move(switches));
    saveEdit();
    engine->setMainCamera(timeline->camAt(engine->currentTime()));
    updateEditChrome();
}

void NativeApp::setFour(bool on) {
    // The choice is kept even in edit mode, where the grid isn't shown as four.
    fourUp = on;
    if (grid) grid->setQuad(on && !edit.editMode);
}
