// Opening one recording: its clips, the cloud wait, and the build off the main thread.
#include "app/RecordingScreen.h"

#include "app/NativeApp.h"
#include "app/OpenClips.h"
#include "core/Core.h"
#include "core/PitchStore.h"
#include "kit/Btn.h"
#include "platform/Cloud.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "screens/LoadingView.h"

#include <QFileInfo>
#include <QTimer>
#include <utility>

namespace {
qint64 sizeOf(const QStringList& files) {
    qint64 total = 0;
    for (const QString& file : files) total += std::max<qint64>(QFileInfo(file).size(), 0);
    return total;
}
}  // namespace

void RecordingScreen::load(const EventRecord& event, std::optional<int> clip, std::optional<Camera> camera) {
    if (engine_) engine_->pause();
    playUncovered_ = false;  // the recording that was waiting for the window is left
    stopTick();  // no tick of the old recording before the timer is gone
    // A cloud wait of an open this one supersedes ends now, so Escape cannot cancel this one.
    if (cloudTimer_) cloudTimer_->deleteLater();
    cloudTimer_ = nullptr;
    // Background reading for the recording being replaced is abandoned.
    tele_.drop();
    PitchStore::shared().drop();
    turnSearch_.stop();

    opening_ = event;
    pendingClip_ = clip;
    pendingCam_ = camera;
    const int token = ++loadToken_;
    const QPointer<RecordingScreen> self(this);
    const bool cloud = app_.folders().cloudFolder();
    WindowChrome& chrome = app_.chrome();

    // The first open of the run covers the window until the cameras show pictures.
    if (!engine_ && !loadingView_) {
        auto* view = new LoadingView(chrome.contentView());
        // The welcome stays on top and fades out onto an opaque screen, whatever the glass.
        QWidget* welcome = app_.sheets().welcomeView();
        view->setSolid(welcome != nullptr);
        view->onDissolve = [self] {
            if (self) self->app_.chrome().revealChrome();
        };
        view->detail = [self] { return self ? self->loadingDetail() : std::nullopt; };
        loadingView_ = view;
        chrome.setCover(view);
        view->show();
        if (welcome) view->stackUnder(welcome);
        else view->raise();
        chrome.hideChrome();
    }
    if (loadingView_) {
        loadingView_->setCloud(std::nullopt);  // a superseded open's download
        loadingView_->onCancel = nullptr;
        loadingView_->status =
            cloud ? QStringLiteral("Downloading from iCloud") : QStringLiteral("Opening the recording");
        loadingView_->note = cloud ? QStringLiteral(
                                         "Footage kept in iCloud downloads as it is needed, so the first "
                                         "open can take a while.")
                                   : QStringLiteral("A big drive takes a little longer the first time.");
    }

    chrome.status().show(cloud ? QStringLiteral("Downloading from iCloud...") : QStringLiteral("Opening..."), StatusLine::Kind::opening);
    playBtn_->setEnabled(false);
    if (grid_)
        grid_->bufText->setText(cloud ? QStringLiteral("Downloading from iCloud...") : QStringLiteral("Loading..."));

    OpenClips::List list = OpenClips::gather(event, app_.panel().allEvents());
    afterNote_ = OpenClips::afterNote(list.carried);

    const QStringList placeholders = OpenClips::placeholders(list.clips);
    if (placeholders.isEmpty()) {
        startBuild(std::move(list.clips), token);
        return;
    }
    const qint64 total = sizeOf(placeholders);
    for (const QString& file : placeholders) Cloud::current()->startDownloading(file);
    if (loadingView_) {
        loadingView_->onCancel = [self, token] {
            if (self) self->cancelDownload(token);
        };
    }
    cloudTimer_ = new QTimer(this);
    connect(cloudTimer_, &QTimer::timeout, this, [this, token, placeholders, total, clips = std::move(list.clips)] {
        cloudPoll(token, placeholders, total, clips);
    });
    cloudTimer_->start(600);
}

void RecordingScreen::cloudPoll(int token, const QStringList& placeholders, qint64 totalBytes,
                                const std::vector<EventLoader::Clip>& clips) {
    auto* timer = qobject_cast<QTimer*>(sender());
    if (token != loadToken_) {
        if (timer) timer->deleteLater();
        return;
    }
    QStringList remaining;
    for (const QString& file : placeholders)
        if (Core::isDataless(file)) remaining << file;
    if (loadingView_) {
        const qint64 done = totalBytes - sizeOf(remaining);
        loadingView_->setCloud(LoadingView::Cloud{int(placeholders.size() - remaining.size()), int(placeholders.size()),
                                                  done < 1 ? 0 : done, totalBytes});
    }
    if (!remaining.isEmpty()) return;
    if (timer) {
        timer->stop();  // one build per open, even if the loop falls behind
        timer->deleteLater();
    }
    if (cloudTimer_ == timer) cloudTimer_ = nullptr;  // the wait is over now, not when the timer is deleted
    if (loadingView_) {
        loadingView_->setCloud(std::nullopt);
        loadingView_->onCancel = nullptr;
    }
    startBuild(clips, token);
}

void RecordingScreen::cancelDownload(int token) {
    if (token != loadToken_) return;
    if (cloudTimer_) cloudTimer_->deleteLater();
    cloudTimer_ = nullptr;
    ++loadToken_;
    if (loadingView_) loadingView_->removeFromSuperview();
    loadingView_ = nullptr;
    openFailed();
    app_.chrome().status().show(QStringLiteral("Download cancelled. Pick a recording to try again."));
}

bool RecordingScreen::cloudWaiting() const { return loadingView_ && cloudTimer_ && cloudTimer_->isActive(); }

void RecordingScreen::startBuild(std::vector<EventLoader::Clip> clips, int token) {
    Queue::global(Queue::Quality::userInitiated,
                  [self = QPointer<RecordingScreen>(this), clips = std::move(clips), token] {
                      auto result = EventLoader::build(clips);
                      Queue::main([self, token, result = std::move(result)]() mutable {
                          if (self) self->built(std::move(result), token);
                      });
                  });
}

void RecordingScreen::built(std::optional<std::pair<EventTimeline, AssetMap>> result, int token) {
    if (token != loadToken_) return;
    if (!result) {
        if (loadingView_) loadingView_->fadeOut();
        loadingView_ = nullptr;
        openFailed();  // first: a start it lets go writes the status line, and this error stands
        showError(QStringLiteral("These clips could not be opened."));
        return;
    }
    app_.show(std::move(result->first), result->second);
}

void RecordingScreen::openFailed() {
    app_.chrome().revealChrome();
    // The recording still on screen is the current one again: its record (so its edit is saved
    // under its own id), its play button and its tick. With none, the one asked for stays the
    // current one, not shown.
    if (!engine_) return;
    opening_.reset();
    app_.panel().followClip(engine_->timeline().slotIndex(engine_->currentTime()));
    playBtn_->setEnabled(playable_);
    // What the open abandoned for it starts again: its driver-assist spans, its turn search and
    // its annotations.
    ensureSpans();
    turnSearch_.start(*engine_);
    app_.workspace().show();
    startTick();
    if (const auto held = std::exchange(heldReady_, std::nullopt)) startPlayback(engine_.get(), *held);
}

std::optional<QString> RecordingScreen::loadingDetail() const {
    const int found = Core::shared().scanProgress().found;
    if (found < 1) return std::nullopt;
    const bool cloud = app_.folders().cloudFolder();
    if (engine_ && app_.chrome().status().kind() != StatusLine::Kind::opening && !cloud) return std::nullopt;
    return (cloud ? QStringLiteral("Downloading from iCloud") : QStringLiteral("Reading the folder")) +
           QStringLiteral("  \u00B7  %1 clips found").arg(found);
}
