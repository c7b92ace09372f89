// The workspace controller over a generated recording on a camera wall, ticked as the main
// window ticks it: the recording's turns and track feeding the wall, its document opened and
// saved, the canvas over the wall, frame grabs for zoom insets, seeks,
// replays, the scrub bar, and what an export burns in.
#include "WorkspaceFixture.h"

#include "annotate/VellController.h"
#include "annotate/VellFile.h"
#include "annotate/VellJson.h"
#include "annotate/VellRender.h"
#include "kit/CutBox.h"
#include "kit/Scrub.h"
#include "platform/CheckedFile.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/PlaybackEngine.h"
#include "render/Burn.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/TestRecording.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>


TEST_F(Workspace, TheTurnsFoundReachTheScrubBarAndTheNextTurnKey) {
    VellController& vell = *made;
    reopen();
    EXPECT_EQ(vell.key(), kKey);
    EXPECT_EQ(grid->editorHeight(), 938);  // measured from the 494 x 320 front camera
    ASSERT_TRUE(tickUntil([&] { return host.turns().size() == 2; }));
    const std::vector<Turn>& turns = host.turns();
    // The scrub bar shows the turns as bands.
    ASSERT_EQ(scrub->bands().size(), 2u);
    EXPECT_EQ(scrub->bands()[1], std::pair(turns[1].from, turns[1].to));

    // The next turn more than 1.5 s ahead (the first one began before the recording), and
    // round to the first after the last, which the seek keeps at the recording's start.
    ASSERT_LT(turns[0].from, 0);
    vell.nextTurn();
    ASSERT_TRUE(spinUntil([&] { return std::abs(engine->currentTime() - turns[1].from - 0.02) < 0.01; }, kWait));
    vell.nextTurn();
    ASSERT_TRUE(spinUntil([&] { return engine->currentTime() == 0; }, kWait));
}

TEST_F(Workspace, TheEditorHeightIsMeasuredFromTheFileOfTheClipUnderThePlayhead) {
    // The back camera only in the second clip, at 1280 x 960 (1086 units high).
    static const TestRecording shapes({.slots = 2, .seconds = 1, .width = 494, .height = 320,
                                       .missing = {{0, Camera::back}},
                                       .vary = [](int, Camera camera, ClipPlan& clip) {
                                           if (camera == Camera::back) clip.width = 1280, clip.height = 960;
                                       }});
    engine->pause();
    engine = readyEngine(shapes);
    ASSERT_TRUE(engine);
    delete grid;
    makeGrid({0, 0, 1200, 700});
    grid->setMainCamera(Camera::back);
    spinPosted();
    VellController& vell = *made;
    reopen();
    EXPECT_EQ(vell.editorHeight(), 938);  // no back file under the playhead: nothing measured yet
    seek(shapes.timeline.slots[1].startSec() + 0.2);
    vell.tick();
    EXPECT_EQ(vell.editorHeight(), 1086);
    EXPECT_EQ(grid->chevrons->editorHeight(), 1086);
    grid->setMainCamera(Camera::front);
    spinPosted();
    vell.tick();
    EXPECT_EQ(vell.editorHeight(), 938);
}

TEST_F(Workspace, TheScrubBarMovesTheSelectedItemAndARangeReleaseIsSaved) {
    VellController& vell = *made;
    VellDoc stored;
    VellItem hidden = item(VellKind::label, 7, 1, 2);
    hidden.hidden = true;
    stored.items = {item(VellKind::arrow, 3, 0.5, 1), hidden};
    writeDoc(stored);
    const QByteArray before = fileBytes(docPath());
    reopen();
    EXPECT_EQ(scrub->marks(), (std::vector<double>{0.5, 1}));  // every item, hidden ones too
    EXPECT_FALSE(scrub->range());
    vell.select(3);
    vell.update();
    EXPECT_EQ(scrub->range(), std::pair(0.5, 1.0));

    ASSERT_TRUE(scrub->onRange);
    scrub->onRange(1.25, 2.5, false);  // a drag step changes the document, not the file
    EXPECT_EQ(vell.doc().items[0].from, 1.25);
    EXPECT_EQ(scrub->range(), std::pair(1.25, 2.5));
    EXPECT_EQ(fileBytes(docPath()), before);
    scrub->onRange(1.5, 2.5, true);
    const std::optional<VellDoc> saved = VellJson::decodeDoc(fileBytes(docPath()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->items[0].from, 1.5);
    EXPECT_EQ(saved->items[0].to, 2.5);
    EXPECT_EQ(Defaults::standard().string("vellShape"), "9:16");
    EXPECT_EQ(VellJson::decodeMark(*Defaults::standard().data("vellMark")), VellMark());
    // The write leaves no temporary file behind.
    EXPECT_EQ(QDir(support.path() + "/vell-test").entryList(QDir::Files | QDir::Hidden), QStringList{kKey + ".json"});
    // With nothing selected a range does nothing.
    vell.select(std::nullopt);
    scrub->onRange(0, 1, true);
    EXPECT_EQ(vell.doc().items[0].from, 1.5);
}

TEST_F(Workspace, TheCanvasLiesOverTheWallDirectlyAboveTheChevrons) {
    VellController& vell = *made;
    reopen();
    QWidget* canvas = vell.canvas();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->parentWidget(), grid->bigBox);
    EXPECT_EQ(canvas->geometry(), grid->chevrons->geometry());
    const QObjectList& stack = grid->bigBox->children();
    EXPECT_EQ(stack.indexOf(canvas), stack.indexOf(grid->chevrons) + 1);
    EXPECT_TRUE(canvas->testAttribute(Qt::WA_TransparentForMouseEvents));
    grid->resize(1000, 620);
    spinPosted();
    EXPECT_EQ(canvas->geometry(), grid->chevrons->geometry());

    // Another camera big drops the pending item and the selection.
    vell.select(4);
    vell.offer(item(VellKind::frame, 9, 0, 1));
    hoverChip("Magnify");
    ASSERT_EQ(vell.preview(), VellKind::zoom);
    grid->setMainCamera(Camera::back);
    spinPosted();
    EXPECT_FALSE(vell.selected());
    EXPECT_FALSE(vell.ask());
    EXPECT_FALSE(vell.preview());
    grid->setMainCamera(Camera::front);
    spinPosted();

    // The next recording's wall, made after the last one is gone, gets a canvas of its own.
    delete grid;
    EXPECT_FALSE(vell.canvas());
    makeGrid({0, 0, 800, 500});
    ASSERT_TRUE(vell.canvas());
    EXPECT_EQ(vell.canvas()->parentWidget(), grid->bigBox);
    EXPECT_EQ(vell.canvas()->geometry(), grid->chevrons->geometry());
}

TEST_F(Workspace, ZoomInsetsGrabTheirCamerasPictureOnceAMoment) {
    VellController& vell = *made;
    VellDoc stored;
    VellItem back = item(VellKind::zoom, 2, 0, 6);
    back.cam = Cameras::raw(Camera::back);
    stored.items = {back, item(VellKind::zoom, 1, 0, 2.5)};
    writeDoc(stored);
    seek(0.5);
    reopen();
    EXPECT_TRUE(vell.framing());  // the front inset shows
    ASSERT_TRUE(spinUntil([&] { return !vell.framing(); }, kWait));
    EXPECT_EQ(vell.frame().size(), QSize(494, 320));  // at the video's own size
    vell.tick();
    EXPECT_FALSE(vell.framing());  // the grab is of this moment
    seek(4);  // the other clip: the front inset ended, the back one is not on the big camera
    vell.tick();
    EXPECT_FALSE(vell.framing());
    const qint64 front = vell.frame().cacheKey();
    grid->setMainCamera(Camera::back);  // grabs the back camera on the next turn of the main queue
    ASSERT_TRUE(spinUntil([&] { return vell.frame().cacheKey() != front; }, kWait));
    grid->setMainCamera(Camera::front);
    spinPosted();
    // A previewed zoom inset grabs too.
    const qint64 shown = vell.frame().cacheKey();
    vell.offer(item(VellKind::frame, 9, 0, 1));
    hoverChip("Magnify");
    EXPECT_TRUE(vell.framing());
    ASSERT_TRUE(spinUntil([&] { return vell.frame().cacheKey() != shown; }, kWait));
}

TEST_F(Workspace, PlayingDropsTheSelectionRedrawsAndEndsAReplay) {
    VellController& vell = *made;
    VellDoc stored;
    stored.items = {item(VellKind::arrow, 5, 1, 1.5)};
    writeDoc(stored);
    seek(0);
    reopen();
    vell.select(5);
    vell.offer(item(VellKind::frame, 9, 0, 1));
    vell.share(true);
    play();
    vell.tick();
    EXPECT_FALSE(vell.ask());
    EXPECT_EQ(vell.selected(), 5);  // the share strip keeps its state while playing
    EXPECT_TRUE(vell.smoothing());
    vell.share(false);
    vell.tick();
    EXPECT_FALSE(vell.selected());

    // The replay plays from half a second before the item and ends half a second after it:
    // paused, back at its item's start, the item selected.
    engine->pause();
    vell.replay(5);
    EXPECT_EQ(vell.replaying()->until, 2.0);
    ASSERT_TRUE(tickUntil([&] { return !vell.replaying(); }));
    EXPECT_FALSE(engine->isPlaying());
    ASSERT_TRUE(spinUntil([&] { return vell.selected() == 5; }, kWait));
    ASSERT_TRUE(spinUntil([&] { return std::abs(engine->currentTime() - 1.02) < 0.03; }, kWait));
    ASSERT_TRUE(spinUntil([&] { return !vell.smoothing(); }, kWait));  // the redraw stops with playback
    // Its end builds the item strip afresh, also when no tick ran while it played.
    vell.update();
    const QPointer<VellStrip> before = vell.strip();
    ASSERT_TRUE(before);
    vell.replay(5);
    ASSERT_TRUE(spinUntil([&] {
        vell.watchReplay();
        return !vell.replaying();
    }, kWait));
    ASSERT_TRUE(spinUntil([&] { return vell.strip() && vell.strip() != before; }, kWait));
    // Pausing during a replay cancels it.
    vell.replay(5);
    ASSERT_TRUE(tickUntil([&] { return vell.replaying() && vell.replaying()->started; }));
    engine->pause();
    vell.tick();
    EXPECT_FALSE(vell.replaying());
}

TEST_F(Workspace, SeeksStayInsideTheRecording) {
    VellController& vell = *made;
    reopen();
    vell.seek(-5);
    ASSERT_TRUE(spinUntil([&] { return engine->currentTime() == 0; }, kWait));
    vell.seek(1000);  // asks for 0.05 s before the end; the engine keeps 0.1 s itself
    const double end = engine->totalSec();
    ASSERT_TRUE(spinUntil([&] { return engine->currentTime() > end - 0.15; }, kWait));
    EXPECT_LE(engine->currentTime(), end - 0.05);
    EXPECT_EQ(vell.total(), engine->totalSec());
}

TEST_F(Workspace, AnExportBurnsInOnlyTheRecordingOnScreen) {
    VellController& vell = *made;
    VellDoc stored;
    stored.items = {item(VellKind::arrow, 1, 0, 2)};
    writeDoc(stored);
    reopen();
    const EventTimeline& timeline = engine->timeline();
    const QStringList second{timeline.slots[1].urls.at(Camera::back)};

    const std::shared_ptr<const BurnIn> burnIn = vell.burnIn(kID);
    ASSERT_TRUE(burnIn);
    EXPECT_EQ(burnIn->slots.size(), 2u);
    EXPECT_FALSE(vell.burnIn("another"));  // not the recording on screen
    vell.hold();                           // loading another one
    EXPECT_FALSE(vell.burnIn(kID));
    vell.open(kID);  // shown again

    // The copy is the document as it was: a later edit is not the export's.
    const PlacedPieces placed(QSizeF(1448, 938), {{timeline.slots[0].urls.at(Camera::front), 0.05, 2}}, timeline.slots);
    vell.remove(1);
    EXPECT_EQ(burnIn->items(placed).size(), 1u);
    // The renderer finds the turns and the track in the exported clip and its neighbour.
    const Burn::Source source = Burn::source(*burnIn, second);
    ASSERT_EQ(source.turns.size(), 2u);
    EXPECT_GT(source.drive.size(), 150u);
    // Without an engine there is nothing to burn in.
    auto shown = engine;
    engine.reset();
    EXPECT_FALSE(vell.burnIn(kID));
    engine = shown;
}
