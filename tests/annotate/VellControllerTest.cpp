// The workspace controller over a generated recording on a camera wall, ticked as the main
// window ticks it: the recording's turns and track feeding the wall, its document opened and
// saved (and a damaged one kept), the canvas over the wall, frame grabs for zoom insets, seeks,
// replays, the scrub bar, and what an export burns in.
#include "WorkspaceFixture.h"

#include "annotate/VellController.h"
#include "annotate/VellFile.h"
#include "annotate/VellJson.h"
#include "annotate/VellRender.h"
#include "core/EventLoader.h"
#include "kit/CutBox.h"
#include "kit/Scrub.h"
#include "platform/CheckedFile.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/EditorSpace.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"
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
#include <atomic>
#include <thread>


TEST_F(Workspace, FindsTheTurnsAndFeedsTheWall) {
    VellController& vell = VellController::shared();
    reopen();
    EXPECT_EQ(vell.key(), kKey);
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
    // The scrub bar shows the turns as bands.
    ASSERT_EQ(scrub->bands().size(), 2u);
    EXPECT_EQ(scrub->bands()[1], std::pair(turns[1].from, turns[1].to));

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
    grid = new CamGrid(engine->players(), window.get());
    grid->setGeometry(0, 0, 1200, 700);
    grid->show();
    grid->setMainCamera(Camera::back);
    spinFor(0.05);
    VellController& vell = VellController::shared();
    reopen();
    EXPECT_EQ(VellRender::H, 938);  // no back file under the playhead: nothing measured yet
    seek(shapes.timeline.slots[1].startSec() + 0.2);
    vell.tick();
    EXPECT_EQ(VellRender::H, 1086);
    grid->setMainCamera(Camera::front);
    spinFor(0.05);
    vell.tick();
    EXPECT_EQ(VellRender::H, 938);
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

TEST_F(Workspace, OpensWithoutChevronItemsAndWithTheRememberedWatermarkAndShape) {
    VellController& vell = VellController::shared();
    VellDoc stored;
    stored.items = {item(VellKind::chev, 1, 0, 2), item(VellKind::arrow, 2, 0, 2), item(VellKind::chev, 3, 0, 2),
                    item(VellKind::frame, 4, 0, 2), item(VellKind::zoom, 5, 0, 2)};
    stored.mark.mode = "text";
    stored.shape = "16:9";
    writeDoc(stored);
    reopen();
    ASSERT_EQ(vell.doc().items.size(), 3u);
    EXPECT_EQ(vell.doc().items[0].id, 2);
    EXPECT_EQ(vell.doc().items[1].id, 4);
    EXPECT_EQ(vell.doc().items[2].id, 5);
    EXPECT_EQ(vell.doc().mark.mode, "text");
    EXPECT_EQ(vell.doc().shape, "16:9");

    VellMark remembered;
    remembered.corner = "tl";
    Defaults::standard().setData("vellMark", *VellJson::encode(remembered));
    Defaults::standard().set("vellShape", "1:1");
    reopen();
    EXPECT_EQ(vell.doc().mark, remembered);
    EXPECT_EQ(vell.doc().shape, "1:1");
    // A remembered watermark that does not read is passed over; the shape is taken as stored.
    Defaults::standard().setData("vellMark", "{\"mode\":");
    Defaults::standard().set("vellShape", "4:5");
    reopen();
    EXPECT_EQ(vell.doc().mark.mode, "text");
    EXPECT_EQ(vell.doc().shape, "4:5");
}

TEST_F(Workspace, TheScrubBarMovesTheSelectedItemAndARangeReleaseIsSaved) {
    VellController& vell = VellController::shared();
    VellDoc stored;
    VellItem hidden = item(VellKind::label, 7, 1, 2);
    hidden.hidden = true;
    stored.items = {item(VellKind::arrow, 3, 0.5, 1), hidden};
    writeDoc(stored);
    const QByteArray before = fileBytes(docPath());
    reopen();
    EXPECT_EQ(scrub->marks(), (std::vector<double>{0.5, 1}));  // every item, hidden ones too
    EXPECT_FALSE(scrub->range());
    vell.setSelected(3);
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
    vell.setSelected(std::nullopt);
    scrub->onRange(0, 1, true);
    EXPECT_EQ(vell.doc().items[0].from, 1.5);
}

TEST_F(Workspace, AFileThatIsNoDocumentIsKeptAsideBeforeItIsSavedOver) {
    VellController& vell = VellController::shared();
    QJsonDocument newer = QJsonDocument::fromJson(*VellJson::encode([] {
        VellDoc d;
        d.items = {item(VellKind::arrow, 1, 0, 1)};
        return d;
    }()));
    QJsonObject object = newer.object();
    QJsonArray items = object["items"].toArray();
    QJsonObject blur = items[0].toObject();
    blur["kind"] = "blur";  // a kind of a newer build
    items[0] = blur;
    object["items"] = items;
    const QByteArray fromNewer = QJsonDocument(object).toJson(QJsonDocument::Compact);

    for (const QByteArray& damaged : {QByteArray("{\"items\":[{\"id\":"), fromNewer}) {
        QDir(support.path() + "/vell-test").removeRecursively();
        ASSERT_TRUE(CheckedFile::write(docPath(), damaged));
        reopen();
        EXPECT_TRUE(vell.doc().items.empty());
        spinFor(0.1);
        EXPECT_EQ(fileBytes(docPath()), damaged);  // opening alone changes nothing on disk
        vell.save();
        EXPECT_EQ(fileBytes(docPath() + ".broken"), damaged);
        EXPECT_TRUE(VellJson::decodeDoc(fileBytes(docPath())));
        vell.save();  // once kept, later saves only replace the document
        EXPECT_FALSE(QFile::exists(docPath() + ".broken-2"));
    }
    // A folder in the document's place is kept aside too.
    QDir(support.path() + "/vell-test").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(docPath() + "/inside"));
    reopen();
    vell.save();
    EXPECT_TRUE(QFileInfo(docPath() + ".broken/inside").isDir());
    EXPECT_TRUE(VellJson::decodeDoc(fileBytes(docPath())));
}

TEST_F(Workspace, TheCanvasLiesOverTheWallDirectlyAboveTheChevrons) {
    VellController& vell = VellController::shared();
    reopen();
    QWidget* canvas = vell.canvas();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->parentWidget(), grid->bigBox);
    EXPECT_EQ(canvas->geometry(), grid->chevrons->geometry());
    const QObjectList& stack = grid->bigBox->children();
    EXPECT_EQ(stack.indexOf(canvas), stack.indexOf(grid->chevrons) + 1);
    EXPECT_TRUE(canvas->testAttribute(Qt::WA_TransparentForMouseEvents));
    grid->resize(1000, 620);
    spinFor(0.05);
    EXPECT_EQ(canvas->geometry(), grid->chevrons->geometry());

    // Another camera big drops the pending item and the selection.
    vell.setSelected(4);
    vell.setAsk(item(VellKind::frame, 9, 0, 1));
    vell.setPreview(VellKind::zoom);
    grid->setMainCamera(Camera::back);
    spinFor(0.05);
    EXPECT_FALSE(vell.selected());
    EXPECT_FALSE(vell.ask());
    EXPECT_FALSE(vell.preview());
    grid->setMainCamera(Camera::front);
    spinFor(0.05);

    // The next recording's wall, made after the last one is gone, gets a canvas of its own.
    delete grid;
    EXPECT_FALSE(vell.canvas());
    grid = new CamGrid(engine->players(), window.get());
    grid->setGeometry(0, 0, 800, 500);
    grid->show();
    spinFor(0.05);
    ASSERT_TRUE(vell.canvas());
    EXPECT_EQ(vell.canvas()->parentWidget(), grid->bigBox);
    EXPECT_EQ(vell.canvas()->geometry(), grid->chevrons->geometry());
}

TEST_F(Workspace, ZoomInsetsGrabTheirCamerasPictureOnceAMoment) {
    VellController& vell = VellController::shared();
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
    spinFor(0.05);
    // A previewed zoom inset grabs too.
    const qint64 shown = vell.frame().cacheKey();
    vell.setPreview(VellKind::zoom);
    vell.fetchFrame();
    EXPECT_TRUE(vell.framing());
    ASSERT_TRUE(spinUntil([&] { return vell.frame().cacheKey() != shown; }, kWait));
    vell.setPreview(std::nullopt);
}

TEST_F(Workspace, PlayingDropsTheSelectionRedrawsAndEndsAReplay) {
    VellController& vell = VellController::shared();
    VellDoc stored;
    stored.items = {item(VellKind::arrow, 5, 1, 1.5)};
    writeDoc(stored);
    seek(0);
    reopen();
    vell.setSelected(5);
    vell.setAsk(item(VellKind::frame, 9, 0, 1));
    vell.setSharing(true);
    play();
    vell.tick();
    EXPECT_FALSE(vell.ask());
    EXPECT_EQ(vell.selected(), 5);  // the share strip keeps its state while playing
    EXPECT_TRUE(vell.smoothing());
    vell.setSharing(false);
    vell.tick();
    EXPECT_FALSE(vell.selected());

    // The replay ends at its end: paused, back at its item's start, the item selected.
    vell.setReplaying(VellController::Replay{5, 0.8, true});
    ASSERT_TRUE(tickUntil([&] { return !vell.replaying(); }));
    EXPECT_FALSE(engine->isPlaying());
    ASSERT_TRUE(spinUntil([&] { return vell.selected() == 5; }, kWait));
    ASSERT_TRUE(spinUntil([&] { return std::abs(engine->currentTime() - 1.02) < 0.03; }, kWait));
    ASSERT_TRUE(spinUntil([&] { return !vell.smoothing(); }, kWait));  // the redraw stops with playback
    // Its end builds the item strip afresh, also when no tick ran while it played.
    vell.update();
    const QPointer<VellStrip> before = vell.strip();
    ASSERT_TRUE(before);
    play();
    vell.setReplaying(VellController::Replay{5, engine->currentTime() + 0.2, true});
    ASSERT_TRUE(spinUntil([&] {
        vell.watchReplay();
        return !vell.replaying();
    }, kWait));
    ASSERT_TRUE(spinUntil([&] { return vell.strip() && vell.strip() != before; }, kWait));
    // Pausing during a replay cancels it.
    vell.setReplaying(VellController::Replay{5, 100, true});
    vell.tick();
    EXPECT_FALSE(vell.replaying());
}

TEST_F(Workspace, SeeksStayInsideTheRecording) {
    VellController& vell = VellController::shared();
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
    VellController& vell = VellController::shared();
    VellDoc stored;
    stored.items = {item(VellKind::arrow, 1, 0, 2)};
    writeDoc(stored);
    reopen();
    const EventTimeline& timeline = engine->timeline();
    const QStringList second{timeline.slots[1].urls.at(Camera::back)};

    const std::optional<BurnSource::Request> request = vell.burnRequest(second, kID);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->searched, (std::set<int>{0, 1}));
    EXPECT_EQ(request->doc, vell.doc());
    EXPECT_EQ(request->slots.size(), 2u);
    EXPECT_FALSE(vell.burnRequest(second, "another"));  // not the recording on screen
    vell.hold();                                          // loading another one
    EXPECT_FALSE(vell.burnRequest(second, kID));
    vell.resume();
    EXPECT_FALSE(vell.burnRequest(second, kID));  // its document not open yet
    vell.tick();

    // Asked from an export's thread, the search runs there.
    std::optional<BurnSource> source;
    std::atomic<bool> done{false};
    std::thread exporting([&] {
        source = vell.burnSource(second, kID);
        done = true;
    });
    ASSERT_TRUE(spinUntil([&] { return done.load(); }, kWait));
    exporting.join();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->doc.items.size(), 1u);
    ASSERT_EQ(source->turns.size(), 2u);
    EXPECT_GT(source->drive.size(), 150u);
    // Files of no slot: the items still, without turns or track.
    const std::optional<BurnSource> none = vell.burnSource({"/nowhere.mp4"}, kID);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->turns.empty());
    EXPECT_TRUE(none->drive.empty());
    EXPECT_EQ(none->slots.size(), 2u);
    // Without an engine there is nothing to burn in.
    auto shown = engine;
    engine.reset();
    EXPECT_FALSE(vell.burnSource(second, kID));
    engine = shown;
}
