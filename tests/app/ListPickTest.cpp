// Picking rows of the list in the window: a recording row opens it, a clip or camera row of the
// recording shown only moves within it (to the clip's start, found by time), a clip row of
// another recording opens that one at the clip; and what a drive mounted meanwhile does.
#include "ListFixture.h"
#include "PlaybackFixture.h"

#include "browser/ClipProgress.h"
#include "browser/ClipTable.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

TEST_F(PlaybackTest, PickingRowsOpensOrSeeksByTheClipsStart) {
    launchOnFootage();
    // The newest recording is picked and opened by itself.
    ASSERT_TRUE(waitPlaying(*app, late().id)) << app->chrome().status().text().toStdString();
    ASSERT_TRUE(waitUncovered(*app));
    const int lateRow = rowOf(*app, late().id);
    EXPECT_EQ(app->panel().table()->selectedRow(), lateRow);
    // Its row counts and measures the clips that play, as the player shows them.
    ASSERT_TRUE(spinUntil([&] { return app->panel().rows()[size_t(lateRow)].detail.endsWith("of footage"); }, 20));
    EXPECT_EQ(app->panel().rows()[size_t(lateRow)].detail, "Saved \u00B7 3 clips \u00B7 0:12 of footage");
    EXPECT_TRUE(spinUntil([&] { return app->screen().grid()->clipInfo->text().contains(" of 3 "); }))
        << app->screen().grid()->clipInfo->text().toStdString();

    // A day header selects nothing; a disclosure keeps the row without opening it again.
    const int opens = app->screen().loadToken();
    clickRow(*app, 0);
    EXPECT_TRUE(app->panel().rows()[0].header);
    EXPECT_EQ(app->panel().table()->selectedRow(), lateRow);
    app->panel().toggleExpand(late().id);
    EXPECT_EQ(app->panel().table()->selectedRow(), lateRow);

    // Its first clip has no front camera and was left out of the build, so clip 2 plays in slot
    // 1: the seek goes by the clip's start.
    const std::vector<Slot>& slots = app->screen().engine()->timeline().slots;
    ASSERT_EQ(slots.size(), 3u);
    clickRow(*app, rowOf(*app, late().id, 2));
    const double start = slots[1].startSec();
    ASSERT_TRUE(spinUntil([&] { return app->panel().shownClip() == 1; })) << app->screen().engine()->currentTime();
    EXPECT_GE(app->screen().engine()->currentTime(), start - 0.05);
    EXPECT_LT(app->screen().engine()->currentTime(), start + 1);
    EXPECT_EQ(app->panel().rowProgress()->at(), 1);
    EXPECT_EQ(app->panel().rowProgress()->position(), "2 of 3");

    // A camera row of that clip also shows its camera big; one the clip lacks does not.
    app->panel().toggleClip(clipKey(late().id, 2));
    clickRow(*app, rowOf(*app, late().id, 2, Camera::back));
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::back);
    EXPECT_EQ(app->screen().loadToken(), opens);
    EXPECT_EQ(app->screen().loadedID(), late().id);

    // A clip row of another recording opens that one at the clip, with the camera of a camera row.
    app->panel().toggleExpand(saved().id);
    app->panel().toggleClip(clipKey(saved().id, 1));
    clickRow(*app, rowOf(*app, saved().id, 1, Camera::leftPillar));
    EXPECT_EQ(app->screen().currentEventID(), saved().id);
    ASSERT_TRUE(waitPlaying(*app, saved().id));
    const EventTimeline& opened = app->screen().engine()->timeline();
    EXPECT_GE(app->screen().engine()->currentTime(), opened.slots[1].startSec() - 0.05);
    EXPECT_LT(app->screen().engine()->currentTime(), opened.slots[1].startSec() + 1.5);
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::leftPillar);
    EXPECT_FALSE(app->screen().pendingClip());
    EXPECT_FALSE(app->screen().pendingCam());
    EXPECT_EQ(app->panel().table()->selectedRow(), rowOf(*app, saved().id));  // its recording row, once shown

    // A recording row opens its recording from its own start point.
    clickRow(*app, rowOf(*app, following().id));
    ASSERT_TRUE(waitPlaying(*app, following().id));

    // A camera row of a clip the build leaves out opens its recording at the usual start, and
    // what it asked for is not kept for the next recording row.
    app->panel().toggleClip(clipKey(late().id, 0));
    clickRow(*app, rowOf(*app, late().id, 0, Camera::back));
    ASSERT_TRUE(waitPlaying(*app, late().id));
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::front);
    clickRow(*app, rowOf(*app, saved().id));
    ASSERT_TRUE(waitPlaying(*app, saved().id));
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::front);
    EXPECT_FALSE(app->screen().pendingClip() || app->screen().pendingCam());
}

TEST_F(PlaybackTest, AMountedDriveIsOfferedWhileARecordingPlays) {
    QTemporaryDir media;
    const QString plain = media.filePath("PLAIN"), car = media.filePath("CAR");
    QDir().mkpath(plain);
    QDir().mkpath(car + "/TeslaCam");
    launchOnFootage();
    const QString shown = late().id;
    ASSERT_TRUE(waitPlaying(*app, shown));

    app->folders().driveMounted(plain);  // no footage on it: nothing
    EXPECT_FALSE(app->folders().noteBar());
    app->folders().driveMounted(car);
    ASSERT_TRUE(app->folders().noteBar());
    const QList<QLabel*> labels = app->folders().noteBar()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "TeslaCam found on CAR.");
    EXPECT_EQ(Defaults::standard().string("nativeFolder", ""), root);  // nothing opened yet
    Btn* openIt = nullptr;
    for (Btn* b : app->folders().noteBar()->findChildren<Btn*>())
        if (b->title() == "Open it") openIt = b;
    ASSERT_TRUE(openIt);
    QTest::mouseClick(openIt, Qt::LeftButton);
    EXPECT_FALSE(app->folders().noteBar());
    EXPECT_EQ(Defaults::standard().string("nativeFolder", ""), car + "/TeslaCam");
    // That folder holds nothing: the list empties, the recording on screen stays.
    ASSERT_TRUE(spinUntil([&] { return app->chrome().status().text() == "No clips found in that folder."; }));
    EXPECT_TRUE(app->panel().rows().empty());
    EXPECT_EQ(app->screen().loadedID(), shown);
}

TEST_F(WindowTest, AMountedDriveOpensAtOnceWhileNothingIsShown) {
    QTemporaryDir media;
    QDir().mkpath(media.filePath("CAR/TeslaCam"));
    launch();
    app->folders().driveMounted(media.filePath("CAR"));
    EXPECT_FALSE(app->folders().noteBar());
    EXPECT_EQ(Defaults::standard().string("nativeFolder", ""), media.filePath("CAR/TeslaCam"));
    spinUntil([&] { return !app->chrome().status().text().isEmpty(); });
}
