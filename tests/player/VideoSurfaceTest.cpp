// The video surface: what it paints of a player's picture, where, and through the colour tables.
#include "FakePlayer.h"
#include "media/Player.h"
#include "player/PictureFeed.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/TestRecording.h"

#include "FrameBarcode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
struct Shown {
    std::shared_ptr<PlaybackEngine> engine;
    int frame = -1;
};

// The standard recording paused at `t`, every camera on its picture.
Shown pausedAt(double t) {
    const TestRecording& r = TestRecording::standard();
    Shown s{PlaybackEngine::make(r.timeline, r.assets)};
    bool done = false;
    s.engine->seek(t, [&] { done = true; });
    EXPECT_TRUE(spinUntil([&] { return done; }, 20));
    s.frame = r.expectedFrame(Camera::front, t);
    return s;
}

QImage grabbed(VideoSurface& surface) {
    spinPosted();  // the queued repaint
    return surface.grab().toImage();
}

bool isBlack(QRgb c) { return qRed(c) < 8 && qGreen(c) < 8 && qBlue(c) < 8; }

// An opaque sheet over the whole of `host`, as the loading view covers the wall, once shown.
std::unique_ptr<QWidget> coverOver(QWidget& host) {
    auto cover = std::make_unique<QWidget>(&host);
    cover->setAutoFillBackground(true);
    cover->setGeometry(host.rect());
    cover->show();
    cover->raise();
    spinPosted();
    return cover;
}
}  // namespace

TEST(VideoSurface, FitsThePictureOverBlackAndFillsWithClipping) {
    Shown s = pausedAt(1.0);
    VideoSurface surface;
    surface.resize(400, 150);  // wider than the 320 x 208 picture
    surface.setPlayer(s.engine->player(Camera::front));
    const QImage fit = grabbed(surface);
    fit.save(testOutputDir() + "/video-surface-fit.png");
    const QRect picture = surface.pictureRect().toAlignedRect();
    EXPECT_EQ(picture.height(), 150);
    EXPECT_NEAR(surface.pictureRect().width(), 150 * 320 / 208.0, 1e-9);
    EXPECT_TRUE(isBlack(fit.pixel(5, 75)));    // left bar
    EXPECT_TRUE(isBlack(fit.pixel(394, 75)));  // right bar
    EXPECT_EQ(FrameBarcode::read(fit.copy(picture)), s.frame);

    surface.setGravity(VideoSurface::Gravity::fill);
    const QImage fill = grabbed(surface);
    fill.save(testOutputDir() + "/video-surface-fill.png");
    EXPECT_EQ(surface.pictureRect().toAlignedRect().width(), 400);
    EXPECT_LT(surface.pictureRect().top(), 0);  // overflows, clipped
    EXPECT_FALSE(isBlack(fill.pixel(5, 75)));
    EXPECT_FALSE(isBlack(fill.pixel(394, 75)));
}

// The picture lands on whole pixels, as converted, with black only beside it; a picture within a
// few percent of its own size comes at that size and is drawn scaled into the same pixels; a
// dimmed picture is darkened over black.
TEST(VideoSurface, DrawsThePictureOnWholePixels) {
    Shown s = pausedAt(1.0);
    struct Case {
        QSize surface;
        QRect covered;      // the picture's pixels: 320 x 208 fitted, centred, rounded
        QSize converted;
    };
    for (const Case& c : {Case{{400, 150}, QRect(85, 0, 231, 150), {231, 150}},
                          Case{{340, 195}, QRect(20, 0, 300, 195), {320, 208}}}) {
        SCOPED_TRACE(c.surface.width());
        VideoSurface surface;
        surface.resize(c.surface);
        surface.setPlayer(s.engine->player(Camera::front));
        const QImage shown = grabbed(surface);
        EXPECT_EQ(surface.shownPicture().size(), c.converted);
        const int y = c.covered.center().y();
        EXPECT_TRUE(isBlack(shown.pixel(c.covered.left() - 1, y)));
        EXPECT_FALSE(isBlack(shown.pixel(c.covered.left(), y)));
        EXPECT_FALSE(isBlack(shown.pixel(c.covered.right(), y)));
        EXPECT_TRUE(isBlack(shown.pixel(c.covered.right() + 1, y)));
        EXPECT_EQ(FrameBarcode::read(shown.copy(c.covered)), s.frame);

        surface.setOpacity(0.4);
        const QImage dimmed = grabbed(surface);
        EXPECT_NEAR(qBlue(dimmed.pixel(c.covered.center())), 0.4 * qBlue(shown.pixel(c.covered.center())), 2);
        EXPECT_TRUE(isBlack(dimmed.pixel(c.covered.left() - 1, y)));
    }
}

TEST(VideoSurface, SeveralSurfacesShowOnePlayerAndFollowIt) {
    Shown s = pausedAt(0.5);
    VideoSurface big, tile;
    big.resize(320, 208);
    tile.resize(160, 104);
    for (VideoSurface* v : {&big, &tile}) v->setPlayer(s.engine->player(Camera::leftRepeater));
    EXPECT_EQ(FrameBarcode::read(grabbed(big)), s.frame);
    EXPECT_EQ(FrameBarcode::read(grabbed(tile)), s.frame);
    bool done = false;
    s.engine->seek(4.5, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 20));
    const int next = TestRecording::standard().expectedFrame(Camera::leftRepeater, 4.5);
    EXPECT_EQ(FrameBarcode::read(grabbed(big)), next);
    EXPECT_EQ(FrameBarcode::read(grabbed(tile)), next);

    // Black where the camera has no footage, and with no player at all.
    s.engine->seek(3.0, [&] { done = true; });
    done = false;
    ASSERT_TRUE(spinUntil([&] { return done; }, 20));
    big.setPlayer(s.engine->player(Camera::back));
    const QImage none = grabbed(big);
    EXPECT_TRUE(isBlack(none.pixel(160, 100)) && isBlack(none.pixel(3, 3)));
    tile.setPlayer(nullptr);
    EXPECT_TRUE(isBlack(grabbed(tile).pixel(80, 50)));
}

TEST(VideoSurface, ColourTablesApplyToThePicture) {
    Shown s = pausedAt(1.0);
    VideoSurface surface;
    surface.resize(320, 208);
    surface.setPlayer(s.engine->player(Camera::front));
    const QRgb plain = grabbed(surface).pixel(4, 4);  // the barcode's white guard cell
    EXPECT_GT(qGray(plain), 200);
    VideoSurface::ColorTables tables = VideoSurface::identityTables();
    for (int i = 0; i < 256; ++i) tables[0][size_t(i)] = uint8_t(255 - i);  // invert red only
    surface.setColorTables(tables);
    const QRgb tinted = grabbed(surface).pixel(4, 4);
    EXPECT_EQ(qRed(tinted), 255 - qRed(plain));
    EXPECT_EQ(qGreen(tinted), qGreen(plain));
    EXPECT_EQ(qBlue(tinted), qBlue(plain));
}

TEST(VideoSurface, TurnsRotatedPicturesUpright) {
    Shown s = pausedAt(1.0);
    FakePlayer turned;
    turned.picture = s.engine->player(Camera::front)->currentFrame();
    ASSERT_TRUE(turned.picture);
    VideoSurface surface;
    surface.setPlayer(&turned);
    for (int rotation : {90, 180, 270}) {
        turned.turn = rotation;
        turned.size = rotation == 180 ? QSize(320, 208) : QSize(208, 320);
        for (auto gravity : {VideoSurface::Gravity::fit, VideoSurface::Gravity::fill}) {
            surface.setGravity(gravity);
            surface.resize(turned.size.width(), turned.size.height() + 40);
            const QImage upright = grabbed(surface).copy(surface.pictureRect().toAlignedRect().intersected(surface.rect()));
            if (gravity == VideoSurface::Gravity::fit)
                upright.save(testOutputDir() + QString("/video-surface-turned-%1.png").arg(rotation));
            // Turned back, the coded picture's top edge (the barcode) is on top again.
            const QImage coded = upright.transformed(QTransform().rotate(-rotation));
            if (gravity == VideoSurface::Gravity::fit) EXPECT_EQ(FrameBarcode::read(coded), s.frame) << rotation;
            else EXPECT_FALSE(isBlack(upright.pixel(1, 1))) << rotation;
        }
    }
}

// Surfaces showing one player at one size share each conversion, and every size is made from one
// read of the decoded picture; a hidden surface asks for nothing, and repainting an unchanged
// picture converts nothing.
TEST(VideoSurface, SurfacesOfOnePlayerShareItsConversionsAndHiddenOnesCostNothing) {
    Shown s = pausedAt(0.3);
    AbstractPlayer* player = s.engine->player(Camera::front);
    QWidget host;
    host.resize(700, 300);
    VideoSurface big(&host), twin(&host), small(&host);
    big.setGeometry(0, 0, 320, 208);
    twin.setGeometry(340, 0, 320, 208);
    small.setGeometry(0, 220, 80, 52);
    for (VideoSurface* v : {&big, &twin, &small}) v->setPlayer(player);
    host.show();
    spinPosted();
    PictureFeed* feed = PictureFeed::of(player);
    feed->takeConversions();
    feed->takePlaneReads();
    for (VideoSurface* v : {&big, &twin, &small}) v->repaint();
    EXPECT_EQ(feed->takeConversions(), 0);

    int pictures = 0;
    QObject::connect(player, &AbstractPlayer::frameChanged, &host, [&] { ++pictures; }, Qt::QueuedConnection);
    // Plays until ten pictures have come, then pauses and lets the surfaces catch up.
    auto playTen = [&] {
        pictures = 0;
        bool started = false;
        s.engine->play([&] { started = true; });
        ASSERT_TRUE(spinUntil([&] { return started; }, 20));
        ASSERT_TRUE(spinUntil([&] { return pictures >= 10; }, 20));
        s.engine->pause();
        ASSERT_TRUE(spinUntil([&] { return !s.engine->isStarting(); }, 20));
        spinPosted();
    };
    playTen();
    const int both = feed->takeConversions();
    EXPECT_GT(both, 0);
    EXPECT_LE(both, 2 * pictures + 2) << pictures;  // two sizes, not three surfaces
    EXPECT_LE(feed->takePlaneReads(), pictures + 1) << pictures;  // the small one from the big one
    EXPECT_EQ(FrameBarcode::read(twin.grab().toImage()), frameNumber(player->currentFrame()));

    small.hide();
    playTen();
    EXPECT_LE(feed->takeConversions(), pictures + 2) << pictures;  // one size left
    EXPECT_EQ(FrameBarcode::read(big.grab().toImage()), frameNumber(player->currentFrame()));

    // Covered by an opaque sheet, as the loading view covers the wall: nothing is converted.
    const std::unique_ptr<QWidget> cover = coverOver(host);
    feed->takeConversions();
    playTen();
    EXPECT_LE(feed->takeConversions(), 2) << pictures;
}

// A surface follows its player by itself: shown before the first picture it paints the pictures
// that come, and black where the camera has no footage, with nothing else repainting it.
TEST(VideoSurface, FollowsItsPlayerWithoutBeingAskedToRepaint) {
    const TestRecording& r = TestRecording::standard();
    auto engine = PlaybackEngine::make(r.timeline, r.assets);
    VideoSurface surface;
    surface.resize(160, 104);
    surface.setPlayer(engine->player(Camera::back));
    surface.show();
    ASSERT_TRUE(spinUntil([&] { return surface.picturesShown() > 0; }, 20));
    const double gap = r.timeline.slots[1].startSec();
    bool done = false;
    engine->seek(gap - 0.3, [&] { done = true; });
    ASSERT_TRUE(spinUntil([&] { return done; }, 20));
    engine->play();
    ASSERT_TRUE(spinUntil([&] { return engine->currentTime() > gap + 0.2; }, 20));
    ASSERT_TRUE(spinUntil([&] { return surface.shownPicture().isNull(); }, 5));
    ASSERT_TRUE(spinUntil([&] { return engine->currentTime() > r.timeline.slots[2].startSec() + 0.2; }, 20));
    ASSERT_TRUE(spinUntil([&] { return FrameBarcode::read(surface.shownPicture()) > 0; }, 5));
}

// Playing key pictures only, the picture shown next is made before it is due, so it is painted
// once shown with nothing left to convert; a surface that stops painting gets a few made ahead
// and then none.
TEST(VideoSurface, MakesThePictureShownNextAheadWhileOnlyKeyPicturesPlay) {
    const TestRecording& r = TestRecording::standard();
    auto engine = PlaybackEngine::make(r.timeline, r.assets);
    std::vector<std::shared_ptr<const VideoFrame>> frames;
    for (int i = 1; i <= 10; ++i) {
        bool done = false;
        engine->seek(0.3 * i, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }, 20));
        frames.push_back(engine->player(Camera::front)->currentFrame());
        ASSERT_TRUE(frames.back());
    }
    FakePlayer player;
    player.size = QSize(frames[0]->picture->width, frames[0]->picture->height);
    player.currentRate = 4;
    QWidget host;
    host.resize(320, 208);
    VideoSurface surface(&host);
    surface.resize(host.size());
    surface.setPlayer(&player);
    host.show();
    spinPosted();
    PictureFeed* feed = PictureFeed::of(&player);
    int conversions = 0;
    const auto convertedUpTo = [&](int wanted) {
        return spinUntil([&] { return (conversions += feed->takeConversions()) >= wanted; }, 20);
    };
    const auto show = [&](size_t i, std::shared_ptr<const VideoFrame> next) {
        player.picture = frames[i];
        player.next = std::move(next);
        Q_EMIT player.frameChanged();
    };
    const auto painted = [&](size_t i) {
        return spinUntil([&] { return FrameBarcode::read(surface.shownPicture()) == frameNumber(frames[i]); }, 20);
    };
    show(0, nullptr);
    ASSERT_TRUE(painted(0));
    feed->takeConversions();
    show(1, frames[2]);
    ASSERT_TRUE(convertedUpTo(2));  // the picture shown and the next one
    ASSERT_TRUE(painted(1));
    show(2, nullptr);
    ASSERT_TRUE(painted(2));
    spinPosted();
    EXPECT_EQ(feed->takeConversions(), 0);

    const std::unique_ptr<QWidget> cover = coverOver(host);
    conversions = 0;
    for (size_t i = 3; i + 1 < frames.size(); ++i) {
        show(i, frames[i + 1]);
        convertedUpTo(std::min<int>(int(i) - 2, PictureFeed::aheadUnpainted + 1));
    }
    spinPosted();
    conversions += feed->takeConversions();
    EXPECT_LE(conversions, PictureFeed::aheadUnpainted + 1);  // the picture it last painted after, then those ahead
}
