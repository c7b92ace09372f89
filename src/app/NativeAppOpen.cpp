// Opening one recording: its clips, the cloud wait, and the build off the main thread.
#include "app/NativeApp.h"

#include "app/Alpha.h"
#include "app/OpenClips.h"
#include "core/Core.h"
#include "kit/Btn.h"
#include "platform/Cloud.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "screens/LoadingView.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>

namespace {
// Adds up the sizes Qt reports for the files. A missing file counts as 0 and a negative size is
// raised to 0, so one bad entry cannot pull the sum down.
qint64 sizeOf(const QStringList& files) {
    qint64 total = 0;
    for (const QString& file : files) total += std::max<qint64>(QFileInfo(file).size(), 0);
    return total;
}
}  // namespace

// Clears what belongs to the old open, takes a new token, then either builds at once or polls
// until the placeholders are local. The old engine and wall stay in place, paused, until show()
// replaces them, which lets openFailed() return to them.
void NativeApp::load(const EventRecord& event) {
    if (engine) engine->pause();
    if (uiTimer) {
        uiTimer->stop();  // no tick of the old recording before the timer is gone
        uiTimer->deleteLater();
    }
    uiTimer = nullptr;
    // A cloud wait of an open this one supersedes ends now, so Escape cannot cancel this one.
    if (cloudTimer) cloudTimer->deleteLater();
    cloudTimer = nullptr;
    tele.drop();

    currentEvent = event;
    // With no loaded id, a clip picked in the list during the open cannot seek in the old engine:
    // selectionDidChange() looks up a slot only when loadedID matches the row.
    loadedID.reset();
    shownClip = 0;
    // Each open owns one token, and the poll, the cancel and the finished build compare theirs
    // with loadToken. If one open holds 4 and the next takes 5, whatever the first still delivers
    // is dropped.
    const int token = ++loadToken;
    const QPointer<NativeApp> self(this);

    // The first open of the run covers the window until the cameras show pictures.
    if (!engine && !loadingView) {
        auto* view = new LoadingView(window->contentView());
        view->setSolid(false);  // no welcome intro can be on screen yet
        // The chrome is made transparent below and comes back through this callback, or through
        // openFailed() or startPlayback() when the open ends in an error.
        view->onDissolve = [self] {
            if (self) self->revealChrome();
        };
        view->detail = [self] { return self ? self->loadingDetail() : std::nullopt; };
        loadingView = view;
        relayout();
        view->show();
        view->raise();
        for (QWidget* part : chromeParts()) Alpha::set(part, 0);
    }
    if (loadingView) {
        loadingView->setCloud(std::nullopt);  // a superseded open's download
        // The old callback carries the superseded token. A new one is set further down only if
        // this open has files to download.
        loadingView->onCancel = nullptr;
        loadingView->status = cloudFolder ? QStringLiteral("Downloading from iCloud") : QStringLiteral("Opening the recording");
        loadingView->note = cloudFolder ? QStringLiteral("Footage kept in iCloud downloads as it is needed, so the first "
                                                         "open can take a while.")
                                        : QStringLiteral("A big drive takes a little longer the first time.");
    }

    // loadingDetail() tests whether this text starts with "Opening", so the wording is more than
    // display.
    status->setText(cloudFolder ? QStringLiteral("Downloading from iCloud...") : QStringLiteral("Opening..."));
    playBtn->setEnabled(false);
    if (grid) grid->bufText->setText(cloudFolder ? QStringLiteral("Downloading from iCloud...") : QStringLiteral("Loading..."));

    OpenClips::List list = OpenClips::gather(event, allEvents);
    afterNote = OpenClips::afterNote(list.carried);

    const QStringList placeholders = OpenClips::placeholders(list.clips);
    // With nothing to download there is no timer and no cancel callback. The clips can be moved
    // out because this branch returns.
    if (placeholders.isEmpty()) {
        startBuild(std::move(list.clips), token);
        return;
    }
    // Measured once, before the downloads are requested, so every poll subtracts from the same
    // total.
    const qint64 total = sizeOf(placeholders);
    for (const QString& file : placeholders) Cloud::current()->startDownloading(file);
    if (loadingView) {
        loadingView->onCancel = [self, token] {
            if (self) self->cancelDownload(token);
        };
    }
    cloudTimer = new QTimer(this);
    connect(cloudTimer, &QTimer::timeout, this,
            [this, token, placeholders, total, clips = std::move(list.clips)] { cloudPoll(token, placeholders, total, clips); });
    cloudTimer->start(600);
}

// Runs every 600 ms and recounts the placeholders from scratch, so it keeps no progress between
// ticks. When none is left it ends the wait and hands the clips to startBuild().
void NativeApp::cloudPoll(int token, const QStringList& placeholders, qint64 totalBytes,
                          const std::vector<EventLoader::Clip>& clips) {
    // The timer that fired is asked for here because cloudTimer may already belong to a newer
    // open, whose wait must not be ended by an old tick.
    auto* timer = qobject_cast<QTimer*>(sender());
    if (token != loadToken) {
        if (timer) timer->deleteLater();
        return;
    }
    QStringList remaining;
    for (const QString& file : placeholders)
        if (Core::isDataless(file)) remaining << file;
    if (loadingView) {
        // With 5 files of 300 bytes in all and 2 of them, 120 bytes, still remote, this reports 3
        // of 5 files and 180 of 300 bytes. A negative difference is shown as 0.
        const qint64 done = totalBytes - sizeOf(remaining);
        loadingView->setCloud(LoadingView::Cloud{int(placeholders.size() - remaining.size()), int(placeholders.size()),
                                                 done < 1 ? 0 : done, totalBytes});
    }
    if (!remaining.isEmpty()) return;
    if (timer) {
        timer->stop();  // one build per open, even if the loop falls behind
        timer->deleteLater();
    }
    if (cloudTimer == timer) cloudTimer = nullptr;  // the wait is over now, not when the timer is deleted
    if (loadingView) {
        loadingView->setCloud(std::nullopt);
        loadingView->onCancel = nullptr;
    }
    startBuild(clips, token);
}

void NativeApp::cancelDownload(int token) {
    if (token != loadToken) return;
    if (cloudTimer) cloudTimer->deleteLater();
    cloudTimer = nullptr;
    // Makes a poll tick that is already due see a stale token and stop.
    ++loadToken;
    if (loadingView) loadingView->removeFromSuperview();
    loadingView = nullptr;
    openFailed();
    status->setText(QStringLiteral("Download cancelled. Pick a recording to try again."));
}

// Builds on a background queue and returns to the main one with the result. The worker only
// carries the guarded pointer along; the window's members are touched on the main queue, after the
// pointer and token are checked.
void NativeApp::startBuild(std::vector<EventLoader::Clip> clips, int token) {
    Queue::global(Queue::Quality::userInitiated, [self = QPointer<NativeApp>(this), clips = std::move(clips), token] {
        auto built = EventLoader::build(clips);
        Queue::main([self, token, built = std::move(built)]() mutable {
            if (!self || token != self->loadToken) return;
            if (!built) {
                self->status->setText(QStringLiteral("These clips could not be opened."));
                if (self->loadingView) self->loadingView->fadeOut();
                self->loadingView = nullptr;
                self->openFailed();
                return;
            }
            // This comes first because it creates the engine whose slots are counted below. The
            // list is rebuilt last, so its cells get the new loaded id, count and clip.
            self->show(std::move(built->first), built->second);
            self->loadedID = self->currentEventID;
            self->loadedCount = int(self->engine->timeline().slots.size());
            self->shownClip = 0;
            self->shownEvent_ = self->currentEvent;
            self->rebuildList(self->currentEventID);
        });
    });
}

void NativeApp::openFailed() {
    revealChrome();
    // The recording still on screen is the current one again: its record (so its edit is saved
    // under its own id), its play button and its tick.
    if (!engine) return;
    currentEvent = shownEvent_;
    loadedID = shownEvent_ ? std::optional<QString>(shownEvent_->id) : std::nullopt;
    currentEventID = loadedID;
    // load() set this to 0, so the clip is found again from the old engine's position.
    shownClip = engine->timeline().slotIndex(engine->currentTime());
    playBtn->setEnabled(playable_);
    // load() dropped the telemetry and stopped the tick, so both are started again for the old
    // recording.
    ensureSpans();
    startTick();
}

std::optional<QString> NativeApp::loadingDetail() const {
    const int found = Core::shared().scanProgress().found;
    if (found < 1) return std::nullopt;
    if (engine && !status->text().startsWith(QLatin1String("Opening")) && !cloudFolder) return std::nullopt;
    return (cloudFolder ? QStringLiteral("Downloading from iCloud") : QStringLiteral("Reading the folder")) +
           QStringLiteral("  \u00B7  %1 clips found").arg(found);
}
