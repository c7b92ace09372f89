// Recordings of a drive with damaged clips, opened and driven in the window.
#include "ListFixture.h"

#include "FootageTree.h"
#include "edit/TimelineView.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <QLabel>
#include <QTemporaryDir>

namespace {
// Two minutes of RecentClips whose second front file was cut short while being copied.
QString writeCutFront(const QString& root) {
    ClipPlan clip;
    clip.width = 160;
    clip.height = 104;
    clip.seconds = 3;
    FootageTree::Recording recent;
    recent.kind = FootageTree::Kind::Recent;
    recent.start = QDateTime(QDate(2024, 5, 1), QTime(14, 0));
    recent.clips = 2;
    recent.clip = clip;
    recent.tweak = [](int c, const QString& camera, ClipPlan& plan) {
        if (c == 1 && camera == "front") plan.truncateAt = 4000;
        return true;
    };
    const FootageResult written = FootageTree::write(root, {recent});
    return written.error;
}
}  // namespace

class DamagedFootage : public WindowTest {};

// The self-driving band reads the clips with a readable front camera; a front file that cannot
// be opened is not waited for, so the band's reading line ends.
TEST_F(DamagedFootage, TheSelfDrivingBandIsDoneWhenAFrontFileCannotBeRead) {
    QTemporaryDir dir;
    ASSERT_EQ(writeCutFront(dir.path()), QString());
    launch();
    app->folders().openFolder(dir.path());
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 1; }, 20));
    const EventRecord recording = app->panel().allEvents().front();
    app->load(recording);
    ASSERT_TRUE(waitPlaying(*app, recording.id)) << app->chrome().status()->text().toStdString();
    ASSERT_EQ(app->screen().engine()->timeline().slots.size(), 2u);

    ASSERT_TRUE(spinUntil([&] { return app->screen().timeline()->fsdDone(); }, 30));
    EXPECT_FALSE(app->screen().timeline()->fsdReading());
}
