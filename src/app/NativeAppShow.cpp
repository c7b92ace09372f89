// Showing a built recording: a new engine and wall, the timeline and trigger, the start of
// playback and the reveal of the chrome.
#include "app/NativeApp.h"

#include "app/Alpha.h"
#include "app/StartPoint.h"
#include "browser/RecordingList.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Scrub.h"
#include "platform/Env.h"
#include "platform/HostClock.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/FourTile.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "platform/Desktop.h"
#include "screens/LoadingView.h"

#include <QLabel>
#include <QTimer>
#include <cmath>

// Replaces the engine and wall, then resets everything on screen that depended on the old
// recording before loading the new one's edit and trigger. Playback does not begin here:
// whenReady() leads to startPlayback(). It needs the main thread, and currentEvent must already be
// the recording being shown.
void NativeApp::show(EventTimeline built, const AssetMap& assets) {
    // The old wall goes before the engine whose players it was built from is replaced.
    delete grid.data();
    engine = PlaybackEngine::make(std::move(built), assets);
    // Stays false until startPlayback() reports no error, since openFailed() uses it to decide
    // whether the play button comes back.
    playable_ = false;
    // Serves only as an identity in the callbacks below: it is compared with the current engine
    // and not dereferenced, so a callback of a replaced engine does nothing.
    PlaybackEngine* const made = engine.get();
    const EventTimeline& tl = engine->timeline();
    const QPointer<NativeApp> self(this);

    auto* wall = new CamGrid(engine->players(), holder);
    wall->setGeometry(QRect(QPoint(), holder->size()));
    if (loadingView) Alpha::set(wall, 0);  // it fades in with the rest of the chrome
    wall->show();
    grid = wall;
    startMotion(tl);
    barStack->show();
    editBtn->show();
    exportBtn->show();

    wall->onPick = [self](Camera camera) {
        if (self) self->startHold(camera);
    };
    wall->onRelease = [self] {
        if (self) self->endHold();
    };
    wall->onBig = [self](Camera camera) {
        if (!self || !self->grid) return;
        // Picking a big camera leaves the four-camera view first, in both the flag and the wall,
        // so the two agree.
        self->fourUp = false;
        self->grid->setQuad(false);
        self->setMainCamera(camera);
    };
    wall->prevBtn->onClick = [self] {
        if (self) self->jumpClip(-1);
    };
    wall->nextBtn->onClick = [self] {
        if (self) self->jumpClip(1);
    };

    // load() dropped the telemetry of the previous recording, so the front files of this one are
    // requested anew.
    ensureSpans();

    engine->onMainChange = [self, made](Camera camera) {
        if (self && self->engine.get() == made && self->grid) self->grid->setMainCamera(camera);
    };
    engine->onEnded = [self, made] {
        if (self && self->engine.get() == made) self->playBtn->setTitle(QStringLiteral("Play"));
    };

    scrub->setMaxValue(tl.totalSec());
    scrub->setValue(0);

    // The edit and the timeline's marks are emptied before loadEdit(), because the cuts read just
    // after it must belong to this recording alone.
    edit.reset();
    std::vector<double> bounds;
    // Starts at 1 because only the joins between clips are bounds: four slots give three, a single
    // slot gives none.
    for (size_t i = 1; i < tl.slots.size(); ++i) bounds.push_back(tl.slots[i].startSec());
    timeline->setBounds(std::move(bounds));
    timeline->setTotal(tl.totalSec());
    timeline->setEditState(EditState{});
    timeline->setSel(std::nullopt);
    timeline->setFsd({});
    timeline->setFsdDone(false);
    timeline->setFsdReading(std::nullopt);
    // refreshBand() compares its count with this, so -1 makes even a first count of 0 register as
    // a change and reach the timeline.
    fsdHave = -1;
    for (Btn* b : {undoBtn, redoBtn, resetBtn}) b->hide();
    loadEdit();
    if (!timeline->cuts().empty()) {
        Queue::main([self] {
            if (!self) return;
            self->fitToEdit();
            self->updateKeptBar();
        });
    }

    // The trigger on the new timeline, its info line and its marks.
    trigT.reset();
    tlInfo->setText(QString());
    if (currentEvent && currentEvent->trigger) {
        trigT = StartPoint::onTimeline(tl, currentEvent->trigger->ts);
        tlInfo->setText(StartPoint::infoText(*currentEvent, RecordingList::reasonLabel(*currentEvent), trigT));
    }
    timeline->trigTag = currentEvent && currentEvent->kind == QLatin1String("Sentry") ? QStringLiteral("Sentry")
                                                                                        : QStringLiteral("Saved");
    // Derived from the info line, so that text has to be set first.
    timeline->trigLabel = StartPoint::triggerLabel(tlInfo->text());
    momentBtn->setVisible(!edit.editMode && trigT);
    timeline->setTrig(trigT);
    jumpBtn->setVisible(bool(trigT));
    updateTlRow();
    scrub->setFlag(trigT);
    scrub->flagText = tlInfo->text();
    scrub->snapTo.clear();
    scrub->update();

    status->setText(QStringLiteral("Getting the cameras ready..."));
    const double slow = slowStart();

    // A set, so a camera found in many slots counts once. The total is what the loading view's
    // ready count is measured against.
    std::set<Camera> present;
    for (const Slot& slot : tl.slots)
        for (const auto& [camera, url] : slot.urls) present.insert(camera);
    if (loadingView) loadingView->setPresent(std::vector<Camera>(present.begin(), present.end()));
    // A recording that lists no files at all shows every camera instead of an empty wall.
    wall->setVisibleCameras(present.empty() ? std::set<Camera>(Cameras::allCases.begin(), Cameras::allCases.end())
                                            : present);
    wall->setQuad(fourUp && !edit.editMode);
    wall->setFourOffered(!edit.editMode);
    wall->fourTile->onClick = [self] {
        if (self) self->setFour(!self->fourUp);
    };
    if (loadingView) {
        // The weak pointer keeps the loading view from holding a replaced engine alive; once that
        // engine is gone the count is 0.
        const double since = HostClock::now();
        // The cameras showing pictures; under ZENTREL_SLOW they come up evenly over its seconds.
        loadingView->cameras = [weak = std::weak_ptr<PlaybackEngine>(engine), present, since, slow] {
            const auto e = weak.lock();
            if (!e) return 0;
            int ready = 0;
            for (Camera camera : present) ready += e->isReady(Cameras::raw(camera)) ? 1 : 0;
            // With 4 cameras and 8 slow seconds, at most 1 counts as ready after 2 seconds and 2
            // after 4, however many really are.
            if (slow > 0) ready = std::min(ready, int((HostClock::now() - since) * double(present.size()) / slow));
            return ready;
        };
    }

    // The window may be destroyed during either wait, so it is checked before the delay and again
    // after it. startPlayback() then checks that the engine is still the current one.
    engine->whenReady([self, made, slow](std::optional<QString> error) {
        if (!self) return;
        Queue::after(slow, self, [self, made, error] {
            if (self) self->startPlayback(made, error);
        });
    });
    startTick();
}

double NativeApp::slowStart() {
    bool ok = false;
    const double seconds = Env::get("ZENTREL_SLOW").value_or(QString()).toDouble(&ok);
    return ok && std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// Requests telemetry for slots that have both a front file and its length. refreshBand() counts by
// the same two conditions; if they differed, it could wait for a file that was not requested.
void NativeApp::ensureSpans() {
    if (!engine) return;
    for (const Slot& slot : engine->timeline().slots) {
        const auto url = slot.urls.find(Camera::front);
        const auto length = slot.rawDuration.find(Camera::front);
        if (url != slot.urls.end() && length != slot.rawDuration.end()) tele.ensureFSD(url->second, length->second.seconds());
    }
}

// Stops and replaces a running timer, so there is one tick at a time. The interval is rounded to
// whole milliseconds: 1/15 s is 66.67 ms and becomes 67.
void NativeApp::startTick() {
    if (uiTimer) {
        uiTimer->stop();
        uiTimer->deleteLater();
    }
    uiTimer = new QTimer(this);
    connect(uiTimer, &QTimer::timeout, this, &NativeApp::refresh);
    uiTimer->start(int(std::lround(tickInterval * 1000)));
}

// Picks the starting position in order: the pending clip if the build kept it, else a point
// derived from the trigger, else wherever the engine stands. On an error it takes the loading view
// away and reveals the chrome at once.
void NativeApp::startPlayback(PlaybackEngine* made, std::optional<QString> error) {
    if (!engine || engine.get() != made) return;
    status->setText(error.value_or(QString()));
    playBtn->setEnabled(!error);
    playable_ = !error;
    if (error) {
        if (loadingView) loadingView->fadeOut();
        loadingView = nullptr;
        revealChrome();
        return;
    }
    const bool hasEdit = !timeline->cuts().empty();
    std::optional<int> clipSlot;
    // A clip the build left out has no slot, so the open falls through to the trigger start.
    if (pendingClip) clipSlot = slotForClip(*pendingClip);
    if (clipSlot) {
        pendingClip.reset();
        engine->seek(engine->timeline().slots[size_t(*clipSlot)].startSec());
        if (pendingCam) {
            const Camera camera = *pendingCam;
            pendingCam.reset();
            setMainCamera(camera);
        }
    } else {
        if (trigT) {
            const StartPoint::Start start = StartPoint::fromTrigger(*trigT, engine->totalSec());
            engine->seek(start.target);
            status->setText(timeline->trigLabel + StartPoint::sentence(start) + afterNote);
        }
        if (hasEdit) {
            QString text = status->text();
            if (!text.isEmpty()) text += u' ';
            status->setText(text + QStringLiteral("This recording has a saved edit: open Edit video to see or reset it."));
        }
    }
    engine->play();
    whenPainted(made, HostClock::now(), [self = QPointer<NativeApp>(this)] {
        if (!self || !self->loadingView) return;
        self->loadingView->fadeOut();  // its dissolve reveals the chrome
        self->loadingView = nullptr;
    });
}

// Checks again every 50 ms until each camera on the wall has a picture or has no footage, or until
// paintWait seconds have passed since the given time. If the engine is replaced meanwhile, the
// callback is dropped without being run.
void NativeApp::whenPainted(PlaybackEngine* made, double since, std::function<void()> done) {
    if (!engine || engine.get() != made) return;
    if (!loadingView || !grid) {
        done();
        return;
    }
    for (Camera camera : grid->order()) {
        // The main camera is judged by its big view and the others by their tiles.
        const CamView* view = camera == grid->mainCamera() ? grid->bigViews[size_t(Cameras::raw(camera))]
                                                           : grid->tileViews[size_t(Cameras::raw(camera))];
        if (view->noFootage() || view->playerLayer->readyForDisplay()) continue;
        if (HostClock::now() - since > paintWait) break;
        Queue::after(0.05, this, [this, made, since, done = std::move(done)]() mutable {
            whenPainted(made, since, std::move(done));
        });
        return;
    }
    done();
}

// Collects only the parts below full opacity, so calling it again once everything is visible
// changes nothing. With reduced motion they appear without a fade.
void NativeApp::revealChrome() {
    std::vector<QWidget*> parts;
    for (QWidget* part : chromeParts())
        if (Alpha::of(part) < 1) parts.push_back(part);
    if (Desktop::reduceMotion()) {
        for (QWidget* part : parts) Alpha::set(part, 1);
        return;
    }
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    Alpha::reveal(parts, arrive, easeInOut);
}

std::vector<QWidget*> NativeApp::chromeParts() const {
    std::vector<QWidget*> parts{sideView, headRView, barStack, tlBox, status};
    if (grid) parts.push_back(grid);
    return parts;
}

// Clip numbers and slot numbers can differ, so the match goes by start time. If the build left out
// clip 1 of 0, 1 and 2, clip 2 is found in slot 1.
std::optional<int> NativeApp::slotForClip(int clip) const {
    if (!engine || !currentEvent || clip < 0 || clip >= int(currentEvent->clips.size())) return std::nullopt;
    return StartPoint::slotStartingAt(engine->timeline(), currentEvent->clips[size_t(clip)].ts);
}

void NativeApp::updateTlRow() {
    tlInfo->setVisible(!tlInfo->text().isEmpty());
    tlTop = 46;
    relayout();
}
