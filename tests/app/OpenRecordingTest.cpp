// Opening recordings in the window: where playback starts, what the status line says, the
// carried footage, clip rows, superseded, failed and cancelled opens, damaged clips.
#include "PlaybackFixture.h"

#include "FootageTree.h"
#include "ListFixture.h"
#include "annotate/VellController.h"
#include "app/Alpha.h"
#include "app/StartPoint.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/LineLabel.h"
#include "kit/Scrub.h"
#include "kit/TimeText.h"
#include "platform/HostClock.h"
#include "platform/TimeOfDay.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "screens/LoadingView.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/StreamCapture.h"

#include <QLabel>
#include <QTemporaryDir>

TEST_F(PlaybackTest, ASavedEventPlaysFromItsStartWhenTheTriggerIsEarlyWithTheFootageThatCarriesOn) {
    launchOnFootage();
    open(saved());
    // Its 3 clips and the 2 recent ones after it, each 4 s less the 0.05 s skip.
    EXPECT_EQ(app->screen().engine()->timeline().slots.size(), 5u);
    EXPECT_NEAR(app->screen().engine()->totalSec(), 5 * 3.95, 0.01);
    ASSERT_TRUE(app->screen().trigT());
    EXPECT_NEAR(*app->screen().trigT(), 3.95 + 1, 0.01);
    EXPECT_EQ(app->chrome().status().text().toStdString(),
              (app->screen().timeline()->trigLabel +
               ". Starting 8 seconds before it. Then 2 more clips of footage that carries on "
               "from it.")
                  .toStdString());
    EXPECT_TRUE(app->chrome().tlInfo()->text().startsWith("Saved: "));
    EXPECT_TRUE(app->chrome().tlInfo()->text().endsWith(" · University Ave, Palo Alto · " +
                                                        TimeText::clock(*app->screen().trigT())));
    EXPECT_EQ(app->screen().timeline()->trigLabel, app->chrome().tlInfo()->text().section(" · ", 0, -2));
    EXPECT_EQ(app->screen().timeline()->bounds().size(), 4u);
    EXPECT_EQ(app->screen().scrub()->flag(), app->screen().trigT());
    EXPECT_TRUE(app->screen().jumpBtn()->isVisibleTo(app->screen().jumpBtn()->parentWidget()));
    EXPECT_TRUE(app->screen().momentBtn()->isVisibleTo(app->chrome().barStack()));

    // Playing moves the playhead, never ahead of the clock, and the scrub bar and the readout
    // with it.
    const double t0 = app->screen().engine()->currentTime(), since = HostClock::now();
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->currentTime() - t0 >= 1.0; }, 20));
    EXPECT_LE(app->screen().engine()->currentTime() - t0, HostClock::now() - since + 0.1);
    EXPECT_TRUE(spinUntil([&] { return app->screen().scrub()->value() > t0 + 1.0; }, 10));
    EXPECT_TRUE(app->screen().timeLabel()->text().contains(TimeText::clock(app->screen().engine()->totalSec())));
    EXPECT_EQ(app->screen().playBtn()->title(), "Pause");
    // A loaded machine may have played on into the second clip by now.
    EXPECT_LE(app->panel().shownClip(), 1);
    // The clip line names the clip shown and its start in the one time-of-day text.
    const QString line = app->screen().grid()->clipInfo->text();
    const int clip = line.section(' ', 1, 1).toInt();
    ASSERT_TRUE(clip == 1 || clip == 2) << line.toStdString();
    const QDateTime start = app->screen().engine()->timeline().slots[size_t(clip - 1)].wallStart;
    EXPECT_EQ(line, QStringLiteral("Clip %1 of 5  ·  ").arg(clip) + TimeOfDay::text(start.toLocalTime().time()));
    app->chrome().window()->grab().save(testOutputDir() + "/window-playing.png");
}

TEST_F(PlaybackTest, ATriggerNearTheEndStartsNearTheEndAndAClipRowStartsAtItsClip) {
    launchOnFootage();
    open(late());
    // The clip without a front camera is left out: 3 slots, the trigger 3 s into the last.
    ASSERT_EQ(app->screen().engine()->timeline().slots.size(), 3u);
    ASSERT_TRUE(app->screen().trigT());
    EXPECT_NEAR(*app->screen().trigT(), 2 * 3.95 + 3, 0.01);
    EXPECT_TRUE(
        app->chrome().status().text().endsWith(". The footage ends right after it, so this starts near the end."))
        << app->chrome().status().text().toStdString();
    EXPECT_LT(startedAt, 1.5);

    // The third clip of the record is the second slot: the row seeks by the clip's start.
    const double slot1 = app->screen().engine()->timeline().slots[1].startSec();
    open(late(), 2, Camera::back);
    EXPECT_GE(startedAt, slot1 - 0.05);
    EXPECT_LT(startedAt, slot1 + 1);
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::back);
    EXPECT_EQ(app->chrome().status().text(), "");
    EXPECT_FALSE(app->screen().pendingClip());
    EXPECT_FALSE(app->screen().pendingCam());

    // A dropped clip names no slot: the trigger rule applies and the request stays.
    open(late(), 0);
    EXPECT_TRUE(app->chrome().status().text().endsWith("starts near the end."))
        << app->chrome().status().text().toStdString();
    EXPECT_EQ(app->screen().pendingClip(), 0);
}

TEST_F(PlaybackTest, ARecordingWithoutATriggerStartsAtItsBeginningWithoutTriggerControls) {
    launchOnFootage();
    open(following());
    EXPECT_FALSE(app->screen().trigT());
    EXPECT_EQ(app->chrome().status().text(), "");
    EXPECT_EQ(app->chrome().tlInfo()->text(), "");
    EXPECT_FALSE(app->screen().scrub()->flag());
    EXPECT_FALSE(app->screen().momentBtn()->isVisibleTo(app->chrome().barStack()));
    EXPECT_LT(startedAt, 0.5);
    // Every camera has a file somewhere, so the wall shows all six.
    EXPECT_EQ(app->screen().grid()->visibleCameras().size(), 6u);
}

TEST_F(PlaybackTest, TheEnginesDiagnosticsGoToStandardError) {
    launchOnFootage();
    open(following());
    const QString said = captured(stderr, [&] { app->screen().engine()->log("hard resync front err=400 ms"); });
    EXPECT_EQ(said, "[engine] hard resync front err=400 ms\n");
}

TEST_F(PlaybackTest, OnlyTheLatestOfTwoQuickOpensIsShown) {
    launchOnFootage();
    app->load(saved());
    open(following());
    spinFor(0.3);  // a negative check: the superseded open does not come back meanwhile
    EXPECT_EQ(app->screen().loadedID(), following().id);
    EXPECT_EQ(app->screen().currentEvent()->id, following().id);
    EXPECT_EQ(app->screen().engine()->timeline().slots.size(), 2u);
}

TEST_F(PlaybackTest, AFailedOpenGivesTheWindowBackToTheRecordingOnScreen) {
    launchOnFootage();
    open(saved());
    PlaybackEngine* const shown = app->screen().engine().get();
    app->screen().engine()->pause();

    EventRecord broken = following();
    broken.id = "000000000000";
    for (ClipRecord& clip : broken.clips) clip.files.erase("front");
    app->load(broken);
    ASSERT_TRUE(spinUntil([&] { return app->chrome().status().text() == "These clips could not be opened."; }, 60));

    EXPECT_EQ(app->screen().engine().get(), shown);
    EXPECT_EQ(app->screen().loadedID(), saved().id);
    EXPECT_EQ(app->screen().currentEvent()->id, saved().id);
    EXPECT_TRUE(app->screen().playBtn()->enabled());
    // It still ticks and answers keys.
    const double pausedAt = app->screen().scrub()->value();
    key(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 10));
    ASSERT_TRUE(spinUntil([&] { return app->screen().playBtn()->title() == "Pause"; }, 5));
    EXPECT_TRUE(spinUntil([&] { return app->screen().scrub()->value() > pausedAt + 0.2; }, 10));
}

TEST_F(PlaybackTest, AfterAFailedOpenTheWorkspaceFollowsTheRecordingStillOnScreen) {
    launchOnFootage();
    app->load(saved());
    // Another open begins before the workspace's search of this one has read anything.
    ASSERT_TRUE(spinUntil([&] { return app->workspace().controller().key() == VellHistory::clean(saved().id); }, 30));
    ASSERT_TRUE(app->screen().turnSearch().drive().empty());
    EventRecord broken = following();
    broken.id = "000000000000";
    for (ClipRecord& clip : broken.clips) clip.files.erase("front");
    app->load(broken);
    ASSERT_TRUE(spinUntil([&] { return app->chrome().status().text() == "These clips could not be opened."; }, 60));
    EXPECT_TRUE(spinUntil([&] { return !app->screen().turnSearch().drive().empty(); }, 20));
}

TEST_F(PlaybackTest, AFirstOpenOfDamagedClipsEndsTheLoadingViewAndTheNextOpenPlays) {
    // The newest recording, the one the window opens by itself, has its clips cut short, as a
    // half-copied drive leaves them; an older one is whole.
    QTemporaryDir dir;
    ClipPlan clip;
    clip.width = 160;
    clip.height = 104;
    clip.seconds = 2;
    FootageTree::Recording whole;
    whole.kind = FootageTree::Kind::Saved;
    whole.start = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    whole.clip = clip;
    FootageTree::Recording damaged = whole;
    damaged.start = QDateTime(QDate(2024, 5, 1), QTime(11, 0));
    damaged.clip.truncateAt = 700;
    const FootageResult written = FootageTree::write(dir.path(), {whole, damaged});
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    launch();
    app->folders().openFolder(dir.path());
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 2; }, 20));
    // Its build may have failed already: the loading view fades out on its own by then.
    ASSERT_TRUE(spinUntil([&] { return app->chrome().status().text() == "These clips could not be opened."; }, 60));
    EXPECT_FALSE(app->screen().loadingView());
    EXPECT_FALSE(app->screen().engine());
    EXPECT_FALSE(app->screen().loadedID());
    EXPECT_FALSE(app->screen().playBtn()->enabled());
    ASSERT_TRUE(waitUncovered(*app));  // its fade goes by ticks, slow on a loaded machine
    ASSERT_TRUE(spinUntil(
        [&] { return Alpha::of(app->chrome().sideView()) == 1 && Alpha::of(app->chrome().status().view()) == 1; }, 5));

    // A good recording opened next covers the window again and plays.
    const auto& listed = app->panel().allEvents();
    const EventRecord good = listed[0].id == app->screen().currentEventID() ? listed[1] : listed[0];
    app->load(good);
    EXPECT_TRUE(app->screen().loadingView());
    ASSERT_TRUE(waitPlaying(*app, good.id));
    EXPECT_TRUE(app->screen().playBtn()->enabled());
}
