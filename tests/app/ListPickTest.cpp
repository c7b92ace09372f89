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
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

TEST_F(PlaybackTest, PickingRowsOpensOrSeeksByTheClipsStart) {
    launchOnFootage();
    // The newest recording is picked and opened by itself.
    ASSERT_TRUE(waitPlaying(*app, late().id)) << app->status->text().toStdString();
    ASSERT_TRUE(waitUncovered(*app));
    const int lateRow = rowOf(*app, late().id);
    EXPECT_EQ(app->table->selectedRow(), lateRow);

    // A day header selects nothing; a disclosure keeps the row without opening it again.
    const int opens = app->loadToken;
    clickRow(*app, 0);
    EXPECT_TRUE(app->rows[0].header);
    EXPECT_EQ(app->table->selectedRow(), lateRow);
    app->toggleExpand(late().id);
    EXPECT_EQ(app->table->selectedRow(), lateRow);

    // Its first clip has no front camera and was left out of the build, so clip 2 plays in slot
    // 1: the seek goes by the clip's start.
    const std::vector<Slot>& slots = app->engine->timeline().slots;
    ASSERT_EQ(slots.size(), 3u);
    clickRow(*app, rowOf(*app, late().id, 2));
    const double start = slots[1].startSec();
    ASSERT_TRUE(spinUntil([&] { return app->shownClip == 1; })) << app->engine->currentTime();
    EXPECT_GE(app->engine->currentTime(), start - 0.05);
    EXPECT_LT(app->engine->currentTime(), start + 1);
    EXPECT_EQ(app->rowProgress->at(), 1);
    EXPECT_EQ(app->rowProgress->position(), "2 of 3");

    // A camera row of that clip also shows its camera big; one the clip lacks does not.
    app->toggleClip(clipKey(late().id, 2));
    clickRow(*app, rowOf(*app, late().id, 2, Camera::back));
    EXPECT_EQ(app->engine->mainCamera(), Camera::back);
    EXPECT_EQ(app->loadToken, opens);
    EXPECT_EQ(app->loadedID, late().id);

    // A clip row of another recording opens that one at the clip, with the camera of a camera row.
    app->toggleExpand(saved().id);
    app->toggleClip(clipKey(saved().id, 1));
    clickRow(*app, rowOf(*app, saved().id, 1, Camera::leftPillar));
    EXPECT_EQ(app->currentEventID, saved().id);
    ASSERT_TRUE(waitPlaying(*app, saved().id));
    const EventTimeline& opened = app->engine->timeline();
    EXPECT_GE(app->engine->currentTime(), opened.slots[1].startSec() - 0.05);
    EXPECT_LT(app->engine->currentTime(), opened.slots[1].startSec() + 1.5);
    EXPECT_EQ(app->engine->mainCamera(), Camera::leftPillar);
    EXPECT_FALSE(app->pendingClip);
    EXPECT_FALSE(app->pendingCam);
    EXPECT_EQ(app->table->selectedRow(), rowOf(*app, saved().id));  // its recording row, once shown

    // A recording row opens its recording from its own start point.
    clickRow(*app, rowOf(*app, following().id));
    ASSERT_TRUE(waitPlaying(*app, following().id));

    // A camera row of a clip the build leaves out opens its recording at the usual start, and
    // what it asked for is not kept for the next recording row.
    app->toggleClip(clipKey(late().id, 0));
    clickRow(*app, rowOf(*app, late().id, 0, Camera::back));
    ASSERT_TRUE(waitPlaying(*app, late().id));
    EXPECT_EQ(app->engine->mainCamera(), Camera::front);
    clickRow(*app, rowOf(*app, saved().id));
    ASSERT_TRUE(waitPlaying(*app, saved().id));
    EXPECT_EQ(app->engine->mainCamera(), Camera::front);
    EXPECT_FALSE(app->pendingClip || app->pendingCam);
}

TEST_F(PlaybackTest, AMountedDriveIsOfferedWhileARecordingPlays) {
    QTemporaryDir media;
    const QString plain = media.filePath("PLAIN"), car = media.filePath("CAR");
    QDir().mkpath(plain);
    QDir().mkpath(car + "/TeslaCam");
    launchOnFootage();
    const QString shown = late().id;
    ASSERT_TRUE(waitPlaying(*app, shown));

    app->driveMounted(plain);  // no footage on it: nothing
    EXPECT_FALSE(app->noteBar);
    app->driveMounted(car);
    ASSERT_TRUE(app->noteBar);
    const QList<QLabel*> labels = app->noteBar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "TeslaCam found on CAR.");
    EXPECT_EQ(Defaults::standard().string("nativeFolder", ""), root);  // nothing opened yet
    Btn* openIt = nullptr;
    for (Btn* b : app->noteBar->findChildren<Btn*>())
        if (b->title() == "Open it") openIt = b;
    ASSERT_TRUE(openIt);
    QTest::mouseClick(openIt, Qt::LeftButton);
    EXPECT_FALSE(app->noteBar);
    EXPECT_EQ(Defaults::standard().string("nativeFolder", ""), car + "/TeslaCam");
    // That folder holds nothing: the list empties, the recording on screen stays.
    ASSERT_TRUE(spinUntil([&] { return app->status->text() == "No clips found in that folder."; }));
    EXPECT_TRUE(app->rows.empty());
    EXPECT_EQ(app->loadedID, shown);
}

TEST_F(WindowTest, AMountedDriveOpensAtOnceWhileNothingIsShown) {
    QTemporaryDir media;
    QDir().mkpath(media.filePath("CAR/TeslaCam"));
    launch();
    app->driveMounted(media.filePath("CAR"));
    EXPECT_FALSE(app->noteBar);
    EXPECT_EQ(Defaults::standard().string("nativeFolder", ""), media.filePath("CAR/TeslaCam"));
    spinUntil([&] { return !app->status->text().isEmpty(); });
}
