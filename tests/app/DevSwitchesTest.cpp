// The developer switches: the demo placement, the demo of a day, the motion demo, and that
// only developer builds heed them.
#include "PlaybackFixture.h"

#include "app/Build.h"
#include "browser/MiniCalendar.h"
#include "edit/TimelineView.h"
#include "platform/HostClock.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/Files.h"

#include <QFileInfo>
#include <QMenuBar>
#include <QTemporaryDir>
#include <cstdlib>

TEST(DevSwitches, DemoSizeAndCameraPresses) {
    const std::vector<std::pair<std::optional<QString>, QSize>> sizes{
        {"1600,900", {1600, 900}}, {"1600,,900", {1600, 900}}, {"1600", {1300, 820}},
        {"1600,900,1", {1300, 820}}, {"w1600,900", {1300, 820}}, {std::nullopt, {1300, 820}}};
    for (const auto& [value, size] : sizes) EXPECT_EQ(DevSwitches::demoSize(value), size) << value.value_or("unset").toStdString();

    const std::vector<DevSwitches::Press> presses =
        DevSwitches::demoCuts("4:Back,9:L Pillar,4:back,4:Back:x,x:Back,Back,,-2:R Repeater");
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].seconds, 4);
    EXPECT_EQ(presses[0].camera, Camera::back);
    EXPECT_EQ(presses[1].seconds, 9);
    EXPECT_EQ(presses[1].camera, Camera::leftPillar);
    EXPECT_EQ(presses[2].seconds, -2);
    EXPECT_EQ(presses[2].camera, Camera::rightRepeater);
}

TEST_F(WindowTest, DemoPlacementSizesTheWindowAndWritesItsContentRectangle) {
    launch();
    QTemporaryDir dir;
    const QString file = dir.filePath("frame.txt");
    setenv("ZENTREL_DEMO_SIZE", "1600,,900", 1);
    app->placeForDemo(file);
    unsetenv("ZENTREL_DEMO_SIZE");

    KeyWindow* window = app->chrome().window();
    EXPECT_EQ(window->frameGeometry(), QRect(60, 70, 1600, 900));
    // The window's whole area inside the decoration, its menu bar too: with no decoration, the
    // frame itself (60,70,1600,900).
    const QRect inside = window->geometry();
    EXPECT_EQ(QString::fromUtf8(readFile(file)),
              QString("%1,%2,%3,%4").arg(inside.x()).arg(inside.y()).arg(inside.width()).arg(inside.height()));
    EXPECT_EQ(window->menuBar()->mapToGlobal(QPoint()), inside.topLeft());
}

// ZENTREL_DEMO_FRAME and ZENTREL_SNAP act at once, and only in a developer build: the placement
// is written, the tour moves the window far off the screen.
TEST_F(WindowTest, SwitchesCountOnlyInDeveloperBuilds) {
    QTemporaryDir dir;
    const QString file = dir.filePath("frame.txt");
    setenv("ZENTREL_DEMO_FRAME", file.toUtf8().constData(), 1);
    setenv("ZENTREL_SNAP", dir.filePath("snaps").toUtf8().constData(), 1);
    launch();
    EXPECT_EQ(QFileInfo::exists(file), Build::dev);
    EXPECT_EQ(app->chrome().window()->frameGeometry().bottomRight().x() < -4000, Build::dev);
}

namespace {
class DemoSwitches {
public:
    DemoSwitches(const char* event, const char* cuts) {
        setenv("ZENTREL_DEMO_EVENT", event, 1);
        setenv("ZENTREL_DEMO_EDIT", "1", 1);
        setenv("ZENTREL_DEMO_CUTS", cuts, 1);
    }
    ~DemoSwitches() {
        for (const char* name : {"ZENTREL_DEMO_EVENT", "ZENTREL_DEMO_EDIT", "ZENTREL_DEMO_CUTS"}) unsetenv(name);
    }
};

std::vector<Camera> camerasOf(const std::vector<EditState::Switch>& switches) {
    std::vector<Camera> cameras;
    for (const EditState::Switch& s : switches) cameras.push_back(s.cam);
    return cameras;
}
}  // namespace

// The day is selected, the recording of that time opens, and 6 s later edit mode comes with the
// camera presses, each after its own seconds (a negative number at once).
TEST_F(PlaybackTest, DemoDayOpensItsRecordingThenEditsAndSwitchesCameras) {
    launchOnFootage();
    const DemoSwitches demo("12:03:00", "1:Back,4:back,-3:L Pillar");
    const double start = HostClock::now();
    app->devSwitches().demoDay("2024-05-01");
    EXPECT_EQ(app->panel().calendar()->selected(), std::set<QString>{"2024-05-01"});
    ASSERT_TRUE(spinUntil([&] { return app->screen().currentEventID() == following().id && app->screen().engine(); }, 20));

    ASSERT_TRUE(spinUntil([&] { return app->edit().editMode(); }, 15));
    EXPECT_GE(HostClock::now() - start, 6.0);
    TimelineView& timeline = *app->screen().timeline();
    ASSERT_TRUE(spinUntil([&] { return timeline.switches().size() == 3; }, 5));
    EXPECT_EQ(camerasOf(timeline.switches()), (std::vector<Camera>{Camera::front, Camera::leftPillar, Camera::back}));
    EXPECT_GE(HostClock::now() - start, 7.0);
}

// Without a recording of that time nothing opens, and edit mode and the presses follow at once.
TEST_F(PlaybackTest, DemoDayWithoutItsRecordingGoesOnAtOnce) {
    launchOnFootage();
    open(saved());
    // Away from the start, where a press would take the place of the first camera.
    bool there = false;
    app->screen().engine()->seek(2, [&] { there = true; });
    ASSERT_TRUE(spinUntil([&] { return there; }, 10));
    const DemoSwitches demo("23:59:59", "0:R Pillar");
    app->devSwitches().demoDay("2024-05-01");
    ASSERT_TRUE(spinUntil([&] { return app->screen().timeline()->switches().size() == 2; }, 3));
    EXPECT_TRUE(app->edit().editMode());
    EXPECT_EQ(app->screen().timeline()->switches().back().cam, Camera::rightPillar);
    EXPECT_EQ(app->screen().currentEventID(), saved().id);
}

// One mark, 1 s into the recording: the report counts it and it plays from 0 on its camera.
TEST_F(PlaybackTest, MotionDemoReportsTheMarksAndPlaysTheFirst) {
    launchOnFootage();
    open(saved());
    PlaybackEngine& engine = *app->screen().engine();
    engine.pause();
    engine.seek(9);
    std::vector<double> back(40, 0.0);
    back[3] = 5;  // at 1.0 s
    MotionModel& model = app->motion().model();
    model.reset();
    model.add(0, {{Camera::back, back}, {Camera::front, std::vector<double>(40, 0.0)}});
    model.compute(engine.totalSec(), 7);
    ASSERT_EQ(model.marks().size(), 1u);
    ASSERT_EQ(model.marks()[0].cam, Camera::back);

    QTemporaryDir dir;
    const QString file = dir.filePath("motion.txt");
    const double start = HostClock::now();
    app->runMotionDemo(file);
    EXPECT_EQ(readFile(file), "1 marks");
    ASSERT_TRUE(spinUntil([&] { return engine.mainCamera() == Camera::back; }, 8));
    EXPECT_GE(HostClock::now() - start, 3.5);
    ASSERT_TRUE(spinUntil([&] { return engine.isPlaying(); }, 5));
    EXPECT_LT(engine.currentTime(), 2.0);
}
