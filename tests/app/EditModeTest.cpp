// Edit mode in the window, on generated footage: entering and leaving it, cutting, keeping,
// restoring and resetting with undo and redo, camera switches made with the number keys while
// playing, the kept-piece bar and the zoom, the timeline's menu, the edit saved and read back
// after a restart, and what the tick does while the edit plays.
#include "ListFixture.h"
#include "PlaybackFixture.h"

#include "app/Alpha.h"
#include "edit/KeptBar.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/PopMenu.h"
#include "kit/Theme.h"
#include "kit/TimeText.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/IncChip.h"
#include "player/LiveBanner.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/UrlCatcher.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>

namespace {
using Switch = TimelineView::Switch;
const QColor kAmber = Theme::rgb(0xD9A93A);

std::vector<std::string> titles(const std::vector<PopItem>& items) {
    std::vector<std::string> out;
    for (const PopItem& item : items) out.push_back(item.separator ? "-" : item.title.toStdString());
    return out;
}

PopItem entry(const std::vector<PopItem>& items, const QString& title) {
    for (const PopItem& item : items)
        if (item.title == title) return item;
    ADD_FAILURE() << "no entry " << title.toStdString();
    return {title, false, false, false, [] {}};
}
}  // namespace

class EditMode : public PlaybackTest {
protected:
    void TearDown() override {
        for (const EventRecord& e : app ? app->panel().allEvents() : std::vector<EventRecord>{})
            Defaults::standard().remove("edit:" + e.id);
        PlaybackTest::TearDown();
    }
    EditSession& edit() { return app->edit(); }
    TimelineView& timeline() { return *app->screen().timeline(); }
    PlaybackEngine& engine() { return *app->screen().engine(); }
    double now() { return engine().currentTime(); }
    void enter() {
        QTest::mouseClick(edit().editBtn(), Qt::LeftButton);
        ASSERT_TRUE(edit().editMode());
    }
    // Paused exactly at `t`, with every camera landed.
    void pausedAt(double t) {
        if (engine().isPlaying()) engine().pause();
        engine().seek(t);
        ASSERT_TRUE(spinUntil([&] { return !engine().isStarting(); }, 10));
    }
    void playFrom(double t) {
        pausedAt(t);
        engine().play();
        ASSERT_TRUE(spinUntil([&] { return engine().isPlaying(); }, 10));
    }
    void cut(TimeRange range) {
        edit().setSel(range);
        key(Qt::Key_X);
    }
    QPoint at(double t, int y = 70) { return QPoint(int(std::lround(timeline().xOf(t))), y); }
    // The window as it looks once the chrome has faded in.
    void picture(const QString& name) {
        const std::vector<QWidget*> parts = app->chrome().chromeParts();
        spinUntil([&] { return std::all_of(parts.begin(), parts.end(), [](QWidget* w) { return Alpha::of(w) >= 1; }); });
        QApplication::processEvents();
        EXPECT_TRUE(app->chrome().window()->grab().save(testOutputDir() + "/" + name));
    }
    std::optional<QJsonObject> stored(const EventRecord& e) {
        return Defaults::standard().dictionary("edit:" + e.id);
    }
};

TEST_F(EditMode, CutUndoRedoKeepRemoveRestoreAndReset) {
    launchOnFootage();
    open(saved());
    WindowChrome& chrome = app->chrome();
    const double total = engine().totalSec();
    EXPECT_TRUE(chrome.tlBox()->isHidden());
    EXPECT_TRUE(app->screen().skimBtn()->isHidden());

    enter();
    EXPECT_EQ(edit().editBtn()->title(), "Back to watching");
    EXPECT_EQ(app->sheets().exportBtn()->title(), "Export");
    EXPECT_FALSE(chrome.tlBox()->isHidden());
    EXPECT_EQ(chrome.tlHeight(), 214);
    for (QWidget* view : edit().editControls()) EXPECT_FALSE(view->isHidden());
    EXPECT_FALSE(app->screen().grid()->quad());
    EXPECT_FALSE(app->screen().grid()->fourOffered());
    EXPECT_TRUE(app->screen().momentBtn()->isHidden());
    for (Btn* b : {edit().undoBtn(), edit().redoBtn(), edit().resetBtn()}) EXPECT_TRUE(b->isHidden());

    // A selection dragged on the timeline (Shift: nothing snaps), then X.
    QTest::mousePress(&timeline(), Qt::LeftButton, Qt::ShiftModifier, at(2));
    QTest::mouseMove(&timeline(), at(3));
    QTest::mouseMove(&timeline(), at(4));
    QTest::mouseRelease(&timeline(), Qt::LeftButton, Qt::ShiftModifier, at(4));
    ASSERT_TRUE(edit().selRange());
    EXPECT_FALSE(edit().removeBtn()->isHidden());
    const TimeRange first = *edit().selRange();
    EXPECT_NEAR(first.first, 2, 0.1);
    EXPECT_NEAR(first.second, 4, 0.1);
    key(Qt::Key_X);
    EXPECT_EQ(timeline().cuts(), std::vector<TimeRange>{first});
    EXPECT_FALSE(edit().selRange());
    for (Btn* b : {edit().loopBtn(), edit().removeBtn(), edit().keepBtn(), edit().clearBtn()}) EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(edit().undoBtn()->isHidden());
    EXPECT_FALSE(edit().resetBtn()->isHidden());
    EXPECT_FALSE(edit().keptBar()->isHidden());
    EXPECT_EQ(chrome.keptH(), KeptBar::height);
    EXPECT_EQ(chrome.tlHeight(), 256);
    EXPECT_EQ(edit().keptBar()->whole, TimeText::clock(total));
    EXPECT_EQ(edit().keptBar()->kept, TimeText::clock(total - (first.second - first.first)));
    EXPECT_FALSE(edit().keptBar()->zoomed());
    EXPECT_FALSE(chrome.tlBox()->edge());
    EXPECT_TRUE(stored(saved()));

    // Undo with its button, redo with the Edit menu's key.
    QTest::mouseClick(edit().undoBtn(), Qt::LeftButton);
    EXPECT_TRUE(timeline().cuts().empty());
    EXPECT_FALSE(edit().redoBtn()->isHidden());
    EXPECT_TRUE(edit().keptBar()->isHidden());
    EXPECT_EQ(chrome.tlHeight(), 214);
    EXPECT_FALSE(stored(saved()));
    QTest::keyClick(chrome.window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(timeline().cuts(), std::vector<TimeRange>{first});
    EXPECT_TRUE(edit().redoBtn()->isHidden());
    picture("edit-cuts-whole.png");

    // Keep just a range: everything else goes, the playhead moves there and the timeline zooms
    // in, amber.
    edit().setSel(TimeRange{5, 8});
    QTest::mouseClick(edit().keepBtn(), Qt::LeftButton);
    EXPECT_EQ(timeline().cuts(), (std::vector<TimeRange>{{0, 5}, {8, total}}));
    EXPECT_NEAR(now(), 5, 0.2);
    EXPECT_DOUBLE_EQ(timeline().viewA(), 3);
    EXPECT_DOUBLE_EQ(timeline().viewB(), 10);
    EXPECT_TRUE(edit().keptBar()->zoomed());
    EXPECT_EQ(edit().keptBar()->kept, "0:03.0");
    EXPECT_EQ(chrome.tlBox()->edge(), kAmber);
    EXPECT_EQ(chrome.tlBox()->topBar(), kAmber);
    EXPECT_NE(chrome.tlBox()->fill(), Theme::panel);
    picture("edit-cuts-zoomed.png");
    // The kept bar's "Whole recording" lights under the pointer while zoomed.
    QTest::mouseMove(edit().keptBar(), edit().keptBar()->wholeR().center().toPoint());
    EXPECT_EQ(edit().keptBar()->hover(), 1);
    picture("edit-kept-bar-hover.png");

    // Remove a range of the kept piece, then restore it with a double click on it.
    edit().setSel(TimeRange{6, 7});
    QTest::mouseClick(edit().removeBtn(), Qt::LeftButton);
    EXPECT_EQ(timeline().cuts(), (std::vector<TimeRange>{{0, 5}, {6, 7}, {8, total}}));
    QTest::mouseDClick(&timeline(), Qt::LeftButton, {}, at(6.5));
    EXPECT_EQ(timeline().cuts(), (std::vector<TimeRange>{{0, 5}, {8, total}}));

    // The kept bar's two parts zoom out and in again.
    QTest::mouseClick(edit().keptBar(), Qt::LeftButton, {}, edit().keptBar()->wholeR().center().toPoint());
    EXPECT_FALSE(timeline().zoomedView());
    EXPECT_FALSE(edit().keptBar()->zoomed());
    EXPECT_FALSE(chrome.tlBox()->edge());
    QTest::mouseClick(edit().keptBar(), Qt::LeftButton, {}, edit().keptBar()->keptR().center().toPoint());
    EXPECT_DOUBLE_EQ(timeline().viewA(), 3);
    EXPECT_TRUE(edit().keptBar()->zoomed());

    // Reset from the kept bar: the default edit, nothing stored, the whole recording; Undo
    // brings the edit back.
    Btn* keptReset = edit().keptBar()->findChild<Btn*>();
    ASSERT_TRUE(keptReset);
    EXPECT_EQ(keptReset->title(), "Reset edit");
    QTest::mouseClick(keptReset, Qt::LeftButton);
    EXPECT_TRUE(timeline().cuts().empty());
    EXPECT_EQ(timeline().switches(), std::vector<Switch>{Switch{}});
    EXPECT_FALSE(stored(saved()));
    EXPECT_FALSE(timeline().zoomedView());
    EXPECT_TRUE(edit().keptBar()->isHidden());
    EXPECT_TRUE(edit().resetBtn()->isHidden());
    EXPECT_FALSE(edit().undoBtn()->isHidden());
    EXPECT_FALSE(chrome.tlBox()->edge());
    QTest::keyClick(chrome.window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(timeline().cuts(), (std::vector<TimeRange>{{0, 5}, {8, total}}));

    // Leaving keeps the edit but shows none of it.
    QTest::mouseClick(edit().editBtn(), Qt::LeftButton);
    EXPECT_FALSE(edit().editMode());
    EXPECT_EQ(edit().editBtn()->title(), "Edit video");
    EXPECT_EQ(app->sheets().exportBtn()->title(), "Save video");
    EXPECT_TRUE(chrome.tlBox()->isHidden());
    EXPECT_EQ(chrome.tlHeight(), 0);
    for (QWidget* view : edit().editControls()) EXPECT_TRUE(view->isHidden());
    for (Btn* b : {edit().undoBtn(), edit().redoBtn(), edit().resetBtn()}) EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(app->screen().momentBtn()->isHidden());
    EXPECT_TRUE(app->screen().grid()->quad());
    EXPECT_EQ(timeline().cuts().size(), 2u);
    // The Edit menu's Undo acts in edit mode only.
    QTest::keyClick(chrome.window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(timeline().cuts().size(), 2u);
}

// Selections made in code (the screenshot tour's, the developer switches') may reach past a
// short recording: the edit takes only what lies on it, and nothing of a range beyond it.
TEST_F(EditMode, SelectionsPastTheEndTakeOnlyTheRecording) {
    launchOnFootage();
    open(saved());
    const double total = engine().totalSec();
    enter();
    cut({total - 2, total + 60});
    EXPECT_EQ(timeline().cuts(), (std::vector<TimeRange>{{total - 2, total}}));
    EXPECT_EQ(edit().keptBar()->kept, TimeText::clock(total - 2));

    edit().setSel(TimeRange{total + 60, total + 160});
    EXPECT_FALSE(edit().selRange());
    EXPECT_TRUE(edit().keepBtn()->isHidden());
    edit().keepOnly({total + 60, total + 160});
    EXPECT_EQ(timeline().cuts(), (std::vector<TimeRange>{{total - 2, total}}));
    QTest::mouseClick(edit().undoBtn(), Qt::LeftButton);  // the one step there was: the cut
    EXPECT_TRUE(timeline().cuts().empty());

    edit().setSel(TimeRange{-5, 3});
    QTest::mouseClick(edit().keepBtn(), Qt::LeftButton);
    EXPECT_EQ(timeline().cuts(), (std::vector<TimeRange>{{3, total}}));
}

TEST_F(EditMode, NumberKeysCutBetweenCamerasWhilePlaying) {
    launchOnFootage();
    open(saved());
    enter();
    playFrom(1);
    // Held and released: the switch lands where the press began, the camera showing meanwhile.
    key(Qt::Key_2);
    ASSERT_TRUE(edit().model().held);
    const double pressed = edit().model().held->t;
    EXPECT_EQ(engine().displayedMain(), Camera::back);
    spinFor(0.2);  // a negative check: the ticks meanwhile leave a held camera alone
    EXPECT_EQ(engine().displayedMain(), Camera::back);
    release(Qt::Key_2);
    EXPECT_EQ(engine().mainCamera(), Camera::back);
    ASSERT_TRUE(spinUntil([&] { return now() > pressed + 1; }, 10));
    key(Qt::Key_4);
    const double second = edit().model().held->t;
    release(Qt::Key_4);
    const std::vector<Switch> made{{0, Camera::front}, {pressed, Camera::back}, {second, Camera::leftRepeater}};
    EXPECT_EQ(timeline().switches(), made);
    EXPECT_EQ(edit().camBtn()->title(), "Front");  // the base camera, whatever shows
    EXPECT_FALSE(edit().resetBtn()->isHidden());
    EXPECT_EQ(edit().model().history().size(), 2u);

    // Playing back over the switches, the tick follows the edit's camera.
    pausedAt(pressed - 0.5);
    ASSERT_TRUE(spinUntil([&] { return engine().mainCamera() == Camera::front; }, 5));
    pausedAt((pressed + second) / 2);
    EXPECT_TRUE(spinUntil([&] { return engine().mainCamera() == Camera::back; }, 5));
    cut({second + 1, second + 2});
    EXPECT_FALSE(edit().keptBar()->isHidden());
    picture("edit-switches.png");
    // Changing the base camera moves its switches with it.
    edit().setMainCamera(Camera::rightPillar);
    EXPECT_EQ(timeline().switches(),
              (std::vector<Switch>{{0, Camera::rightPillar}, {pressed, Camera::back}, {second, Camera::leftRepeater}}));
    EXPECT_EQ(edit().camBtn()->title(), "R Pillar");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(timeline().switches(), made);

    // Watching shows the front camera; editing again shows the edit's camera at the playhead.
    QTest::mouseClick(edit().editBtn(), Qt::LeftButton);
    EXPECT_EQ(engine().mainCamera(), Camera::front);
    EXPECT_EQ(app->screen().grid()->mainCamera(), Camera::front);
    QTest::mouseClick(edit().editBtn(), Qt::LeftButton);
    EXPECT_EQ(engine().mainCamera(), Camera::back);
}

TEST_F(EditMode, TheTickPlaysTheEdit) {
    launchOnFootage();
    open(saved());
    enter();
    const double total = engine().totalSec();

    // A cut is skipped while playing, and no tick shows the playhead inside it.
    cut({2, 6});
    std::vector<double> shown;
    playFrom(1);
    ASSERT_TRUE(spinUntil(
        [&] {
            shown.push_back(timeline().playhead());
            return now() >= 6.5;
        },
        10));
    for (double t : shown) EXPECT_FALSE(t >= 2 && t < 5.99) << t;

    // A cut that runs to the end pauses playback at the start of the first kept piece.
    cut({total - 3, total});
    playFrom(total - 4);
    ASSERT_TRUE(spinUntil([&] { return !engine().isPlaying() && !engine().isStarting(); }, 10));
    EXPECT_NEAR(now(), 0, 1e-6);
    key(Qt::Key_Z, Qt::ControlModifier);

    // The loop turns back at the selection's end.
    edit().setSel(TimeRange{8, 9});
    key(Qt::Key_L);
    ASSERT_TRUE(spinUntil([&] { return engine().isPlaying(); }, 10));
    double latest = 0;
    bool turned = false;
    spinUntil(
        [&] {
            latest = std::max(latest, now());
            turned = turned || (latest > 8.7 && now() < 8.5);
            return turned && now() > 8.7;
        },
        8);
    EXPECT_TRUE(turned);
    EXPECT_LT(latest, 9.3);
    key(Qt::Key_Escape);

    // The engine follows the edit's camera, a pin's preview over it, and a held camera over both.
    edit().commitPick(Camera::leftPillar, 4.5);
    pausedAt(7);
    EXPECT_TRUE(spinUntil([&] { return engine().mainCamera() == Camera::leftPillar; }, 5));
    edit().setViewOverride(Camera::rightRepeater);
    EXPECT_TRUE(spinUntil([&] { return engine().mainCamera() == Camera::rightRepeater; }, 5));
    edit().setViewOverride(std::nullopt);
    pausedAt(1);
    EXPECT_TRUE(spinUntil([&] { return engine().mainCamera() == Camera::front; }, 5));
}

TEST_F(EditMode, TheTimelineMenuOffersWhatFitsTheMoment) {
    launchOnFootage();
    open(saved());
    enter();
    pausedAt(1);
    const double total = engine().totalSec();
    EXPECT_EQ(titles(edit().timelineItems(3)),
              (std::vector<std::string>{"Play from here", "-", "Select 5 seconds from here", "-",
                                        "Show this minute's clip in Folder"}));
    entry(edit().timelineItems(total - 3), "Select 5 seconds from here").action();
    ASSERT_TRUE(edit().selRange());
    EXPECT_DOUBLE_EQ(edit().selRange()->second, total);

    // A selection, a cut under the pointer, zoomed and edited: every entry.
    cut({2, 4});
    edit().setSel(TimeRange{8, 9});
    timeline().setViewA(1);
    EXPECT_EQ(titles(edit().timelineItems(3)),
              (std::vector<std::string>{"Play from here", "-", "Remove the selection", "Clear the selection",
                                        "Restore this cut-out part", "-", "Show whole recording", "Reset the edit",
                                        "Show this minute's clip in Folder"}));
    EXPECT_EQ(titles(edit().timelineItems(4)).size(), 8u);  // a cut's end belongs to what is kept
    edit().timelineMenu(3, timeline().mapToGlobal(at(3, 40)));
    ASSERT_TRUE(PopMenu::current());
    picture("edit-timeline-menu.png");
    PopMenu::current()->close();
    entry(edit().timelineItems(3), "Show whole recording").action();
    EXPECT_FALSE(timeline().zoomedView());
    entry(edit().timelineItems(2), "Restore this cut-out part").action();
    EXPECT_TRUE(timeline().cuts().empty());
    entry(edit().timelineItems(3), "Clear the selection").action();
    EXPECT_FALSE(edit().selRange());

    // An edit of one switch to another camera is stored but offers no reset.
    edit().commitPick(Camera::back, 0);
    EXPECT_EQ(timeline().switches(), (std::vector<Switch>{{0, Camera::back}}));
    EXPECT_EQ(titles(edit().timelineItems(3)).size(), 5u);

    // Play from here, from a right click at the pointer.
    QCursor::setPos(timeline().mapToGlobal(at(10)));  // the menu opens at the pointer
    QTest::mouseClick(&timeline(), Qt::RightButton, {}, at(10));
    ASSERT_TRUE(PopMenu::current());
    const auto rows = PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 5);
    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_FALSE(PopMenu::current());
    ASSERT_TRUE(spinUntil([&] { return engine().isPlaying(); }, 10));
    EXPECT_NEAR(now(), timeline().timeOf(at(10).x()), 0.5);

    // The clip of that minute is shown in the file manager; with none on the bus its folder
    // opens, never the clip. The last clip has no back camera: its front file is the one.
    edit().setMainCamera(Camera::back);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    UrlCatcher files(QStringLiteral("file"));
    entry(edit().timelineItems(total - 1), "Show this minute's clip in Folder").action();
    ASSERT_TRUE(spinUntil([&] { return !files.opened.isEmpty(); }, 10));
    const QString front = engine().timeline().slots.back().urls.at(Camera::front);
    EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(front).absolutePath())});
}

TEST_F(EditMode, TheEditIsSavedAndReadBackAfterARestart) {
    launchOnFootage();
    open(saved());
    enter();
    pausedAt(2);
    key(Qt::Key_3);  // L Pillar from 2 s
    release(Qt::Key_3);
    edit().setMainCamera(Camera::back);
    edit().setSel(TimeRange{5, 8});
    edit().keepSel();
    const double total = engine().totalSec();
    const std::optional<QJsonObject> kept = stored(saved());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value("sw").toArray(), (QJsonArray{QJsonArray{0, 1}, QJsonArray{2, 2}}));
    EXPECT_EQ(kept->value("cuts").toArray(), (QJsonArray{QJsonArray{0, 5}, QJsonArray{8, total}}));

    // The window opens the folder it remembers on its own; a second open of it by the test would
    // list it again and show its first recording over the one asked for.
    app.reset();
    launch();
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 3; }, 20));
    open(saved());
    EXPECT_FALSE(edit().editMode());
    EXPECT_EQ(timeline().switches(), (std::vector<Switch>{{0, Camera::back}, {2, Camera::leftPillar}}));
    EXPECT_EQ(timeline().cuts(), (std::vector<TimeRange>{{0, 5}, {8, total}}));
    EXPECT_EQ(edit().model().mainBase, Camera::back);
    EXPECT_TRUE(edit().model().history().empty());
    ASSERT_TRUE(spinUntil([&] { return timeline().zoomedView(); }, 5));  // zoomed once shown
    EXPECT_DOUBLE_EQ(timeline().viewA(), 3);
    enter();
    EXPECT_EQ(edit().camBtn()->title(), "Back");
    EXPECT_FALSE(edit().keptBar()->isHidden());
    EXPECT_TRUE(edit().keptBar()->zoomed());
    EXPECT_FALSE(edit().resetBtn()->isHidden());
    EXPECT_TRUE(edit().undoBtn()->isHidden());
}

TEST_F(EditMode, AnEditMadeWhileAnotherRecordingOpensBelongsToTheOneOnScreen) {
    launchOnFootage();
    open(saved());
    enter();
    edit().setSel(TimeRange{1, 2});
    app->load(following());
    edit().removeSel();  // the build of the next one is still running
    EXPECT_TRUE(stored(saved()));
    EXPECT_FALSE(stored(following()));
    ASSERT_TRUE(waitPlaying(*app, following().id));
    EXPECT_TRUE(timeline().cuts().empty());
    EXPECT_FALSE(stored(following()));
}

TEST_F(EditMode, OpeningARecordingLeavesNothingOfThePreviousEdit) {
    launchOnFootage();
    open(saved());
    enter();
    cut({1, 2});
    edit().setSel(TimeRange{3, 4});
    key(Qt::Key_L);
    edit().setMainCamera(Camera::back);
    edit().model().liveEnd = 10;
    ASSERT_TRUE(edit().looping());
    ASSERT_EQ(edit().camBtn()->title(), "Back");

    open(following());
    EXPECT_TRUE(edit().editMode());  // the mode stays
    EXPECT_TRUE(timeline().cuts().empty());
    EXPECT_FALSE(edit().selRange());
    EXPECT_FALSE(timeline().sel());
    EXPECT_FALSE(edit().looping());
    EXPECT_FALSE(edit().loopBtn()->selected());
    EXPECT_FALSE(edit().model().liveEnd);
    EXPECT_EQ(edit().camBtn()->title(), "Front");
    EXPECT_TRUE(edit().keptBar()->isHidden());
    EXPECT_EQ(app->chrome().tlHeight(), 214);
    for (Btn* b : {edit().undoBtn(), edit().redoBtn(), edit().resetBtn()}) EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(app->screen().grid()->quad());
}

namespace {
// Quarter-second readings over the whole recording, still in every camera but the left
// repeater, which moves from 8 to 9 s.
void movementAt8(MotionModel& model, double total) {
    const size_t n = size_t(total / MotionModel::sample);
    std::map<Camera, std::vector<double>> readings;
    for (Camera camera : Cameras::allCases) readings[camera] = std::vector<double>(n, 0.0);
    for (size_t j = 0; j < n; ++j) {
        const double t = double(j + 1) * MotionModel::sample;
        if (t >= 8 && t <= 9) readings[Camera::leftRepeater][j] = 5;
    }
    model.add(0, readings);
    model.compute(total, 10);
}

template <class View>
std::vector<View*> inBar(EditSession& edit) {
    const QList<View*> views = edit.incBar()->findChildren<View*>();
    return {views.begin(), views.end()};
}
}  // namespace

TEST_F(EditMode, IncidentsBecomeStoriesOrLiveCuts) {
    launchOnFootage();
    open(saved());
    const double total = engine().totalSec();
    MotionModel& motion = app->motion().model();
    movementAt8(motion, total);
    ASSERT_EQ(motion.incs().size(), 1u);
    const MotionModel::Incident incident = motion.incs()[0];
    ASSERT_EQ(incident.cams, std::vector<Camera>{Camera::leftRepeater});
    edit().renderInc();
    EXPECT_TRUE(edit().incBar()->isHidden());  // watching
    EXPECT_EQ(app->chrome().incH(), 0);

    enter();
    EXPECT_FALSE(edit().incBar()->isHidden());
    EXPECT_EQ(app->chrome().incH(), 38);
    EXPECT_EQ(app->chrome().tlHeight(), 214 + 46);
    ASSERT_EQ(inBar<IncChip>(edit()).size(), 1u);
    EXPECT_EQ(inBar<IncChip>(edit())[0]->time, TimeText::whole(incident.a));
    EXPECT_TRUE(inBar<Btn>(edit()).empty());  // nothing chosen yet

    // A chip picked plays its incident and offers the two ways to cut it.
    edit().setSel(TimeRange{1, 2});
    QTest::mouseClick(inBar<IncChip>(edit())[0], Qt::LeftButton);
    QApplication::processEvents();  // the old row goes once its click is over
    EXPECT_EQ(edit().model().selInc, 0);
    EXPECT_FALSE(edit().selRange());
    ASSERT_TRUE(spinUntil([&] { return engine().isPlaying(); }, 10));
    EXPECT_GE(now(), incident.a - 0.1);
    ASSERT_EQ(inBar<IncChip>(edit()).size(), 1u);
    EXPECT_TRUE(inBar<IncChip>(edit())[0]->selected());
    QStringList labels;
    for (QLabel* label : inBar<QLabel>(edit())) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Incident 1: %1 - %2 \u00B7 L Repeater")
                                    .arg(TimeText::whole(incident.a), TimeText::whole(incident.b))))
        << labels.join(" | ").toStdString();
    const std::vector<Btn*> buttons = inBar<Btn>(edit());
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->title(), "Auto-build");
    EXPECT_EQ(buttons[1]->title(), "Cut it live");

    // Auto-build keeps the incident and follows the action.
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(timeline().cuts(), EditModel::cutsAround({incident.a, incident.b}, total));
    const auto has = [&](Camera camera, double t) {
        const EventTimeline& tl = engine().timeline();
        return tl.slots[size_t(tl.slotIndex(t))].urls.count(camera) > 0;
    };
    std::vector<Switch> angles;
    for (const MotionModel::Switch& sw : motion.autoAngles(incident.a, incident.b, has)) angles.push_back({sw.t, sw.cam});
    EXPECT_EQ(timeline().switches(), angles);
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_EQ(angles[1].cam, Camera::leftRepeater);
    EXPECT_EQ(EditModel::dominant(angles, incident.a, incident.b), Camera::leftRepeater);
    EXPECT_DOUBLE_EQ(timeline().viewA(), std::max(incident.a - 2, 0.0));
    EXPECT_EQ(app->chrome().status().text(),
              QStringLiteral("Story built from incident 1: %1 following the action. Press Play to watch it. Change any "
                             "shot by clicking a camera at the playhead, then Export.")
                  .arg(TimeText::clock(incident.b - incident.a)));
    EXPECT_EQ(edit().model().mainBase, Camera::front);
    EXPECT_TRUE(stored(saved()));
    ASSERT_TRUE(spinUntil([&] { return engine().isPlaying() && now() > angles[1].t + 0.2; }, 15));
    EXPECT_TRUE(spinUntil([&] { return engine().mainCamera() == Camera::leftRepeater; }, 5));
    picture("edit-story.png");

    // Cut it live: the incident from its start on the front camera, each camera press a switch
    // at once, and its end pauses, also after leaving edit mode.
    QTest::mouseClick(inBar<Btn>(edit())[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(timeline().switches(), std::vector<Switch>{Switch{}});
    ASSERT_EQ(edit().model().liveEnd, incident.b);
    EXPECT_FALSE(app->screen().grid()->live->isHidden());
    EXPECT_EQ(app->chrome().status().text(),
              "Incident 1 is playing. Click a camera, or press 1-6, the moment you want to cut to it.");
    ASSERT_TRUE(spinUntil([&] { return engine().isPlaying(); }, 10));
    picture("edit-live.png");
    key(Qt::Key_2);
    release(Qt::Key_2);
    EXPECT_FALSE(edit().model().held);
    EXPECT_EQ(engine().mainCamera(), Camera::back);
    // A second press at the same moment replaces the first; a user's comes a moment later.
    const double firstPress = timeline().switches().back().t;
    ASSERT_TRUE(spinUntil([&] { return now() > firstPress + 0.05; }, 5));
    key(Qt::Key_2);
    release(Qt::Key_2);
    ASSERT_EQ(timeline().switches().size(), 3u);  // pressed twice, recorded twice
    EXPECT_EQ(timeline().switches()[2].cam, Camera::back);
    EXPECT_LE(timeline().switches()[1].t, timeline().switches()[2].t);
    QTest::mouseClick(edit().editBtn(), Qt::LeftButton);
    EXPECT_TRUE(edit().incBar()->isHidden());
    app->screen().setRate(4);
    ASSERT_TRUE(spinUntil([&] { return !edit().model().liveEnd; }, 30));
    EXPECT_TRUE(spinUntil([&] { return !engine().isPlaying() && !engine().isStarting(); }, 5));
    // The tick that ends the cut may come late on a loaded machine, and at rate 4 the picture
    // moves on a quarter of a second per tick: it pauses at the end, not before, and soon after.
    EXPECT_GE(now(), incident.b - 0.1);
    EXPECT_LT(now(), incident.b + 1.5);
    EXPECT_TRUE(app->screen().grid()->live->isHidden());
    EXPECT_EQ(app->chrome().status().text(), "That's your cut. Press Play to watch it, fix any shot, then Export.");
    app->chrome().status().clear();
    spinFor(0.2);  // a negative check: the ticks meanwhile say it no more
    EXPECT_TRUE(app->chrome().status().text().isEmpty());
}
