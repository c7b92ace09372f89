// The camera wall playing a generated six-camera recording: pictures of the wall at two sizes,
// normal and in quad mode, and every picture on the same frame at a paused position.
#include "kit/CutBox.h"
#include "kit/Theme.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/FourTile.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/TestRecording.h"

#include "FrameBarcode.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {
// Made on the first call and kept until the process ends, so fixture and test share one generated
// recording.
const TestRecording& recording() {
    static const TestRecording r([] {
        TestRecording::Plan plan;
        plan.slots = 2;
        plan.seconds = 3;
        plan.width = 480;
        plan.height = 312;
        return plan;
    }());
    return r;
}

// The frame number a view's picture shows, read from what its surface paints.
int shownFrame(const CamView* view) {
    // The grab holds the whole surface, bars beside the picture included, so it is cropped to the
    // picture's rectangle, rounded out to whole pixels, before the barcode is read.
    const QImage painted = view->playerLayer->grab().toImage();
    return FrameBarcode::read(painted.copy(view->playerLayer->pictureRect().toAlignedRect()));
}

class WallOnFootage : public ::testing::Test {
protected:
    void SetUp() override {
        const TestRecording& r = recording();
        engine = PlaybackEngine::make(r.timeline, r.assets);
        // The outer optional tells whether the callback has come, the inner one carries its error;
        // a single optional could not tell "not yet" from "ready without error".
        std::optional<std::optional<QString>> ready;
        engine->whenReady([&](std::optional<QString> error) { ready = error; });
        ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }, 30));
        ASSERT_EQ(*ready, std::nullopt);
        // The window's background shows between the strip tiles and under the corner masks.
        host = std::make_unique<QWidget>();
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, Theme::bg);
        host->setPalette(palette);
        wall = new CamGrid(engine->players(), host.get());
        wall->setFourOffered(true);
        wall->clipInfo->setText(QStringLiteral("Clip 1 of 2 · 12:00:00"));
    }

    // Plays across the first second, pauses and lets every camera land on the paused frame.
    double playThenPause() {
        // A method returning a value cannot use ASSERT, so a wait that times out is recorded as a
        // failure and the method goes on.
        bool started = false;
        engine->startSynchronized(0.4, 1, [&] { started = true; });
        EXPECT_TRUE(spinUntil([&] { return started; }, 20));
        EXPECT_TRUE(spinUntil([&] { return engine->currentTime() >= 1.2; }, 20));
        engine->pause();
        EXPECT_TRUE(spinUntil([&] { return !engine->isStarting(); }, 20));
        spinPosted();  // the queued repaints
        // Read only after the pause has settled, since the expected frame is worked out from it.
        return engine->currentTime();
    }

    QImage shoot(QSize size, const QString& name) {
        // No layout manages the wall, so it is given the host's new size by hand; the posted
        // events then run before the grab.
        host->resize(size);
        wall->setGeometry(host->rect());
        host->show();
        spinPosted();
        const QImage image = host->grab().toImage();
        image.save(testOutputDir() + "/" + name);
        return image;
    }

    // Every shown big view and strip tile paints the frame every camera is on.
    void expectAllOnFrame(int frame) {
        for (Camera camera : Cameras::allCases) {
            const auto index = size_t(Cameras::raw(camera));
            const CamView* big = wall->bigViews[index];
            // A widget is visible only once its window is shown, so shoot() must come first, or
            // the big views would be skipped unchecked.
            if (big->isVisible()) {
                EXPECT_EQ(shownFrame(big), frame) << "big " << Cameras::key(camera).toStdString();
            }
            EXPECT_EQ(shownFrame(wall->tileViews[index]), frame) << "tile " << Cameras::key(camera).toStdString();
        }
    }

    // Declared before the host, so destroyed after it: the wall, a child of the host, goes while
    // the engine's players still exist.
    std::shared_ptr<PlaybackEngine> engine;
    std::unique_ptr<QWidget> host;
    CamGrid* wall = nullptr;
};

// Lists cameras in the order of bigViews, which is indexed by camera value, not by place in the
// quad.
std::vector<Camera> shownBig(const CamGrid& wall) {
    std::vector<Camera> cameras;
    for (const CamView* view : wall.bigViews)
        if (view->isVisible()) cameras.push_back(view->camera);
    return cameras;
}
}  // namespace

TEST_F(WallOnFootage, PicturesAtTwoSizesNormalAndQuad) {
    const double t = playThenPause();
    const TestRecording& r = recording();
    const int frame = r.expectedFrame(Camera::front, t);
    // One frame number can stand for the whole wall only if every camera expects the same one at
    // this time.
    for (Camera camera : Cameras::allCases) ASSERT_EQ(r.expectedFrame(camera, t), frame);
    // The bound is 14.4 + 10 = 24.4, so frame 25 is the first to pass.
    ASSERT_GT(frame, 36 * 0.4 + 10);  // it did play

    shoot({1200, 700}, "wall-1200x700.png");
    EXPECT_EQ(shownBig(*wall), std::vector<Camera>{Camera::front});
    EXPECT_EQ(wall->bigBox->geometry(), QRect(0, 0, 1012, 700));
    EXPECT_EQ(wall->bigViews[0]->geometry(), QRect(0, 0, 1012, 654));
    EXPECT_TRUE(wall->fourTile->isVisible());
    EXPECT_EQ(wall->fourTile->geometry().topLeft(), QPoint(1020, 0));
    expectAllOnFrame(frame);

    wall->setMainCamera(Camera::back);
    shoot({2000, 1500}, "wall-2000x1500.png");
    EXPECT_EQ(shownBig(*wall), std::vector<Camera>{Camera::back});
    EXPECT_EQ(wall->bigViews[1]->geometry(), QRect(0, 0, 1762, 1500));
    // The main camera's tile is dimmed, and its barcode must still read as the same frame below.
    EXPECT_EQ(wall->tileViews[1]->playerLayer->opacity(), 0.4);
    expectAllOnFrame(frame);

    wall->setQuad(true);
    shoot({1200, 700}, "wall-quad-1200x700.png");
    const std::vector<Camera> quad{Camera::front, Camera::back, Camera::leftRepeater, Camera::rightRepeater};
    EXPECT_EQ(shownBig(*wall), (std::vector<Camera>{Camera::front, Camera::back, Camera::leftRepeater,
                                                    Camera::rightRepeater}));
    // Two views and a gap of 2 fill the single view's area: 505 + 2 + 505 = 1012 wide, 326 + 2 +
    // 326 = 654 high.
    EXPECT_EQ(wall->bigViews[0]->geometry(), QRect(0, 0, 505, 326));
    EXPECT_EQ(wall->bigViews[size_t(Cameras::raw(Camera::rightRepeater))]->geometry(), QRect(507, 328, 505, 326));
    // Compares pointers: each slot must show the engine's own player for that camera, in quad
    // order.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(wall->fourTile->feed(slot)->player(), engine->player(quad[size_t(slot)]));
    expectAllOnFrame(frame);

    wall->swapIn(Camera::leftPillar);
    shoot({2000, 1500}, "wall-quad-2000x1500.png");
    EXPECT_EQ(wall->quadCams(),
              (std::vector<Camera>{Camera::front, Camera::back, Camera::leftRepeater, Camera::leftPillar}));
    // The pillar camera took the right repeater's slot, bottom right: x is 880 + 2, y is 726 + 2.
    EXPECT_EQ(wall->bigViews[size_t(Cameras::raw(Camera::leftPillar))]->geometry(), QRect(882, 728, 880, 726));
    expectAllOnFrame(frame);
}
