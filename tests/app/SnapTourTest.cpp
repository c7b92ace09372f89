// The screenshot tour and its self-tests, their steps run in order without the timetable's waits.
#include "PlaybackFixture.h"

#include "FootageTree.h"
#include "app/PlaySweep.h"
#include "edit/EditModel.h"
#include "edit/TimelineView.h"
#include "kit/PopMenu.h"
#include "platform/Defaults.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/OutputDir.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <stdexcept>

namespace {
// ZENTREL_SNAP and the private temporary folder of one test, ZENTREL_TEST as given.
class TourEnvironment {
public:
    TourEnvironment(const QString& snaps, const char* test) {
        setenv("ZENTREL_SNAP", snaps.toUtf8().constData(), 1);
        setenv("XDG_RUNTIME_DIR", run.path().toUtf8().constData(), 1);
        if (test) setenv("ZENTREL_TEST", test, 1);
    }
    ~TourEnvironment() {
        for (const char* name : {"ZENTREL_SNAP", "XDG_RUNTIME_DIR", "ZENTREL_TEST"}) unsetenv(name);
    }
    QString report(const QString& name) const { return run.filePath("Zentrel/" + name); }

    QTemporaryDir run;
};

// Runs the steps in order, a pop-up menu's step until its picture is taken and it has closed.
void runSteps(const std::vector<SnapTour::Step>& steps) {
    for (const SnapTour::Step& step : steps) {
        step.run();
        ASSERT_TRUE(spinUntil([] { return !PopMenu::current(); }, 10));
        spinPosted();
    }
}

bool isReport(const QString& output) { return output.endsWith(".txt"); }
}  // namespace

// A recording shown: every picture of the tour is written into a folder made with its parents,
// and the pick test gives the Back switch made at the recording's length less 5 s (it is shorter
// than 25 s).
TEST_F(PlaybackTest, TheTourPicturesEveryScreenAndWritesThePickTest) {
    const QString snaps = testOutputDir() + "/tour/snaps";
    QDir(testOutputDir() + "/tour").removeRecursively();
    const TourEnvironment env(snaps, nullptr);
    launchOnFootage();
    Defaults::standard().remove(EditModel::editKey(saved().id));  // no edit saved by an earlier test
    open(saved());
    Defaults::standard().set("lastSeenVersion", "0.9.0");
    app->maybeShowWhatsNew();

    const std::vector<SnapTour::Step> steps = app->tour().timetable();
    ASSERT_EQ(steps.back().output, "15-update-current");
    runSteps(steps);

    for (const SnapTour::Step& step : steps) {
        if (step.output.isEmpty() || isReport(step.output)) continue;
        const QImage picture(snaps + "/" + step.output + ".png");
        EXPECT_FALSE(picture.isNull()) << step.output.toStdString();
        EXPECT_GT(picture.width(), 100) << step.output.toStdString();
    }
    EXPECT_EQ(QImage(snaps + "/01-watch.png").size(), app->chrome().contentView()->size());

    const double total = app->screen().engine()->totalSec();
    const QString pick = QString::fromUtf8(readFile(env.report("pick-test.txt")));
    const QRegularExpression form(R"(^\["0\.0:0", "(\d+\.\d+):1"\] now=\d+\.\d+ cam=[0-5] main=[0-5]$)");
    const QRegularExpressionMatch match = form.match(pick);
    ASSERT_TRUE(match.hasMatch()) << pick.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), total - 5, 0.05);
    EXPECT_EQ(QDir(env.run.filePath("Zentrel")).entryList(QDir::Files | QDir::Hidden), QStringList{"pick-test.txt"});
}

// Nothing shown: no pick test and no clip menu (fewer than five rows); the sheets still come.
TEST_F(WindowTest, WithoutARecordingTheTourPicturesOnlyWhatIsThere) {
    QTemporaryDir dir;
    const TourEnvironment env(dir.filePath("snaps"), nullptr);
    launch();
    runSteps(app->tour().timetable());
    EXPECT_FALSE(QFileInfo::exists(env.report("pick-test.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("snaps/10-clip-menu.png")));
    for (const char* name : {"01-watch", "02-speed-menu", "07-settings", "08-shortcuts", "11-about",
                             "14-update-available", "15-update-current"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QString("snaps/%1.png").arg(name)))) << name;
}

TEST(PlaySweep, Verdict) {
    struct Case {
        bool playing;
        double t0, t1, t2;
        const char* verdict;
    };
    for (const Case& c : {Case{true, 0, 1.5, 4.0, "PASS"}, Case{false, 0, 1.5, 4.0, "FAIL"},
                          Case{true, 0, 0.5, 3.0, "FAIL"}, Case{true, 0, 3.0, 5.5, "FAIL"},
                          Case{true, 0, 1.5, 3.5, "FAIL"}, Case{true, 0, 1.5, 4.7, "FAIL"},
                          Case{true, 10, 11.4, 14.0, "PASS"}})
        EXPECT_EQ(PlaySweep::verdict(c.playing, c.t0, c.t1, c.t2), c.verdict) << c.t0 << " " << c.t1 << " " << c.t2;
}

namespace {
// One Recent recording of three 4 s clips that starts at 16:29:42, the time the carry-over
// check opens.
class OneRecordingTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        if (!root.isEmpty()) return;
        static QTemporaryDir dir;
        root = dir.filePath("TeslaCam");
        FootageTree::Recording recent;
        recent.start = QDateTime(QDate(2024, 6, 2), QTime(16, 29, 42));
        recent.clips = 3;
        recent.gap = 4;
        recent.clip.width = 320;
        recent.clip.height = 208;
        recent.clip.seconds = 4;
        const FootageResult written = FootageTree::write(root, {recent});
        if (!written.ok()) throw std::runtime_error(written.error.toStdString());
    }
    void launchOnFootage() {
        launch();
        app->folders().openFolder(root);
        ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 1; }, 20));
    }
    static QString root;
};
QString OneRecordingTest::root;
}  // namespace

TEST_F(OneRecordingTest, CarryOverOpensItsRecordingAndReportsCutsStatusAndPlayback) {
    QTemporaryDir dir;
    const TourEnvironment env(dir.filePath("snaps"), "carryover");
    launchOnFootage();
    const std::vector<SnapTour::Step> carry = app->tour().carryOverSteps();
    EXPECT_EQ(app->tour().timetable().size(), app->tour().tourSteps().size() + carry.size());
    ASSERT_EQ(carry.size(), 4u);

    carry[0].run();  // no recording of that id
    carry[1].run();  // the 16:29:42 one
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine() && app->screen().engine()->isPlaying(); }, 20));
    app->edit().setEdit(true);
    app->edit().setSel(TimeRange{1, 2});
    app->edit().removeSel();

    carry[2].run();
    const QString first = QString::fromUtf8(readFile(env.report("carry.txt")));
    EXPECT_EQ(first, "cuts=1 status=" + app->chrome().status().text());
    ASSERT_TRUE(spinUntil([&] { return !app->screen().engine()->isPlaying(); }, 5));
    carry[3].run();
    const QString both = QString::fromUtf8(readFile(env.report("carry.txt")));
    EXPECT_TRUE(both.startsWith(first + " playing=false time=")) << both.toStdString();
    EXPECT_TRUE(QRegularExpression(R"(time=\d+\.\d+$)").match(both).hasMatch()) << both.toStdString();
}

// The sweep opens the recording, plays it and writes its line and "DONE"; no pictures.
TEST_F(OneRecordingTest, PlaySweepReportsEachRecordingThenDone) {
    QTemporaryDir dir;
    const TourEnvironment env(dir.filePath("snaps"), "playsweep");
    launchOnFootage();
    const std::vector<SnapTour::Step> steps = app->tour().timetable();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].at, 6);
    const EventRecord& event = app->panel().allEvents().front();
    Defaults::standard().remove(EditModel::editKey(event.id));  // no edit saved by an earlier test
    steps[0].run();
    EXPECT_EQ(readFile(env.report("sweep.txt")), "events=1\n");
    ASSERT_TRUE(spinUntil([&] { return readFile(env.report("sweep.txt")).endsWith("DONE\n"); }, 30));

    const QString text = QString::fromUtf8(readFile(env.report("sweep.txt")));
    const QRegularExpression form(QString(R"(^events=1\n(PASS|FAIL) id=%1 2024-06-02 16:29:42 %2 total=11s )"
                                          R"(start=(\d+\.\d) t1=(\d+\.\d) t2=(\d+\.\d) playing=(true|false) cuts=\[\] )"
                                          R"(saved=false\nDONE\n$)")
                                      .arg(event.id, event.kind));
    const QRegularExpressionMatch line = form.match(text);
    ASSERT_TRUE(line.hasMatch()) << text.toStdString();
    EXPECT_EQ(line.captured(1), PlaySweep::verdict(line.captured(5) == "true", line.captured(2).toDouble(),
                                                   line.captured(3).toDouble(), line.captured(4).toDouble()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("snaps")));
}
