// The live self-driving path: when it draws, its animation while playing, and the camera pitch
// it asks for and redraws with.
#include "ClipWriter.h"
#include "core/PitchStore.h"
#include "platform/Defaults.h"
#include "platform/Notify.h"
#include "player/OverlayPicture.h"
#include "player/PathView.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// 20 s of straight driving at 12 m/s, FSD engaged from `engaged` seconds on (or never).
auto track(bool fsd, double engaged = 0) {
    auto points = std::make_shared<std::vector<TurnFinder::P>>();
    for (int i = 0; i <= 36 * 20; ++i) points->push_back({i / 36.0, 0, fsd && i / 36.0 >= engaged, 0, 12});
    return std::shared_ptr<const std::vector<TurnFinder::P>>(points);
}

class PathLive : public ::testing::Test {
protected:
    void SetUp() override {
        Defaults::standard().set("car", "cybertruck");
        Defaults::standard().remove("fsdpath");
        window = hostWindow({1448, 938});
        view = new PathView(window.get());
        view->setGeometry(0, 0, 1448, 938);
        view->show();
    }
    void TearDown() override {
        Defaults::standard().remove("car");
        Defaults::standard().remove("fsdpath");
    }
    void feed(bool fsd, bool playing, std::optional<QString> clip = std::nullopt, double engaged = 0) {
        view->feed = [data = track(fsd, engaged), playing, clip, this] {
            return PathView::Feed{data, time, playing, clip, time + 0.05};
        };
    }
    // Asks for the picture and waits until what was asked for is drawn.
    bool drawn() {
        view->refresh();
        EXPECT_TRUE(spinUntil([&] { return !view->picture().pending(); }));
        return !view->picture().shown().isEmpty();
    }

    std::unique_ptr<QWidget> window;
    PathView* view = nullptr;
    double time = 5;
};
}  // namespace

TEST_F(PathLive, DrawsOnlyForACybertruckOverTheFrontCameraInTheStandardEditorSpace) {
    feed(true, false);
    EXPECT_TRUE(drawn());
    Defaults::standard().set("fsdpath", "off");
    EXPECT_FALSE(drawn());
    Defaults::standard().remove("fsdpath");
    Defaults::standard().set("car", "model3");
    EXPECT_FALSE(drawn());
    Defaults::standard().set("car", "cybertruck");
    view->setOnFront(false);
    EXPECT_FALSE(drawn());
    view->setOnFront(true);
    view->setEditorHeight(941);  // a main camera of other proportions
    EXPECT_FALSE(drawn());
    view->setEditorHeight(938);
    EXPECT_TRUE(drawn());
    view->feed = nullptr;
    EXPECT_FALSE(drawn());
}

TEST_F(PathLive, AnimatesWhilePlayingAndStopsAfterward) {
    feed(true, false);
    view->refresh();
    EXPECT_FALSE(view->animating());
    feed(true, true);
    view->refresh();
    EXPECT_TRUE(view->animating());
    const int before = view->picture().draws();
    time += 1;
    EXPECT_TRUE(spinUntil([&] { return view->picture().draws() > before; }));  // the ribbon moved on
    feed(true, false);
    EXPECT_TRUE(spinUntil([&] { return !view->animating(); }, 2));
}

TEST_F(PathLive, MeasuresThePitchOfAClipWithFSDAheadBeforeItsRibbonShowsAndRedrawsWithIt) {
    QTemporaryDir dir;
    const auto clipAt = [&](const QString& name) {
        ClipPlan plan;
        plan.width = 160;
        plan.height = 104;
        plan.seconds = 2;
        plan.driveStart = 30;  // moving, so the picture shifts
        const QString clip = dir.filePath(name);
        EXPECT_TRUE(ClipWriter::write(clip, plan).ok());
        return clip;
    };
    const QString ahead = clipAt("2024-05-01_10-00-00-front.mp4"), under = clipAt("2024-05-01_10-01-00-front.mp4");
    QObject owner;
    int changes = 0;
    Notify::observe(QString::fromLatin1(PitchStore::changed), &owner, [&] { ++changes; });

    feed(false, false, ahead);  // driven without FSD: no ribbon, no measuring
    EXPECT_FALSE(drawn());
    spinFor(0.3);  // a negative check: no measurement ends meanwhile
    EXPECT_EQ(changes, 0);
    // FSD engages 10 s on in this clip: no ribbon yet, but the clip is measured now.
    feed(true, false, ahead, time + 10);
    EXPECT_FALSE(drawn());
    ASSERT_TRUE(spinUntil([&] { return changes == 1; }, 30));
    // Where its ribbon shows, the lift is known from the first picture on: nothing more to measure.
    time += 12;
    EXPECT_TRUE(drawn());
    spinFor(0.2);  // a negative check: no measurement ends meanwhile
    EXPECT_EQ(changes, 1);

    // A clip first shown under FSD is drawn at once without the lift: the measurement's notice
    // needs the event loop, which may bring it as soon as it runs.
    feed(true, false, under);
    view->refresh();
    const int before = view->picture().draws();
    EXPECT_TRUE(drawn());
    ASSERT_TRUE(spinUntil([&] { return changes == 2; }, 30));
    const double lift = PitchStore::shared().offset(under, time + 0.05);
    // The notification redraws the ribbon at the measured lift.
    EXPECT_TRUE(spinUntil([&] { return lift == 0 || view->picture().draws() > before; }, 2)) << lift;
}
