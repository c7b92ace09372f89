// Showing a built recording: a new engine and wall, the timeline and trigger, and the start of
// playback once the cameras are ready.
#include "app/RecordingScreen.h"

#include "app/Alpha.h"
#include "app/NativeApp.h"
#include "app/StartPoint.h"
#include "browser/RecordingList.h"
#include "kit/Btn.h"
#include "kit/Scrub.h"
#include "platform/Env.h"
#include "platform/HostClock.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/FourTile.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "screens/LoadingView.h"

#include <QLabel>
#include <QTimer>
#include <cmath>
#include <cstdio>

// Puts a built timeline on screen and takes it to its first played frame. installPlayer comes
// first, because the trigger and camera steps read the engine, wall and record it sets;
// markTrigger comes before playback, which starts from the moment and label it leaves.
// startCameras waits for the engine's ready answer, which goes through startPlayback to
// whenPainted, and that ends the loading view. Engine callbacks carry the engine's raw pointer
// just to compare it with engine_, so a late answer from a replaced engine does nothing.
void RecordingScreen::installPlayer(EventTimeline built, const AssetMap& assets) {
    // The old wall was built on the old engine's players, so it is deleted before engine_ drops
    // its reference to that engine.
    delete grid_.data();
    engine_ = PlaybackEngine::make(std::move(built), assets);
    playable_ = false;
    // An answer held for the old engine would otherwise be replayed on the new one by openFailed.
    heldReady_.reset();
    lastJump_.reset();
    // Copied before the reset. Once opening_ is empty, startPlayback acts on the ready answer
    // instead of holding it.
    shown_ = opening_;
    opening_.reset();
    PlaybackEngine* const made = engine_.get();
    const EventTimeline& tl = engine_->timeline();
    const QPointer<RecordingScreen> self(this);

    auto* wall = new CamGrid(engine_->players());
    // The annotation workspace lays its canvas over the wall at every layout.
    wall->onLayout = [self](CamGrid& laid) {
        if (self) self->app_.workspace().layout(laid);
    };
    app_.chrome().setWall(wall);
    if (loadingView_) Alpha::set(wall, 0);  // it fades in with the rest of the chrome
    wall->show();
    grid_ = wall;

    wall->onPick = [self](Camera camera) {
        if (self) self->app_.edit().startHold(camera);
    };
    wall->onRelease = [self] {
        if (self) self->app_.edit().endHold();
    };
    wall->onBig = [self](Camera camera) {
        if (!self) return;
        self->setFour(false);
        self->app_.setMainCamera(camera);
    };
    wall->prevBtn->onClick = [self] {
        if (self) self->jumpClip(-1);
    };
    wall->nextBtn->onClick = [self] {
        if (self) self->jumpClip(1);
    };

    // load() dropped the background reading, so the spans are asked for again, now from the new
    // engine's timeline.
    ensureSpans();
    turnSearch_.feed(*wall, engine_);
    turnSearch_.start(*engine_);

    engine_->onMainChange = [self, made](Camera camera) {
        if (self && self->engine_.get() == made && self->grid_) self->grid_->setMainCamera(camera);
    };
    engine_->onEnded = [self, made] {
        if (self && self->engine_.get() == made) self->playBtn_->setTitle(QStringLiteral("Play"));
    };
    // Hard resynchronisations are diagnostics: one line each on standard error.
    engine_->log = [](const QString& line) {
        std::fputs((QStringLiteral("[engine] ") + line + u'\n').toUtf8().constData(), stderr);
    };

    scrub_->setMaxValue(tl.totalSec());
    scrub_->setValue(0);

    // The first slot's start divides nothing, so it is left out: slots starting at 0, 60 and 120 s
    // give bounds 60 and 120, and a single slot gives none.
    std::vector<double> bounds;
    for (size_t i = 1; i < tl.slots.size(); ++i) bounds.push_back(tl.slots[i].startSec());
    timeline_->setBounds(std::move(bounds));
    timeline_->setTotal(tl.totalSec());
    timeline_->setFsd({});
    timeline_->setFsdDone(false);
    timeline_->setFsdReading(std::nullopt);
    // No count can equal -1, so the first refreshBand hands its spans over even when it knows none
    // yet.
    fsdHave_ = -1;
}

// The info line is filled first, since the marker's label and the flag's text are read back from
// it. Without a trigger trigT_ stays empty, which blanks that line, clears marker and flag and
// hides both jump buttons.
void RecordingScreen::markTrigger() {
    const EventTimeline& tl = engine_->timeline();
    WindowChrome& chrome = app_.chrome();
    trigT_.reset();
    chrome.tlInfo()->setText(QString());
    if (shown_ && shown_->trigger) {
        trigT_ = StartPoint::onTimeline(tl, shown_->trigger->ts);
        chrome.tlInfo()->setText(StartPoint::infoText(*shown_, RecordingList::reasonLabel(*shown_), trigT_));
    }
    // Every kind other than "Sentry" is tagged "Saved".
    timeline_->trigTag =
        shown_ && shown_->kind == QLatin1String("Sentry") ? QStringLiteral("Sentry") : QStringLiteral("Saved");
    timeline_->trigLabel = StartPoint::triggerLabel(chrome.tlInfo()->text());
    momentBtn_->setVisible(!app_.edit().editMode() && trigT_);
    timeline_->setTrig(trigT_);
    jumpBtn_->setVisible(bool(trigT_));
    chrome.updateTlRow();
    scrub_->setFlag(trigT_);
    scrub_->flagText = chrome.tlInfo()->text();
    scrub_->snapTo.clear();
    scrub_->update();
}

void RecordingScreen::startCameras() {
    const EventTimeline& tl = engine_->timeline();
    const bool editMode = app_.edit().editMode();
    const QPointer<RecordingScreen> self(this);
    PlaybackEngine* const made = engine_.get();
    app_.chrome().status().show(QStringLiteral("Getting the cameras ready..."));
    const double slow = slowStart();

    // One file in one slot is enough to count a camera as present. Where it lacks footage for
    // single clips, markCameras marks its views slot by slot.
    std::set<Camera> present;
    for (const Slot& slot : tl.slots)
        for (const auto& [camera, url] : slot.urls) present.insert(camera);
    if (loadingView_) loadingView_->setPresent(std::vector<Camera>(present.begin(), present.end()));
    // A timeline without a single file shows all cameras rather than an empty wall.
    grid_->setVisibleCameras(present.empty() ? std::set<Camera>(Cameras::allCases.begin(), Cameras::allCases.end())
                                             : present);
    // Edit mode overrides fourUp_ here without changing it, so the user's preference survives.
    grid_->setQuad(fourUp_ && !editMode);
    grid_->setFourOffered(!editMode);
    grid_->fourTile->onClick = [self] {
        if (self) self->setFour(!self->fourUp_);
    };
    if (loadingView_) {
        const double since = HostClock::now();
        // The cameras showing pictures; under ZENTREL_SLOW they come up evenly over its seconds.
        loadingView_->cameras = [weak = std::weak_ptr<PlaybackEngine>(engine_), present, since, slow] {
            const auto e = weak.lock();
            if (!e) return 0;
            int ready = 0;
            for (Camera camera : present) ready += e->isReady(Cameras::raw(camera)) ? 1 : 0;
            // This only caps the real count: with six cameras and a slow start of 4 s, at most
            // int(1 * 6 / 4) = 1 shows after one second and 3 after two.
            if (slow > 0) ready = std::min(ready, int((HostClock::now() - since) * double(present.size()) / slow));
            return ready;
        };
    }

    // The engine can be replaced during the delay too, so startPlayback compares `made` again when
    // it runs.
    engine_->whenReady([self, made, slow](std::optional<QString> error) {
        if (!self) return;
        Queue::after(slow, self, [self, made, error] {
            if (self) self->startPlayback(made, error);
        });
    });
    startTick();
}

double RecordingScreen::slowStart() {
    bool ok = false;
    const double seconds = Env::get("ZENTREL_SLOW").value_or(QString()).toDouble(&ok);
    return ok && std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void RecordingScreen::ensureSpans() {
    if (!engine_) return;
    for (const Slot& slot : engine_->timeline().slots) {
        // refreshBand counts slots by this same test, file and length both. If the two differed,
        // it would wait for spans nobody asked for.
        const auto url = slot.urls.find(Camera::front);
        const auto length = slot.rawDuration.find(Camera::front);
        if (url != slot.urls.end() && length != slot.rawDuration.end())
            tele_.ensureFSD(url->second, length->second.seconds());
    }
}

void RecordingScreen::startTick() {
    stopTick();
    uiTimer_ = new QTimer(this);
    connect(uiTimer_, &QTimer::timeout, this, [this] { app_.refresh(); });
    // 1000 / 15 is 66.7, rounded to 67 ms.
    uiTimer_->start(int(std::lround(tickInterval * 1000)));
}

void RecordingScreen::stopTick() {
    if (uiTimer_) {
        // deleteLater acts only once the event loop gets to it, so the timer is stopped first or
        // it could still tick.
        uiTimer_->stop();
        uiTimer_->deleteLater();
    }
    uiTimer_ = nullptr;
}

void RecordingScreen::startPlayback(PlaybackEngine* made, std::optional<QString> error) {
    if (!engine_ || engine_.get() != made) return;
    if (opening_) {
        // An answer without an error is stored as a set outer value around an empty inner one,
        // which keeps it distinct from no answer yet.
        heldReady_ = error;
        return;
    }
    WindowChrome& chrome = app_.chrome();
    playBtn_->setEnabled(!error);
    // Remembered so that openFailed can restore the play button after load() disabled it.
    playable_ = !error;
    if (error) {
        showError(*error);
        // This path never reaches whenPainted, so the loading view has to be ended here or it
        // would stay over the window.
        if (loadingView_) loadingView_->fadeOut();
        loadingView_ = nullptr;
        chrome.revealChrome();
        return;
    }
    const bool hasEdit = !timeline_->cuts().empty();
    std::optional<int> clipSlot;
    // A clip the build dropped has no slot; the start then falls back to the trigger, and without
    // one no seek is made.
    if (pendingClip_) clipSlot = slotForClip(*pendingClip_);
    QString text;
    StatusLine::Kind kind = StatusLine::Kind::plain;
    if (clipSlot) {
        pendingClip_.reset();
        seekToSlot(*clipSlot);
        if (pendingCam_) {
            const Camera camera = *pendingCam_;
            pendingCam_.reset();
            app_.setMainCamera(camera);
        }
    } else {
        if (trigT_) {
            const StartPoint::Start start = StartPoint::fromTrigger(*trigT_, engine_->totalSec());
            engine_->seek(start.target);
            text = timeline_->trigLabel + StartPoint::sentence(start) + afterNote_;
        }
        if (hasEdit) {
            if (!text.isEmpty()) text += u' ';
            text += QStringLiteral("This recording has a saved edit: open Edit video to see or reset it.");
            kind = StatusLine::Kind::editNote;
        }
    }
    // The motion scan may have written its first clip's progress while the cameras got ready.
    chrome.status().showStart(text, kind);
    if (covered_) playUncovered_ = true;
    else engine_->play();
    whenPainted(made, HostClock::now(), [self = QPointer<RecordingScreen>(this)] {
        if (!self || !self->loadingView_) return;
        self->loadingView_->fadeOut();  // its dissolve reveals the chrome
        self->loadingView_ = nullptr;
    });
}

void RecordingScreen::whenPainted(PlaybackEngine* made, double since, std::function<void()> done) {
    // A newer open on its way owns the loading view.
    if (!engine_ || engine_.get() != made || opening_) return;
    if (!loadingView_ || !grid_) {
        done();
        return;
    }
    // The main camera is judged by its big view, the others by their tiles. The first one still
    // without a picture schedules another round in 0.05 s, about 50 rounds at most within
    // paintWait.
    for (Camera camera : grid_->order()) {
        const CamView* view = camera == grid_->mainCamera() ? grid_->bigViews[size_t(Cameras::raw(camera))]
                                                            : grid_->tileViews[size_t(Cameras::raw(camera))];
        // A camera without footage has no picture to wait for; markCameras sets that flag from the
        // tick, which already runs.
        if (view->noFootage() || view->playerLayer->readyForDisplay()) continue;
        // Leaving the loop reaches done(), so one slow camera cannot hold the loading view for
        // good.
        if (HostClock::now() - since > paintWait) break;
        Queue::after(0.05, this, [this, made, since, done = std::move(done)]() mutable {
            whenPainted(made, since, std::move(done));
        });
        return;
    }
    done();
}

std::optional<int> RecordingScreen::slotForClip(int clip) const {
    if (!engine_ || !shown_ || clip < 0 || clip >= int(shown_->clips.size())) return std::nullopt;
    // If the build dropped clip 1 of clips 0, 1 and 2, clip 2 is found in slot 1.
    return StartPoint::slotStartingAt(engine_->timeline(), shown_->clips[size_t(clip)].ts);
}

void RecordingScreen::seekToSlot(int slot) {
    // The slot is not range checked: callers pass an index of the current timeline, such as one
    // from slotForClip.
    if (engine_) engine_->seek(engine_->timeline().slots[size_t(slot)].startSec());
}
