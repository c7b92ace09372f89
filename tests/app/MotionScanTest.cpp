// The motion scan of the recording on screen, on generated footage of a parked car: still
// pictures in every camera, a light square crossing the left repeater in one clip.
#include "ListFixture.h"

#include "FootageTree.h"
#include "core/Core.h"
#include "core/MotionCache.h"
#include "edit/TimelineView.h"
#include "kit/Btn.h"
#include "kit/Scrub.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/IncChip.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace {
constexpr double kFrom = 1.5, kTo = 3.0;  // the square crosses the left repeater of clip 1
constexpr double kSens = 7;

// Lets the scan read a clip only when the test says so; counts the clips asked for by the file
// name of their front camera.
class Gate {
public:
    MotionScan::Measure measure(std::shared_ptr<Gate> self) {
        return [self](const std::map<QString, QString>& files) {
            {
                std::unique_lock lock(self->mutex_);
                const int n = int(self->asked_.size());
                const auto front = files.find("front");
                self->asked_.push_back(front != files.end() ? QFileInfo(front->second).fileName() : QString());
                self->wake_.wait(lock, [&] { return n < self->allowed_; });
            }
            auto result = Core::shared().motion(files);
            std::lock_guard lock(self->mutex_);
            ++self->done_;
            return result;
        };
    }
    void allow(int clips) {
        std::lock_guard lock(mutex_);
        allowed_ = clips;
        wake_.notify_all();
    }
    void open() { allow(INT_MAX); }
    int asked() {
        std::lock_guard lock(mutex_);
        return int(asked_.size());
    }
    int askedOf(const QString& namePrefix) {
        std::lock_guard lock(mutex_);
        return int(std::count_if(asked_.begin(), asked_.end(), [&](const QString& n) { return n.startsWith(namePrefix); }));
    }
    int done() {
        std::lock_guard lock(mutex_);
        return done_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<QString> asked_;
    int allowed_ = 0;
    int done_ = 0;
};

// What a parked car's camera sees: 4 s of still pictures, 320 x 208.
ClipPlan parkedClip() {
    ClipPlan plan;
    plan.still = true;
    plan.width = 320;
    plan.height = 208;
    plan.seconds = 4;
    return plan;
}

double maxOf(const std::vector<TimelineView::Score>& lane, double from, double to) {
    double z = -1e9;
    for (const auto& s : lane)
        if (s.t >= from && s.t <= to) z = std::max(z, s.z);
    return z;
}
}  // namespace

// Two parked-car recordings of three 4 s clips (320 x 208):
//  - `moving` (RecentClips, listed as "Clips"), the square in clip 1's left repeater;
//  - `parked` (a Saved event), every picture still.
class MotionScanTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        if (!root.isEmpty()) return;
        static QTemporaryDir dir;  // lives for the program
        root = dir.filePath("TeslaCam");
        FootageTree::Recording moving;
        moving.kind = FootageTree::Kind::Recent;
        moving.start = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        moving.clips = 3;
        moving.clip = parkedClip();
        moving.tweak = [](int c, const QString& camera, ClipPlan& plan) {
            if (c == 1 && camera == "left_repeater") {
                plan.blockFrom = kFrom;
                plan.blockTo = kTo;
            }
            return true;
        };
        FootageTree::Recording parked;
        parked.kind = FootageTree::Kind::Saved;
        parked.start = QDateTime(QDate(2024, 5, 1), QTime(11, 0));
        parked.clips = 3;
        parked.clip = parkedClip();

        const FootageResult written = FootageTree::write(root, {moving, parked});
        if (!written.ok()) throw std::runtime_error(written.error.toStdString());
    }

    void SetUp() override {
        WindowTest::SetUp();
        setenv("ZENTREL_REDUCE_MOTION", "1", 1);
        Defaults::standard().remove("motion");
        Defaults::standard().remove("sens");
    }
    void TearDown() override {
        gate->open();  // no worker stays waiting on it
        WindowTest::TearDown();
        Defaults::standard().remove("motion");
        unsetenv("ZENTREL_REDUCE_MOTION");
    }

    // Launches on the footage and waits until the recording the list opens first plays; then the
    // scans read through `gate` under the "motion" setting given.
    void launchWith(const QString& motion, bool gated = false) {
        launch();
        app->folders().openFolder(root);
        ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 2; }, 20));
        ASSERT_TRUE(spinUntil([&] { return app->screen().engine() && app->screen().engine()->isPlaying(); }, 30));
        ASSERT_TRUE(waitUncovered(*app));  // the loading view takes the clicks until it has gone
        if (!motion.isEmpty()) Defaults::standard().set("motion", motion);
        if (gated) app->motion().measure = gate->measure(gate);
        else gate->open();
    }

    const EventRecord& record(const QString& kind) const {
        for (const EventRecord& e : app->panel().allEvents())
            if (e.kind == kind) return e;
        throw std::runtime_error(("no " + kind + " recording").toStdString());
    }
    const EventRecord& moving() const { return record("Clips"); }
    const EventRecord& parked() const { return record("Saved"); }

    void open(const EventRecord& event) {
        app->load(event);
        ASSERT_TRUE(waitPlaying(*app, event.id)) << app->chrome().status().text().toStdString();
    }
    // The last clip's readings are in the model: the scan of the recording on screen is done.
    bool scanned() const {
        const auto& raw = app->motion().model().raw();
        const auto front = raw.find(Camera::front);
        return front != raw.end() && !front->second.empty() &&
               front->second.back().t > app->screen().engine()->timeline().slots.back().startSec();
    }
    bool waitScanned() { return spinUntil([&] { return scanned(); }, 60); }
    double clipStart(int clip) const { return app->screen().engine()->timeline().slots[size_t(clip)].startSec(); }
    QString status() const { return app->chrome().status().text(); }
    bool buttonsShown() const {
        QWidget* bar = app->chrome().barStack();
        return app->motion().pmBtn()->isVisibleTo(bar) && app->motion().nmBtn()->isVisibleTo(bar);
    }
    const CamView* tile(Camera camera) const {
        return app->screen().grid()->tileViews[size_t(Cameras::raw(camera))];
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    static QString root;
};

QString MotionScanTest::root;

TEST_F(MotionScanTest, MarksOfTheMovingCameraReachTheLanesPinsScrubButtonsAndTiles) {
    launchWith("all");
    open(moving());
    ASSERT_TRUE(waitScanned());
    const TimelineView& timeline = *app->screen().timeline();
    const double from = clipStart(1) + kFrom, to = clipStart(1) + kTo + 0.25;

    EXPECT_TRUE(timeline.hasMotion());
    ASSERT_EQ(timeline.motion().size(), 6u);  // every camera has a lane
    for (const auto& [camera, lane] : timeline.motion()) {
        EXPECT_EQ(lane.size(), app->motion().model().raw().at(camera).size());
        if (camera == Camera::leftRepeater) {
            EXPECT_GE(maxOf(lane, from, to), kSens);
            EXPECT_LT(maxOf(lane, 0, from - 0.25), kSens);
            EXPECT_LT(maxOf(lane, to + 0.25, 1e9), kSens);
        } else {
            EXPECT_LT(maxOf(lane, 0, 1e9), kSens) << Cameras::key(camera).toStdString();
        }
    }

    ASSERT_FALSE(timeline.pins().empty());
    std::vector<double> starts;
    for (const TimelineView::Pin& pin : timeline.pins()) {
        EXPECT_EQ(pin.cam, Camera::leftRepeater);
        EXPECT_GE(pin.t, from);
        EXPECT_LE(pin.t, to);
        starts.push_back(pin.t);
    }
    // The scrub bar takes them as snap targets: a press a few pixels off a mark lands on it.
    Scrub* scrub = app->screen().scrub();
    EXPECT_EQ(scrub->snapTo, starts);
    const QPoint nearMark(int(scrub->position(starts.front())) + 4, scrub->height() / 2);
    QTest::mousePress(scrub, Qt::LeftButton, {}, nearMark);
    EXPECT_DOUBLE_EQ(scrub->value(), starts.front());
    QTest::mouseRelease(scrub, Qt::LeftButton, {}, nearMark);
    EXPECT_TRUE(buttonsShown());
    EXPECT_FALSE(app->motion().model().incs().empty());

    // The moving camera's tile has a full bar where the square moves; the others stay low.
    const double total = app->screen().engine()->totalSec();
    for (Camera camera : Cameras::allCases) {
        const std::vector<double>& bars = tile(camera)->bars();
        ASSERT_EQ(bars.size(), size_t(std::max(1, tile(camera)->width() / 2)));
        const size_t peak = size_t(std::max_element(bars.begin(), bars.end()) - bars.begin());
        if (camera == Camera::leftRepeater) {
            EXPECT_EQ(bars[peak], 1.0);
            EXPECT_GE(peak, size_t(from / total * double(bars.size())));
            EXPECT_LE(peak, size_t(to / total * double(bars.size())));
        } else {
            EXPECT_LT(bars[peak], kSens / 15);
        }
    }

    // In edit mode the incident bar has a chip per incident with its cameras, and the timeline
    // its lanes and pins: the picture.
    app->edit().setEdit(true);
    const QList<IncChip*> chips = app->edit().incBar()->findChildren<IncChip*>();
    ASSERT_EQ(size_t(chips.size()), app->motion().model().incs().size());
    EXPECT_EQ(chips.front()->cams, std::vector<Camera>{Camera::leftRepeater});
    spinPosted();  // the layouts edit mode asks for
    EXPECT_TRUE(shot(app->chrome().window()).save(testOutputDir() + "/motion-scan.png"));
}

TEST_F(MotionScanTest, ASecondOpenReadsTheCachedReadings) {
    launchWith("all");
    open(moving());
    ASSERT_TRUE(waitScanned());
    const size_t readings = app->motion().model().raw().at(Camera::front).size();

    // Clip 0's left repeater is still; its cache now says otherwise, which only a read of the
    // cache can show.
    const QString file = app->screen().engine()->timeline().slots[0].urls.at(Camera::leftRepeater);
    const QString cache = MotionCache::pathFor(file);
    ASSERT_TRUE(QFile::exists(cache));
    std::vector<double> series(15, 0.0);
    series[6] = 40;  // the reading at 7 x 0.25 = 1.75 s
    MotionCache::save(cache, series);

    open(parked());
    open(moving());
    ASSERT_TRUE(waitScanned());
    EXPECT_EQ(app->motion().model().raw().at(Camera::front).size(), readings);  // read afresh, not added
    const std::vector<TimelineView::Pin>& pins = app->screen().timeline()->pins();
    ASSERT_FALSE(pins.empty());
    EXPECT_DOUBLE_EQ(pins.front().t, 1.75);
    EXPECT_EQ(pins.front().cam, Camera::leftRepeater);
    EXPECT_GT(pins.back().t, clipStart(1));  // the square is still found
    QFile::remove(cache);
}

TEST_F(MotionScanTest, ProgressNamesEachClipAndTheEndSaysWhatWasFoundInEditModeToo) {
    launchWith("all", true);
    open(parked());
    // Playback has started (its start message is written): from here on the messages are the scan's.
    gate->allow(1);
    ASSERT_TRUE(spinUntil([&] { return status() == "Looking for motion 2 / 3..."; }, 30)) << status().toStdString();

    // In edit mode the edit's own message stays while clips are read...
    app->edit().model().editMode = true;
    app->chrome().status().show("Drag on the timeline to select a part.");
    gate->allow(2);
    ASSERT_TRUE(spinUntil([&] { return gate->asked() == 3; }, 30));
    spinPosted();  // the third clip's progress was posted before it was asked for
    EXPECT_EQ(status(), "Drag on the timeline to select a part.");

    // ...and the outcome replaces it.
    gate->allow(3);
    ASSERT_TRUE(waitScanned());
    EXPECT_EQ(status(), "No unusual movement found.");
    EXPECT_TRUE(app->screen().timeline()->pins().empty());
    EXPECT_FALSE(buttonsShown());
}

// The first clip's progress is written while the cameras get ready (held back here by a second);
// the start of playback has nothing of its own to say for a recording without a trigger, and
// leaves it on the line.
TEST_F(MotionScanTest, TheFirstClipsProgressOutlastsTheStartOfPlayback) {
    launchWith("all", true);
    struct SlowStart {
        SlowStart() { setenv("ZENTREL_SLOW", "1", 1); }
        ~SlowStart() { unsetenv("ZENTREL_SLOW"); }
    } slow;
    app->load(moving());
    ASSERT_TRUE(spinUntil([&] { return status() == "Looking for motion 1 / 3..."; }, 30)) << status().toStdString();
    ASSERT_TRUE(waitPlaying(*app, moving().id));
    EXPECT_EQ(status(), "Looking for motion 1 / 3...");
    gate->allow(1);
    ASSERT_TRUE(spinUntil([&] { return status() == "Looking for motion 2 / 3..."; }, 30)) << status().toStdString();
}

// A failed open leaves its error on the status line while the scan of the recording still on
// screen ends: the scan's progress and outcome do not replace it.
TEST_F(MotionScanTest, AnErrorOnTheStatusLineOutlastsTheScan) {
    launchWith("all", true);
    open(moving());
    ASSERT_TRUE(spinUntil([&] { return gate->asked() == 1; }, 30));

    EventRecord broken = parked();
    broken.id = "000000000000";
    for (ClipRecord& clip : broken.clips) clip.files.erase("front");
    app->load(broken);
    ASSERT_TRUE(spinUntil([&] { return status() == "These clips could not be opened."; }, 20));

    gate->open();
    ASSERT_TRUE(waitScanned());
    EXPECT_EQ(status(), "These clips could not be opened.");
    EXPECT_FALSE(app->screen().timeline()->pins().empty());  // the marks are still shown
}

TEST_F(MotionScanTest, AScanSupersededByTheNextRecordingShowsNothingOnItAndStops) {
    launchWith("all", true);
    app->load(moving());
    ASSERT_TRUE(spinUntil([&] { return gate->asked() == 1; }, 30));
    open(parked());
    ASSERT_TRUE(spinUntil([&] { return gate->asked() == 2; }, 30));

    gate->open();
    ASSERT_TRUE(waitScanned());
    spinFor(0.2);  // a negative check: the first scan reads no further clip
    EXPECT_EQ(gate->askedOf("2024-05-01_10-"), 1);
    size_t ownReadings = 0;
    for (const auto& [camera, lane] : app->screen().timeline()->motion())
        if (camera == Camera::front) ownReadings = lane.size();
    EXPECT_EQ(ownReadings, 3 * 15u);  // the parked recording's own three clips, nothing more
    EXPECT_TRUE(app->screen().timeline()->pins().empty());
    EXPECT_TRUE(app->screen().scrub()->snapTo.empty());
    EXPECT_FALSE(buttonsShown());
}

TEST_F(MotionScanTest, AScanWhoseWindowHasGoneStopsBeforeItsNextClip) {
    launchWith("all", true);
    app->load(moving());
    ASSERT_TRUE(spinUntil([&] { return gate->asked() == 1; }, 30));
    app.reset();
    gate->open();
    ASSERT_TRUE(spinUntil([&] { return gate->done() == 1; }, 30));
    spinFor(0.2);  // a negative check: no further clip is asked for
    EXPECT_EQ(gate->asked(), 1);
}

// The setting read when a recording is shown: "rec" leaves Saved events out; unset scans
// nothing and clears what the scan before it showed.
TEST_F(MotionScanTest, TheMotionSettingSaysWhichRecordingsAreScanned) {
    launchWith("all");
    open(moving());
    ASSERT_TRUE(waitScanned());
    ASSERT_TRUE(buttonsShown());

    struct Case {
        const char* motion;  // "" unset
        bool saved;
        bool scanned;
    };
    for (const Case c : {Case{"", false, false}, Case{"rec", true, false}, Case{"rec", false, true}}) {
        SCOPED_TRACE(std::string(c.motion) + (c.saved ? " Saved" : " Clips"));
        if (*c.motion) Defaults::standard().set("motion", c.motion);
        else Defaults::standard().remove("motion");
        open(c.saved ? parked() : moving());
        const TimelineView& timeline = *app->screen().timeline();
        EXPECT_EQ(timeline.hasMotion(), c.scanned);
        if (c.scanned) {
            EXPECT_TRUE(waitScanned());
            EXPECT_FALSE(timeline.pins().empty());
        } else {
            spinFor(0.2);  // a negative check: no scan shows anything meanwhile
            EXPECT_TRUE(timeline.motion().empty());
            EXPECT_TRUE(timeline.pins().empty());
            EXPECT_FALSE(buttonsShown());
            for (Camera camera : Cameras::allCases) {
                const std::vector<double>& bars = tile(camera)->bars();
                EXPECT_TRUE(std::all_of(bars.begin(), bars.end(), [](double b) { return b == 0; }));
            }
        }
    }
}

// One bin per two points of tile width, a score of 15 filling it.
TEST(MotionTileBars, BinTheScoresOverTheRecordingsLength) {
    struct Case {
        std::vector<MotionModel::Score> scores;
        double total;
        int n;
        std::vector<double> bars;
    };
    const std::vector<Case> cases{
        {{{0.25, 30}, {10, 7.5}, {15, -4}}, 20, 4, {1, 0, 0.5, 0}},     // full, half, negative empty
        {{{20, 15}, {25, 3}}, 20, 4, {0, 0, 0, 1}},                       // at and past the end: the last bin
        {{{4.9, 3}, {4.95, 6}}, 20, 4, {0.4, 0, 0, 0}},                   // the highest in a bin
        {{{1, 15}}, 0, 3, {0, 0, 1}},                                     // no length: no bin past the last
        {{}, 20, 0, {0}},                                                 // at least one bin
    };
    for (const Case& c : cases) EXPECT_EQ(MotionScan::tileBars(c.scores, c.total, c.n), c.bars);
    EXPECT_EQ(MotionScan::tileBars({}, 60, 150 / 2).size(), 75u);
}
