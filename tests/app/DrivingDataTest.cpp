// The driving data on the window's camera wall: the card following the clip's data as it plays,
// the no-data panel, place names, the chevrons and the path of the self-driving stretch, and the
// Display menu's choices across a new controller.
#include "ListFixture.h"
#include "WindowFixture.h"

#include "DriveState.h"
#include "FootageTree.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/PopMenu.h"
#include "kit/SelectRow.h"
#include "platform/Defaults.h"
#include "platform/Geocoder.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/HudView.h"
#include "player/OnVideoMenu.h"
#include "player/OverlayPicture.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"
#include "support/DriveMoments.h"
#include "support/EventLoop.h"

#include <QLabel>
#include <QTemporaryDir>
#include <cmath>
#include <stdexcept>

namespace {
constexpr double kClipSeconds = 12;
const QStringList kDisplayKeys{"car", "loc", "heading", "fsdpath", "chevrons", "trend", "balance"};

// Answers every lookup with the position itself, rounded as the names are kept, or holds the
// answers back until asked to give them.
struct Positions {
    bool hold = false;
    std::vector<std::function<void()>> held;
};

class PositionGeocoder : public Geocoder {
public:
    explicit PositionGeocoder(std::shared_ptr<Positions> positions) : positions_(std::move(positions)) {}
    void reverse(double lat, double lon, Done done) override {
        auto answer = [lat, lon, done = std::move(done)] {
            done({{QString::asprintf("%.3f", lat), QString::asprintf("%.3f", lon)}});
        };
        if (positions_->hold)
            positions_->held.push_back(std::move(answer));
        else
            Queue::main(std::move(answer));
    }
    void cancel() override {}

private:
    std::shared_ptr<Positions> positions_;
};

QString placeOf(const Telemetry::Sample& s) { return QString::asprintf("%.3f, %.3f", s.lat, s.lon); }
}  // namespace

// A footage folder of three recordings, newest first:
//  - the drive: two 12 s clips of one drive under FSD, from just after the left signal comes on
//    (slowing down, turning, speeding up again), listed as "Clips";
//  - a Saved and a Sentry recording of one 2 s clip each, without driving data.
class DrivingDataTest : public WindowTest {
protected:
    static void SetUpTestSuite() {
        if (!root.isEmpty()) return;
        static QTemporaryDir dir;  // lives for the program
        root = dir.filePath("TeslaCam");
        ClipPlan clip;  // the front camera's proportions, which the path is drawn for
        clip.width = 494;
        clip.height = 320;

        FootageTree::Recording drive;
        drive.kind = FootageTree::Kind::Recent;
        drive.start = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
        drive.clips = 2;
        drive.gap = kClipSeconds;
        drive.clip = clip;
        drive.clip.seconds = kClipSeconds;
        drive.clip.driveStart = driveStart = leftSignal() + 0.5;

        FootageTree::Recording saved;
        saved.kind = FootageTree::Kind::Saved;
        saved.start = QDateTime(QDate(2024, 5, 2), QTime(8, 0));
        saved.clip = clip;
        saved.clip.seconds = 2;
        saved.clip.drivingData = false;
        FootageTree::Recording sentry = saved;
        sentry.kind = FootageTree::Kind::Sentry;
        sentry.start = QDateTime(QDate(2024, 5, 1), QTime(18, 30));

        const FootageResult written = FootageTree::write(root, {drive, saved, sentry});
        if (!written.ok()) throw std::runtime_error(written.error.toStdString());
    }

    void SetUp() override {
        WindowTest::SetUp();
        setenv("ZENTREL_REDUCE_MOTION", "1", 1);
        Defaults::standard().set("car", "cybertruck");
    }

    void TearDown() override {
        WindowTest::TearDown();
        Geocoder::setFactory({});
        for (const QString& key : kDisplayKeys) Defaults::standard().remove(key);
        unsetenv("ZENTREL_REDUCE_MOTION");
    }

    // Launches on the folder; the drive, listed first, plays with nothing over the window.
    void launchOnDrive() {
        setenv("ZENTREL_FOLDER", root.toLocal8Bit().constData(), 1);
        launch();
        ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 3; }, 20));
        ASSERT_TRUE(waitPlaying(*app, record("Clips").id)) << app->chrome().status().text().toStdString();
        ASSERT_TRUE(waitUncovered(*app));
    }

    const EventRecord& record(const QString& kind) const {
        for (const EventRecord& e : app->panel().allEvents())
            if (e.kind == kind) return e;
        throw std::runtime_error(("no " + kind + " recording").toStdString());
    }

    void open(const QString& kind) {
        app->load(record(kind));
        ASSERT_TRUE(waitPlaying(*app, record(kind).id)) << app->chrome().status().text().toStdString();
    }

    // Pauses there; answers the playhead.
    double pauseAt(double t) {
        PlaybackEngine& engine = *app->screen().engine();
        engine.pause();
        bool done = false;
        engine.seek(t, [&] { done = true; });
        EXPECT_TRUE(spinUntil([&] { return done; }, 10)) << t;
        return engine.currentTime();
    }

    // What the drive's front file holds at the picture the card shows for playhead `t`.
    struct Picture {
        std::int64_t frame = 0;  // in its clip
        DriveState state;
    };
    static Picture driveAt(const EventTimeline& timeline, double t) {
        const int slot = timeline.slotIndex(t);
        const double into = t - timeline.slots[size_t(slot)].startSec() + EventLoader::skip().seconds();
        const ClipPlan plan;
        const std::int64_t frame = std::llround(into * plan.fps);
        return {frame, DriveState::at(driveStart + slot * kClipSeconds + double(frame) / plan.fps, plan.seed)};
    }

    // Pauses the drive there and waits until the card shows that picture's driving data;
    // answers the playhead.
    double showAt(double target) {
        const double t = pauseAt(target);
        const std::int64_t frame = driveAt(app->screen().engine()->timeline(), t).frame;
        EXPECT_TRUE(spinUntil([&] { return card().sample && card().sample->frame == frame; }, 5))
            << "at " << t << " the card shows frame " << (card().sample ? card().sample->frame : -1) << " for " << frame;
        return t;
    }

    CamGrid& wall() const { return *app->screen().grid(); }
    const HudView::Card& card() const { return wall().hud->card(); }

    // Picks `title` in the Display card's row for `key` as a user does: the row's button, then
    // the entry in its menu.
    void choose(const QString& key, const QString& title) {
        OnVideoMenu& menu = *wall().onVideo;
        if (!menu.isOpen()) menu.toggle();
        for (SelectRow* row : menu.rows()) {
            if (row->key() != key) continue;
            int index = 0;
            while (size_t(index) < row->options().size() && row->options()[size_t(index)].title != title) ++index;
            ASSERT_LT(size_t(index), row->options().size()) << title.toStdString();
            QTest::mouseClick(row->btn(), Qt::LeftButton, {}, {10, 15});
            ASSERT_NE(PopMenu::current(), nullptr);
            QWidget* entry = PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(index);
            ASSERT_NE(entry, nullptr);
            QTest::mouseClick(entry, Qt::LeftButton, {}, {20, 15});
            EXPECT_EQ(row->btn()->title(), title);
            return;
        }
        FAIL() << "no row for " << key.toStdString();
    }

    // The row's title as the Display card shows it.
    QString shownChoice(const QString& key) {
        OnVideoMenu& menu = *wall().onVideo;
        if (!menu.isOpen()) menu.toggle();
        for (SelectRow* row : menu.rows())
            if (row->key() == key) return row->btn()->title();
        return {};
    }

    bool chevronsDrawn() const { return !wall().chevrons->picture().shown().isEmpty(); }
    bool pathDrawn() const { return !wall().fsdPath->picture().shown().isEmpty(); }

    static QString root;
    static double driveStart;
};

QString DrivingDataTest::root;
double DrivingDataTest::driveStart = 0;

TEST_F(DrivingDataTest, TheCardFollowsTheClipsDrivingDataInEachClip) {
    launchOnDrive();
    const EventTimeline& timeline = app->screen().engine()->timeline();
    ASSERT_EQ(timeline.slots.size(), 2u);
    std::vector<float> speeds;
    // Slowing for the turn, in it, speeding up after it in the second clip.
    for (double target : {0.3, 5.2, 11.7, 12.4, 20.2}) {
        const double t = showAt(target);
        const DriveState expected = driveAt(timeline, t).state;
        ASSERT_TRUE(card().sample);
        EXPECT_NEAR(card().sample->speed, expected.speed, 1e-3) << t;
        EXPECT_EQ(card().sample->gear, expected.gear);
        EXPECT_EQ(card().sample->ap, 1);
        EXPECT_EQ(card().sample->left, expected.left);
        EXPECT_EQ(card().blinkOn, ChevronView::flashing(t));
        EXPECT_FALSE(card().noData);
        EXPECT_TRUE(wall().hud->isVisible());
        speeds.push_back(expected.speed);
    }
    EXPECT_GT(*std::max_element(speeds.begin(), speeds.end()) - *std::min_element(speeds.begin(), speeds.end()), 3);
}

TEST_F(DrivingDataTest, AClipWithoutDrivingDataShowsWhy) {
    launchOnDrive();
    struct Case {
        QString kind, loc, reason, place;
    };
    for (const Case& c : {Case{"Sentry", "view", "Parked", "University Ave, Palo Alto"},
                          Case{"Saved", "view", "No driving data", "University Ave, Palo Alto"},
                          Case{"Sentry", "off", "Parked", ""}}) {
        Defaults::standard().set("loc", c.loc);
        open(c.kind);
        ASSERT_TRUE(spinUntil([&] { return card().noData == c.reason; }, 10)) << c.kind.toStdString();
        EXPECT_EQ(card().place, c.place);
        EXPECT_FALSE(card().sample);
        EXPECT_TRUE(wall().hud->isVisible());
    }
}

TEST_F(DrivingDataTest, PlaceNamesFollowThePlayheadEitherWayAndStaleAnswersAreDropped) {
    auto positions = std::make_shared<Positions>();
    Geocoder::setFactory([positions] { return std::make_unique<PositionGeocoder>(positions); });
    Defaults::standard().set("loc", "off");  // no lookup until the playhead stands still
    launchOnDrive();
    auto placeShownFor = [&] { return card().sample && card().place == placeOf(*card().sample); };

    showAt(0.5);
    Defaults::standard().remove("loc");
    ASSERT_TRUE(spinUntil(placeShownFor, 5)) << card().place.toStdString();
    showAt(22);  // 20 s on: looked up again
    ASSERT_TRUE(spinUntil(placeShownFor, 5)) << card().place.toStdString();
    const QString later = card().place;
    showAt(1);  // and 20 s back: the place from later is not kept
    ASSERT_TRUE(spinUntil(placeShownFor, 5)) << card().place.toStdString();
    EXPECT_NE(card().place, later);
    const QString here = card().place;
    showAt(15);  // within 20 s of the last lookup: the place stays
    spinFor(0.2);  // a negative check: no lookup answers meanwhile
    EXPECT_EQ(card().place, here);

    Defaults::standard().set("loc", "off");
    ASSERT_TRUE(spinUntil([&] { return card().place.isEmpty(); }, 5));
    spinFor(0.2);  // a negative check: it stays empty
    EXPECT_EQ(card().place, "");

    // An answer that comes after another recording opened is dropped, and the next lookups run.
    Defaults::standard().remove("loc");
    positions->hold = true;
    showAt(11);
    ASSERT_TRUE(spinUntil([&] { return !positions->held.empty(); }, 5));
    open("Sentry");
    for (auto& answer : positions->held) answer();
    spinFor(0.2);  // a negative check: the late answers change nothing meanwhile
    EXPECT_EQ(card().place, "University Ave, Palo Alto");
    positions->hold = false;
    open("Clips");
    EXPECT_TRUE(spinUntil([&] { return !card().place.isEmpty(); }, 5));
}

TEST_F(DrivingDataTest, ChevronsAndPathShowOverTheFrontCameraAndTheDisplayChoicesLastAcrossANewController) {
    Defaults::standard().set("loc", "off");  // the line above the card shows only the compass point
    launchOnDrive();
    app->screen().setFour(false);
    pauseAt(3);
    ASSERT_TRUE(spinUntil([&] { return chevronsDrawn() && pathDrawn(); }, 20));
    app->setMainCamera(Camera::back);
    ASSERT_TRUE(spinUntil([&] { return !chevronsDrawn() && !pathDrawn(); }, 5));
    app->setMainCamera(Camera::front);
    ASSERT_TRUE(spinUntil([&] { return chevronsDrawn() && pathDrawn(); }, 5));
    EXPECT_EQ(HudView::topLine(card()), "");

    choose("chevrons", "Off");
    ASSERT_TRUE(spinUntil([&] { return !chevronsDrawn(); }, 5));
    EXPECT_TRUE(pathDrawn());
    choose("fsdpath", "Off");
    ASSERT_TRUE(spinUntil([&] { return !pathDrawn(); }, 5));
    choose("heading", "On");
    ASSERT_TRUE(spinUntil([&] { return !HudView::topLine(card()).isEmpty(); }, 5));
    choose("trend", "Off");
    choose("loc", "Viewer and exports");
    choose("balance", "On");

    // Stored on disk, and read again by the next controller.
    app.reset();
    ASSERT_TRUE(Defaults::standard().flush());  // as the program does when it ends
    const Defaults stored(Defaults::standard().path());
    const std::map<QString, QString> choices{{"chevrons", "off"}, {"fsdpath", "off"}, {"heading", "on"},
                                             {"trend", "off"},    {"loc", "all"},     {"balance", "on"}};
    for (const auto& [key, value] : choices) EXPECT_EQ(stored.string(key), value) << key.toStdString();
    launchOnDrive();
    app->screen().setFour(false);
    pauseAt(3);
    ASSERT_TRUE(spinUntil([&] { return card().sample && !HudView::topLine(card()).isEmpty(); }, 10));
    spinUntil([&] { return !app->screen().turnSearch().turns().empty(); }, 20);
    ASSERT_FALSE(app->screen().turnSearch().turns().empty());
    spinFor(0.2);  // a negative check: the ticks meanwhile draw neither
    EXPECT_FALSE(chevronsDrawn());
    EXPECT_FALSE(pathDrawn());
    EXPECT_EQ(shownChoice("chevrons"), "Off");
    EXPECT_EQ(shownChoice("fsdpath"), "Off");
    EXPECT_EQ(shownChoice("heading"), "On");
    EXPECT_EQ(shownChoice("trend"), "Off");
    EXPECT_EQ(shownChoice("loc"), "Viewer and exports");
    EXPECT_EQ(shownChoice("balance"), "On");

    choose("chevrons", "On");
    choose("fsdpath", "On");
    EXPECT_TRUE(spinUntil([&] { return chevronsDrawn() && pathDrawn(); }, 5));
}
