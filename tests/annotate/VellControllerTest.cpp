// The workspace's feeds of the wall: the recording's turns and track found after it opens,
// the chevrons' turn and the path's feed at the playhead, the editor height, hold and resume.
#include "OverlayRecording.h"

#include "annotate/VellController.h"
#include "annotate/VellRender.h"
#include "core/EventLoader.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/EditorSpace.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
constexpr double kWait = 30;

class Workspace : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
        engine = readyEngine(overlayRecording());
        ASSERT_TRUE(engine);
        window = hostWindow({1200, 700});
        VellController& vell = VellController::shared();
        grid = new CamGrid(engine->players(), window.get());
        grid->setGeometry(0, 0, 1200, 700);
        grid->show();
        spinFor(0.05);  // its layout tells the workspace about it
        vell.setApp({[this] { return id; }, [this] { return engine; }});
    }
    void TearDown() override {
        VellController::shared().setApp({});
        unsetenv("ZENTREL_SUPPORT");
    }
    // Ticks as the main window does until `done`.
    bool tickUntil(const std::function<bool()>& done) {
        return spinUntil([&] {
            VellController::shared().tick();
            return done();
        }, kWait);
    }
    void seek(double t) {
        bool arrived = false;
        engine->seek(t, [&] { arrived = true; });
        ASSERT_TRUE(spinUntil([&] { return arrived; }, kWait));
    }

    QTemporaryDir support;
    std::optional<QString> id = QString("2024-05-01_12-00-00/ab12cd34ef56");
    std::shared_ptr<PlaybackEngine> engine;
    std::unique_ptr<QWidget> window;
    CamGrid* grid = nullptr;
};
}  // namespace

TEST_F(Workspace, FindsTheTurnsAndFeedsTheWall) {
    VellController& vell = VellController::shared();
    vell.resume();  // whatever an earlier test left open
    vell.tick();
    EXPECT_EQ(vell.key(), "2024-05-01-12-00-00-ab12cd34ef56");
    ASSERT_TRUE(grid->chevrons->turn);
    ASSERT_TRUE(grid->fsdPath->feed);
    EXPECT_EQ(EditorSpace::height(), 938);  // measured from the 494 x 320 front camera
    EXPECT_TRUE(vell.turns().empty());      // the search waits a little after an open

    ASSERT_TRUE(tickUntil([&] { return vell.turns().size() == 2; }));
    const std::vector<Turn>& turns = vell.turns();
    EXPECT_EQ(turns[0].dir, -1);
    EXPECT_EQ(turns[1].dir, 1);
    const EventTimeline& timeline = engine->timeline();
    EXPECT_NEAR(turns[1].from, timeline.slots[1].startSec() - EventLoader::skip().seconds(), 0.03);
    EXPECT_GT(vell.drive().size(), 150u);

    seek(turns[1].from + 0.5);
    const auto now = grid->chevrons->turn();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->turn, turns[1]);
    EXPECT_NEAR(now->time, engine->currentTime(), 1e-9);
    EXPECT_FALSE(now->playing);
    const PathView::Feed feed = grid->fsdPath->feed();
    EXPECT_EQ(feed.clip, timeline.slots[1].urls.at(Camera::front));
    EXPECT_NEAR(feed.into, feed.time - timeline.slots[1].startSec() + 0.05, 1e-9);
    ASSERT_TRUE(feed.data);
    EXPECT_EQ(feed.data->size(), vell.drive().size());

    seek(0);
    const PathView::Feed start = grid->fsdPath->feed();
    EXPECT_NEAR(start.into, 0.05, 1e-9);  // at a clip's very start, 0.05 s into its file
    EXPECT_EQ(start.clip, timeline.slots[0].urls.at(Camera::front));
}

TEST_F(Workspace, AHeldSearchStopsAndResumeOpensTheRecordingAgain) {
    VellController& vell = VellController::shared();
    id = QString("another/recording");
    vell.tick();
    EXPECT_EQ(vell.key(), "another-recording");
    vell.hold();  // another recording starts loading before the search began
    spinFor(VellController::searchDelay + 1);
    EXPECT_TRUE(vell.turns().empty());
    vell.resume();
    EXPECT_EQ(vell.key(), "");
    ASSERT_TRUE(tickUntil([&] { return vell.turns().size() == 2; }));
    EXPECT_EQ(vell.key(), "another-recording");
    // Without a recording id or an engine the tick does nothing.
    id.reset();
    vell.resume();
    vell.tick();
    EXPECT_EQ(vell.key(), "another-recording");
}

TEST(VellController, DocumentKeysKeepLettersAndDigits) {
    EXPECT_EQ(VellController::clean("2024-05-01_10:00 ab"), "2024-05-01-10-00-ab");
    const QString long_ = QString(130, 'x') + "end";
    EXPECT_EQ(VellController::clean(long_), QString(117, 'x') + "end");
}
