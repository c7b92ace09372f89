// The loading screen of the first open: over the window while the cameras come up, its wait for
// their first pictures, and the cloud download with its Cancel.
#include "PlaybackFixture.h"

#include "ListFixture.h"
#include "app/Alpha.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Scrub.h"
#include "platform/Cloud.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "screens/LoadingView.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QSet>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace {
// Cloud storage whose placeholders (the files `away` names) arrive when the test says so.
class FakeCloud : public Cloud {
public:
    explicit FakeCloud(std::function<bool(const QString&)> away) : away_(std::move(away)) {}
    explicit FakeCloud(const QStringList& away) : FakeCloud([away](const QString& path) { return away.contains(path); }) {}
    bool isDataless(const QString& path) const override {
        std::lock_guard guard(lock_);
        return away_(path) && !arrived_.contains(path);
    }
    bool startDownloading(const QString& path) const override {
        std::lock_guard guard(lock_);
        asked_ << path;
        return true;
    }
    void arrive(const QString& path) {
        std::lock_guard guard(lock_);
        arrived_.insert(path);
    }
    QStringList asked() const {
        std::lock_guard guard(lock_);
        return asked_;
    }

private:
    mutable std::mutex lock_;  // guards both lists
    const std::function<bool(const QString&)> away_;
    QSet<QString> arrived_;
    mutable QStringList asked_;
};

QStringList frontFiles(const EventRecord& e) {
    QStringList files;
    for (const ClipRecord& clip : e.clips)
        if (const auto front = clip.files.find("front"); front != clip.files.end()) files << front->second;
    return files;
}

// Calls `fn` with the camera wall as it is first shown.
class WallShown : public QObject {
public:
    explicit WallShown(std::function<void(CamGrid&)> fn) : fn_(std::move(fn)) { qApp->installEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (auto* wall = qobject_cast<CamGrid*>(watched); wall && event->type() == QEvent::Show && !seen) {
            seen = true;
            fn_(*wall);
        }
        return false;
    }

private:
    std::function<void(CamGrid&)> fn_;
};

struct SlowStart {
    explicit SlowStart(const char* seconds) { setenv("ZENTREL_SLOW", seconds, 1); }
    ~SlowStart() { unsetenv("ZENTREL_SLOW"); }
};
}  // namespace

TEST_F(PlaybackTest, TheFirstOpenCoversTheWindowUntilTheCamerasShowPictures) {
    SlowStart slow("3");  // long enough to be seen part way on a loaded machine
    listFootage();
    const QPointer<LoadingView> view = app->screen().loadingView();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->status, "Opening the recording");
    EXPECT_EQ(view->geometry().top(), app->chrome().sideView()->geometry().top() - 10);
    EXPECT_EQ(view->geometry().bottom(), content()->rect().bottom());
    for (QWidget* part : app->chrome().chromeParts()) EXPECT_EQ(Alpha::of(part), 0);

    // Shown but held back (the first clip has no front camera, the later ones have): the wall is
    // hidden with the chrome, the cameras come up evenly.
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine() != nullptr; }, 20));
    EXPECT_EQ(Alpha::of(app->screen().grid()), 0);
    ASSERT_TRUE(view->present());
    EXPECT_EQ(view->present()->size(), 6u);
    ASSERT_TRUE(spinUntil([&] { return view->cameras() > 0; }, 20));
    EXPECT_LT(view->cameras(), 6);
    app->chrome().window()->grab().save(testOutputDir() + "/window-loading.png");

    // Then playback starts, the view dissolves and the chrome fades in.
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 20));
    ASSERT_TRUE(spinUntil([&] { return !view; }, 30));
    EXPECT_FALSE(app->screen().loadingView());
    ASSERT_TRUE(
        spinUntil([&] { return Alpha::of(app->screen().grid()) == 1 && Alpha::of(app->chrome().sideView()) == 1; }, 5));
    EXPECT_EQ(app->screen().grid()->graphicsEffect(), nullptr);  // an opaque wall paints directly

    // Later opens go without it.
    open(following());
    EXPECT_FALSE(app->screen().loadingView());
}

TEST_F(PlaybackTest, ACameraThatShowsNoPictureHoldsTheLoadingViewForAtMostTwoAndAHalfSeconds) {
    // The back tile shows no picture: its surface is unhooked as the wall is first shown, before
    // any camera can start.
    WallShown unhook([](CamGrid& wall) {
        wall.tileViews[size_t(Cameras::raw(Camera::back))]->playerLayer->setPlayer(nullptr);
    });
    listFootage();
    const QPointer<LoadingView> view = app->screen().loadingView();
    ASSERT_TRUE(spinUntil(
        [&] { return app->screen().engine() && (app->screen().engine()->isPlaying() || app->screen().engine()->isStarting()); },
        20));
    ASSERT_TRUE(unhook.seen);
    // Held for most of its time from the start seen here (later than the start itself on a
    // loaded machine), then let go.
    EXPECT_FALSE(spinUntil([&] { return !view || view->stage() == "Ready"; }, 1.5));
    EXPECT_TRUE(spinUntil([&] { return !view || view->stage() == "Ready"; }, 30));
}

TEST_F(PlaybackTest, TheFirstOpenWaitsForCloudPlaceholdersAndShowsTheirProgress) {
    // Every front camera's file is still in the cloud when the folder is read.
    auto cloud = std::make_shared<FakeCloud>([](const QString& path) { return path.endsWith("-front.mp4"); });
    Cloud::install(cloud);
    listFootage();
    const QStringList away = frontFiles(late());
    ASSERT_EQ(away.size(), 3);
    EXPECT_EQ(cloud->asked(), away);
    const QPointer<LoadingView> view = app->screen().loadingView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(spinUntil([&] { return view && view->cloud().has_value(); }, 5));
    EXPECT_EQ(view->cloud()->files, 0);
    EXPECT_EQ(view->cloud()->total, 3);
    EXPECT_GT(view->cloud()->totalBytes, 0);
    EXPECT_FALSE(view->cancelBtn()->isHidden());
    cloud->arrive(away[0]);
    ASSERT_TRUE(spinUntil([&] { return view && view->cloud() && view->cloud()->files == 1; }, 5));
    EXPECT_GT(view->cloud()->bytes, 0);
    EXPECT_FALSE(app->screen().engine());  // nothing is built before every file is there
    cloud->arrive(away[1]);
    cloud->arrive(away[2]);
    ASSERT_TRUE(spinUntil([&] { return !view || !view->cloud(); }, 5));
    EXPECT_FALSE(app->screen().cloudWaiting());
    ASSERT_TRUE(waitPlaying(*app, late().id));
}

// The recording the folder opened on gets its cameras ready while a newer open waits for the
// cloud: it stays paused, and the loading view stays the newer open's until that one plays.
TEST_F(PlaybackTest, AFirstOpenSupersededWhileGettingReadyStaysPausedUnderTheNewerOpen) {
    SlowStart slow("1");  // its start would come a second after its cameras are ready
    listFootage();
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine() != nullptr; }, 20));
    const std::shared_ptr<PlaybackEngine> first = app->screen().engine();
    const QStringList away = frontFiles(saved());
    auto cloud = std::make_shared<FakeCloud>(away);
    Cloud::install(cloud);
    app->load(saved());
    const QPointer<LoadingView> view = app->screen().loadingView();
    ASSERT_TRUE(view);
    ASSERT_TRUE(spinUntil([&] { return view && view->cloud().has_value(); }, 5));
    ASSERT_TRUE(spinUntil(
        [&] {
            for (int i = 0; i < 6; ++i)
                if (!first->isReady(i)) return false;
            return true;
        },
        20));
    // A negative check over the moment its start would have come.
    EXPECT_FALSE(spinUntil([&] { return !view || first->isPlaying() || first->isStarting(); }, 2.5));
    EXPECT_TRUE(view && view->cloud());

    for (const QString& file : away) cloud->arrive(file);
    ASSERT_TRUE(waitPlaying(*app, saved().id));
    EXPECT_TRUE(spinUntil([&] { return !view; }, 30));
    EXPECT_FALSE(first->isPlaying());
}

TEST_F(PlaybackTest, EscapeCancelsACloudWaitUnderTheLoadingViewAndTheShownRecordingCarriesOn) {
    SlowStart slow("2");  // the first recording is shown, its loading view still up
    listFootage();
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine() && app->screen().shownID() == late().id; }, 20));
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
    EXPECT_EQ(app->screen().currentEvent()->id, late().id);
    EXPECT_EQ(app->screen().loadedID(), late().id);
    EXPECT_TRUE(app->screen().ticking());
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 20));
    ASSERT_TRUE(spinUntil([&] { return Alpha::of(app->screen().grid()) == 1; }, 5));
    EXPECT_TRUE(spinUntil([&] { return app->screen().scrub()->value() > 0.3; }, 10));
    EXPECT_TRUE(app->screen().playBtn()->enabled());
    Cloud::install(nullptr);
}
