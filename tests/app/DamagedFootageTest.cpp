// Recordings of a drive with damaged clips, opened and driven in the window.
#include "ListFixture.h"

#include "FootageTree.h"
#include "edit/TimelineView.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <QLabel>
#include <QTemporaryDir>

namespace {
// Two minutes of RecentClips, each file changed by `tweak` before it is written.
QString writeRecent(const QString& root, decltype(FootageTree::Recording::tweak) tweak = {}) {
    ClipPlan clip;
    clip.width = 160;
    clip.height = 104;
    clip.seconds = 3;
    FootageTree::Recording recent;
    recent.kind = FootageTree::Kind::Recent;
    recent.start = QDateTime(QDate(2024, 5, 1), QTime(14, 0));
    recent.clips = 2;
    recent.clip = clip;
    if (tweak) recent.tweak = std::move(tweak);
    return FootageTree::write(root, {recent}).error;
}

// The second front file was cut short while being copied.
QString writeCutFront(const QString& root) {
    return writeRecent(root, [](int c, const QString& camera, ClipPlan& plan) {
        if (c == 1 && camera == "front") plan.truncateAt = 4000;
        return true;
    });
}
}  // namespace

class DamagedFootage : public WindowTest {
protected:
    // Launches on the folder at `root`, which holds one recording, and plays it.
    void playTheOnlyRecording(const QString& root) {
        launch();
        app->folders().openFolder(root);
        ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 1; }, 20));
        const EventRecord recording = app->panel().allEvents().front();
        app->load(recording);
        ASSERT_TRUE(waitPlaying(*app, recording.id)) << app->chrome().status().text().toStdString();
    }
};

// The self-driving band reads the clips with a readable front camera; a front file that cannot
// be opened is not waited for, so the band's reading line ends.
TEST_F(DamagedFootage, TheSelfDrivingBandIsDoneWhenAFrontFileCannotBeRead) {
    QTemporaryDir dir;
    ASSERT_EQ(writeCutFront(dir.path()), QString());
    ASSERT_NO_FATAL_FAILURE(playTheOnlyRecording(dir.path()));
    ASSERT_EQ(app->screen().engine()->timeline().slots.size(), 2u);

    ASSERT_TRUE(spinUntil([&] { return app->screen().timeline()->fsdDone(); }, 30));
    EXPECT_FALSE(app->screen().timeline()->fsdReading());
}

// A drive pulled while its recording plays: every camera loses its files, and the status line
// says the footage is gone instead of leaving black tiles under a running clock.
TEST_F(DamagedFootage, FootagePulledWhilePlayingIsSaidOnTheStatusLine) {
    QTemporaryDir dir;
    ASSERT_EQ(writeRecent(dir.path()), QString());
    ASSERT_NO_FATAL_FAILURE(playTheOnlyRecording(dir.path()));

    for (const Slot& slot : app->screen().engine()->timeline().slots)
        for (const auto& [camera, url] : slot.urls) ASSERT_TRUE(QFile::remove(url));
    // Each camera finds its files gone when it next opens one; the note names them until all are.
    ASSERT_TRUE(spinUntil([&] { return app->chrome().status().text().contains("can no longer be read"); }, 30))
        << app->chrome().status().text().toStdString();
    EXPECT_TRUE(spinUntil([&] {
        return app->chrome().status().text() ==
               "The footage of every camera can no longer be read: its drive or files are gone.";
    }, 30)) << app->chrome().status().text().toStdString();
}
