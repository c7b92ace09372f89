// Moving through the shown recording: seeks, play, clips, marks, skims, the rate and the wall.
#include "app/RecordingScreen.h"

#include "app/NativeApp.h"
#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "kit/TimeText.h"
#include "kit/Tip.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"

#include <QCursor>
#include <utility>

void RecordingScreen::nudge(double seconds) {
    if (!engine_) return;
    // The outer max is applied last, so a recording shorter than 0.1 s gives 0 and not a negative
    // time. At 58 s of 60, nudge(5) asks for 63 and is cut to 59.9, just short of the end.
    engine_->seek(std::max(std::min(engine_->currentTime() + seconds, engine_->totalSec() - 0.1), 0.0));
}

void RecordingScreen::togglePlay() {
    // An open skim is ended at its origin first, so play toggles from where the playhead stood
    // before the hover and not from the hovered time.
    if (skimOrigin_ && engine_) {
        const double origin = *skimOrigin_;
        skimOrigin_.reset();
        engine_->endSkim(origin);
    }
    // A toggle cancels the resume that setCovered() noted, so uncovering the screen later does not
    // start playback again by itself.
    playUncovered_ = false;
    if (engine_) engine_->togglePlay();
    playBtn_->setTitle(engine_ && engine_->isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
}

void RecordingScreen::jumpClip(int clips) {
    if (!engine_) return;
    const EventTimeline& tl = engine_->timeline();
    // A target outside the slots is ignored, not clamped: in slot 0, jumpClip(-1) gives -1 and the
    // playhead stays.
    const int i = tl.slotIndex(engine_->currentTime()) + clips;
    if (i >= 0 && i < int(tl.slots.size())) seekToSlot(i);
}

void RecordingScreen::stepMark(int dir) {
    const std::vector<TimelineView::Pin>& marks = timeline_->pins();
    if (!engine_ || marks.empty()) return;
    const double t = engine_->currentTime();
    const TimelineView::Pin* found = nullptr;
    if (dir > 0) {
        // Compares the lead-in, 2 s before the mark, since that is where jumpTo() lands. At t = 10
        // a mark at 12.4 is passed over (10.4 is not beyond 10.5) and one at 13 is taken. The
        // first match wins, so this relies on pins in time order.
        for (const auto& mark : marks)
            if (mark.t - 2 > t + 0.5) {
                found = &mark;
                break;
            }
    } else {
        // A jump plays on from its lead-in, so half a second later the mark it went to is
        // behind the playhead again: previous goes to the mark before that one.
        const TimelineView::Pin* before = nullptr;
        for (const auto& mark : marks) {
            if (!(t - 0.5 > mark.t - 2)) continue;
            before = found;
            found = &mark;
        }
        // With marks at 20 and 40, a jump to 40 lands at 38; at 39 both marks match, 40 is the
        // last jump, and 20 is taken. If the mark last jumped to is the first one, there is none
        // before it and nothing happens.
        if (found && lastJump_ && found->t == *lastJump_) found = before;
    }
    // Passes a copy, because found points into the timeline's own list while jumpTo() changes the
    // edit session and the engine.
    if (found) jumpTo(TimelineView::Pin(*found));
}

void RecordingScreen::jumpTo(const TimelineView::Pin& mark) {
    if (!engine_) return;
    lastJump_ = mark.t;
    EditSession& edit = app_.edit();
    edit.setSel(std::nullopt);
    engine_->seek(std::max(0.0, mark.t - 2));
    // In edit mode the mark's camera is only a view override on the edit session; otherwise it
    // becomes the engine's main camera.
    if (edit.editMode())
        edit.setViewOverride(mark.cam);
    else
        engine_->setMainCamera(mark.cam);
    engine_->play();
}

void RecordingScreen::jumpToMoment() {
    if (!trigT_ || !engine_) return;
    EditSession& edit = app_.edit();
    edit.setSel(std::nullopt);
    edit.setViewOverride(std::nullopt);
    // Starts 15 s ahead of the trigger, or at 0 when the trigger comes earlier than that.
    engine_->seek(std::max(0.0, *trigT_ - 15));
    engine_->play();
}

void RecordingScreen::playFrom(double t) {
    if (!engine_) return;
    // The origin is dropped, not returned to: a running skim ends at t, so the playhead does not
    // first go back to where the hover began.
    skimOrigin_.reset();
    if (engine_->isSkimming()) engine_->endSkim(t);
    engine_->seek(t);
    engine_->play();
}

void RecordingScreen::setSkim(bool on) {
    skimOn_ = on;
    Defaults::standard().set(QStringLiteral("skim"), on);
    skimBtn_->setSelected(on);
    // Switching skimming off in the middle of a hover puts the playhead back, as endHoverSkim()
    // would.
    if (!on && skimOrigin_ && engine_) {
        const double origin = *skimOrigin_;
        skimOrigin_.reset();
        engine_->endSkim(origin);
    }
}

void RecordingScreen::pickRate() {
    std::vector<PopItem> items;
    for (float r : rates) {
        items.push_back({rateTitle(r), r == rate_, false, false, [self = QPointer<RecordingScreen>(this), r] {
                             if (self) self->setRate(r);
                         }});
    }
    PopMenu::show(std::move(items), rateBtn_);
}

void RecordingScreen::setRate(float r) {
    rate_ = r;
    if (engine_) engine_->setRate(r);
    rateBtn_->setTitle(rateTitle(r));
}

void RecordingScreen::setFour(bool on) {
    fourUp_ = on;
    // fourUp_ keeps the choice even while edit mode holds the grid to one picture.
    if (grid_) grid_->setQuad(on && !app_.edit().editMode());
}

void RecordingScreen::hoverSkim(double t, bool shift) {
    if (!skimOn_ || !engine_ || engine_->isPlaying()) return;
    if (!engine_->isSkimming()) {
        if (engine_->isStarting()) return;
        skimOrigin_.reset();  // a leftover origin never starts a new skim
    }
    if (!skimOrigin_) {
        // Taken on the first hover only; later moves leave it alone, so ending the skim returns to
        // the time before the hover.
        skimOrigin_ = engine_->currentTime();
        engine_->beginSkim();
    }
    engine_->skimTolerance = shift ? 0 : 0.5;
    engine_->skim(t);
    const bool removed = app_.edit().editMode() && app_.edit().cutAt(t);
    Tip::show(TimeText::clock(t) + (removed ? QStringLiteral(" \u00B7 removed") : QString()), QCursor::pos(),
              timeline_);
}

void RecordingScreen::endHoverSkim() {
    if (!skimOrigin_ || !engine_) return;
    const double origin = *skimOrigin_;
    skimOrigin_.reset();
    engine_->endSkim(origin);
}

void RecordingScreen::playPin(int pin) {
    const std::vector<TimelineView::Pin>& marks = timeline_->pins();
    if (pin < 0 || pin >= int(marks.size()) || !engine_) return;
    jumpTo(TimelineView::Pin(marks[size_t(pin)]));
}

void RecordingScreen::setCovered(bool covered) {
    if (covered == covered_) return;
    covered_ = covered;
    if (covered) {
        // Playback that is still starting counts too, or it would begin while covered.
        if (engine_ && (engine_->isPlaying() || engine_->isStartingToPlay())) {
            engine_->pause();
            playUncovered_ = true;
        }
    } else if (std::exchange(playUncovered_, false) && engine_) {
        // The exchange clears the note before the engine is tested, so one pause leads to one
        // resume at most.
        engine_->play();
    }
    playBtn_->setTitle(engine_ && engine_->isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
}
