// The turn search of the recording on screen over generated footage with two signalled turns
// under FSD: what it finds and when, the wall's chevrons and path fed from it at the playhead,
// and a search stopped, restarted or outlived by its recording.
#include "core/EventLoader.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"
#include "player/TurnSearch.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/OverlayRecording.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
constexpr double kWait = 30;

class TurnSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
        engine = readyEngine(overlayRecording());
        ASSERT_TRUE(engine);
        window = hostWindow({1200, 700});
        grid = new CamGrid(engine->players(), window.get());
        grid->setGeometry(window->rect());
        grid->show();
    }
    void TearDown() override {
        if (engine) engine->pause();
        unsetenv("ZENTREL_SUPPORT");
    }
    void seek(double t) {
        bool arrived = false;
        engine->seek(t, [&] { arrived = true; });
        ASSERT_TRUE(spinUntil([&] { return arrived; }, kWait));
    }

    QTemporaryDir support;
    std::shared_ptr<PlaybackEngine> engine;
    std::unique_ptr<QWidget> window;
    CamGrid* grid = nullptr;
};
}  // namespace

TEST_F(TurnSearchTest, FindsTheTurnsAfterItsDelayAndFeedsTheWall) {
    TurnSearch search;
    int found = 0;
    search.onFound = [&] { ++found; };
    search.feed(*grid, engine);
    search.start(*engine);
    spinFor(TurnSearch::delay / 2);  // a negative check: the search waits its delay
    EXPECT_EQ(found, 0);
    ASSERT_TRUE(spinUntil([&] { return search.turns().size() == 2; }, kWait));
    EXPECT_EQ(found, 2);  // once for each clip read
    const std::vector<Turn> turns = search.turns();
    EXPECT_EQ(turns[0].dir, -1);
    EXPECT_EQ(turns[1].dir, 1);
    const EventTimeline& timeline = engine->timeline();
    EXPECT_NEAR(turns[1].from, timeline.slots[1].startSec() - EventLoader::skip().seconds(), 0.03);
    EXPECT_GT(search.drive().size(), 150u);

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
    EXPECT_EQ(feed.data->size(), search.drive().size());

    seek(0);
    const PathView::Feed start = grid->fsdPath->feed();
    EXPECT_NEAR(start.into, 0.05, 1e-9);  // at a clip's very start, 0.05 s into its file
    EXPECT_EQ(start.clip, timeline.slots[0].urls.at(Camera::front));
}

TEST_F(TurnSearchTest, AStoppedSearchFindsNothingAndAStartForgetsTheLastFinds) {
    TurnSearch search;
    search.start(*engine);
    search.stop();  // another recording starts loading before the search began
    spinFor(TurnSearch::delay + 0.2);  // a negative check: past its delay, it has not begun
    EXPECT_TRUE(search.turns().empty());
    search.start(*engine);  // the same recording shown again
    ASSERT_TRUE(spinUntil([&] { return search.turns().size() == 2; }, kWait));
    search.start(*engine);
    EXPECT_TRUE(search.turns().empty());
    EXPECT_TRUE(search.drive().empty());
    ASSERT_TRUE(spinUntil([&] { return search.turns().size() == 2; }, kWait));

    // The feeds outlive the search and the engine, answering nothing.
    {
        TurnSearch gone;
        gone.feed(*grid, engine);
        gone.start(*engine);
    }
    EXPECT_FALSE(grid->chevrons->turn());
    EXPECT_FALSE(grid->fsdPath->feed().data);
    spinFor(TurnSearch::delay + 0.2);  // a negative check: the search that was to begin never does
}
