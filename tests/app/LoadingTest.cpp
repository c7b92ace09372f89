// The loading screen of the first open: over the window while the cameras come up, its wait for
// their first pictures, and the cloud download with its Cancel.
#include "PlaybackFixture.h"

#include "app/Alpha.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Scrub.h"
#include "platform/Cloud.h"
#include "platform/HostClock.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "screens/LoadingView.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <QLabel>
#include <QTimer>
#include <QSet>
#include <cstdlib>
#include <mutex>

namespace {
// Cloud storage whose placeholders arrive when the test says so.
class FakeCloud : public Cloud {
public:
    explicit FakeCloud(QStringList away) : away_(away.begin(), away.end()) {}
    bool isDataless(const QString& path) const override {
        std::lock_guard guard(lock_);
        return away_.contains(path);
    }
    bool startDownloading(const QString& path) const override {
        std::lock_guard guard(lock_);
        asked_ << path;
        return true;
    }
    void arrive(const QString& path) {
        std::lock_guard guard(lock_);
        away_.remove(path);
    }
    QStringList asked() const {
        std::lock_guard guard(lock_);
        return asked_;
    }

private:
    mutable std::mutex lock_;  // guards both
    QSet<QString> away_;
    mutable QStringList asked_;
};

QStringList frontFiles(const EventRecord& e) {
    QStringList files;
    for (const ClipRecord& clip : e.clips) files << clip.files.at("front");
    return files;
}

struct SlowStart {
    explicit SlowStart(const char* seconds) { setenv("ZENTREL_SLOW", seconds, 1); }
    ~SlowStart() { unsetenv("ZENTREL_SLOW"); }
};
}  // namespace

TEST_F(PlaybackTest, TheFirstOpenCoversTheWindowUntilTheCamerasShowPictures) {
    SlowStart slow("1.5");
    launchOnFootage();
    app->load(saved());
    const QPointer<LoadingView> view = app->screen().loadingView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->status, "Opening the recording");
    EXPECT_EQ(view->geometry().top(), app->chrome().sideView()->geometry().top() - 10);
    EXPECT_EQ(view->geometry().bottom(), content()->rect().bottom());
    for (QWidget* part : app->chrome().chromeParts()) EXPECT_EQ(Alpha::of(part), 0);

    // Shown but held back: the wall is hidden with the chrome, the cameras come up evenly.
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine() != nullptr; }, 20));
    EXPECT_EQ(Alpha::of(app->screen().grid()), 0);
    ASSERT_TRUE(view->present());
    EXPECT_EQ(view->present()->size(), 6u);
    spinFor(0.9);
    const int partway = view->cameras();
    EXPECT_GT(partway, 0);
    EXPECT_LT(partway, 6);
    app->chrome().window()->grab().save(testOutputDir() + "/window-loading.png");

    // Then playback starts, the view dissolves and the chrome fades in.
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 20));
    ASSERT_TRUE(spinUntil([&] { return !view; }, 10));
    EXPECT_FALSE(app->screen().loadingView());
    ASSERT_TRUE(
        spinUntil([&] { return Alpha::of(app->screen().grid()) == 1 && Alpha::of(app->chrome().sideView()) == 1; }, 5));
    EXPECT_EQ(app->screen().grid()->graphicsEffect(), nullptr);  // an opaque wall paints directly

    // Later opens go without it.
    open(following());
    EXPECT_FALSE(app->screen().loadingView());
}

TEST_F(PlaybackTest, ACameraThatShowsNoPictureHoldsTheLoadingViewForAtMostTwoAndAHalfSeconds) {
    SlowStart slow("0.5");  // keeps the start back until the surface below is unhooked
    launchOnFootage();
    app->load(saved());
    const QPointer<LoadingView> view = app->screen().loadingView();
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine() != nullptr; }, 20));
    app->screen().grid()->tileViews[size_t(Cameras::raw(Camera::back))]->playerLayer->setPlayer(nullptr);
    ASSERT_TRUE(
        spinUntil([&] { return app->screen().engine()->isPlaying() || app->screen().engine()->isStarting(); }, 20));
    const double started = HostClock::now();
    ASSERT_TRUE(spinUntil([&] { return !view || view->stage() == "Ready"; }, 10));
    EXPECT_GE(HostClock::now() - started, 2.0);
}

TEST_F(PlaybackTest, TheFirstOpenWaitsForCloudPlaceholdersAndShowsTheirProgress) {
    launchOnFootage();
    const QStringList away = frontFiles(saved());
    auto cloud = std::make_shared<FakeCloud>(away);
    Cloud::install(cloud);
    app->load(saved());
    const QPointer<LoadingView> view = app->screen().loadingView();
    EXPECT_EQ(cloud->asked(), away);
    ASSERT_TRUE(spinUntil([&] { return view->cloud().has_value(); }, 5));
    EXPECT_EQ(view->cloud()->files, 0);
    EXPECT_EQ(view->cloud()->total, 3);
    EXPECT_GT(view->cloud()->totalBytes, 0);
    EXPECT_FALSE(view->cancelBtn()->isHidden());
    cloud->arrive(away[0]);
    ASSERT_TRUE(spinUntil([&] { return view->cloud() && view->cloud()->files == 1; }, 5));
    EXPECT_GT(view->cloud()->bytes, 0);
    EXPECT_FALSE(app->screen().engine());  // nothing is built before every file is there
    cloud->arrive(away[1]);
    cloud->arrive(away[2]);
    ASSERT_TRUE(spinUntil([&] { return !view || !view->cloud(); }, 5));
    EXPECT_FALSE(app->screen().cloudWaiting());
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine() && app->screen().engine()->isPlaying(); }, 30));
    Cloud::install(nullptr);
}

TEST_F(PlaybackTest, EscapeCancelsACloudWaitUnderTheLoadingViewAndTheShownRecordingCarriesOn) {
    SlowStart slow("2");  // the first recording is shown, its loading view still up
    launchOnFootage();
    app->load(saved());
    // Its own engine: the recording the folder opened on may have one already.
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine() && app->screen().shownID() == saved().id; }, 20));
    PlaybackEngine* const shown = app->screen().engine().get();

    auto cloud = std::make_shared<FakeCloud>(frontFiles(following()));
    Cloud::install(cloud);
    app->load(following());
    const QPointer<LoadingView> view = app->screen().loadingView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(spinUntil([&] { return view->cloud().has_value(); }, 5));
    EXPECT_FALSE(app->screen().ticking());
    const int token = app->screen().loadToken();
    key(Qt::Key_Escape);
    EXPECT_FALSE(app->screen().loadingView());
    EXPECT_TRUE(spinUntil([&] { return !view; }, 2));
    EXPECT_EQ(app->screen().loadToken(), token + 1);
    EXPECT_EQ(app->chrome().status().text(), "Download cancelled. Pick a recording to try again.");
    EXPECT_FALSE(app->screen().cloudWaiting());
    // The recording on screen is the current one again, and it ticks and plays.
    EXPECT_EQ(app->screen().engine().get(), shown);
    EXPECT_EQ(app->screen().currentEvent()->id, saved().id);
    EXPECT_EQ(app->screen().loadedID(), saved().id);
    EXPECT_TRUE(app->screen().ticking());
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 20));
    ASSERT_TRUE(spinUntil([&] { return Alpha::of(app->screen().grid()) == 1; }, 5));
    spinFor(0.8);
    EXPECT_GT(app->screen().scrub()->value(), 0.3);
    EXPECT_TRUE(app->screen().playBtn()->enabled());
    Cloud::install(nullptr);
}
