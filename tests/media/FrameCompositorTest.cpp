// The export's compositor: placement over black, a portrait cut, the colour curve, the overlay
// laid over the picture, BT.709 output, and pictures passed on untouched.
#include "support/MediaClips.h"
#include "media/FrameCompositor.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {
QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
}  // namespace

TEST(FrameCompositor, PlacesThePictureOverBlackAndCutsWhatFallsOutside) {
    const av::Frame source = MediaClips::yuvOf(solid({64, 48}, QColor(200, 100, 50)));
    FrameCompositor compositor({100, 60});
    // Halved and moved: the picture covers (10, 20, 32, 24), black around it.
    const av::Frame out = compositor.compose(source.get(), {QTransform(0.5, 0, 0, 0.5, 10, 20), std::nullopt}, {});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(QSize(out->width, out->height), QSize(100, 60));
    EXPECT_EQ(out->colorspace, AVCOL_SPC_BT709);
    const QImage shown = MediaClips::rgbOf(out.get());
    EXPECT_TRUE(pixelIs(shown, 26, 32, QColor(200, 100, 50), 4));
    for (QPoint p : {QPoint(5, 30), QPoint(60, 30), QPoint(26, 10), QPoint(26, 50)})
        EXPECT_TRUE(pixelIs(shown, p.x(), p.y(), Qt::black, 2)) << p.x() << "," << p.y();

    // A portrait cut: the middle of a red | blue picture, moved left by half its excess.
    QImage halves = solid({200, 100}, Qt::red);
    QPainter(&halves).fillRect(100, 0, 100, 100, Qt::blue);
    FrameCompositor narrow({100, 100});
    const QImage cut = MediaClips::rgbOf(
        narrow.compose(MediaClips::yuvOf(halves).get(), {QTransform::fromTranslate(-50, 0), std::nullopt}, {}).get());
    EXPECT_TRUE(pixelIs(cut, 25, 50, Qt::red, 6));
    EXPECT_TRUE(pixelIs(cut, 75, 50, Qt::blue, 6));
}

TEST(FrameCompositor, MapsColoursByTheCurveAndWritesBt709) {
    const av::Frame red = MediaClips::yuvOf(solid({64, 48}, Qt::red));
    FrameCompositor compositor({64, 48});
    ColorCurve::Coefficients halfRed{{{0, 0.5, 0}, {0, 1, 0}, {0, 1, 0}}};
    const av::Frame curved = compositor.compose(red.get(), {QTransform(), ColorCurve::polynomial(halfRed)}, {});
    EXPECT_TRUE(pixelIs(MediaClips::rgbOf(curved.get()), 32, 24, QColor(128, 0, 0), 4));
    // Pure red in BT.709, limited range, is Y 63, Cb 102, Cr 240 (BT.601 would give Y 81).
    const av::Frame placed = compositor.compose(red.get(), {QTransform::fromTranslate(2, 0), std::nullopt}, {});
    EXPECT_NEAR(placed->data[0][24 * placed->linesize[0] + 32], 63, 2);
    EXPECT_NEAR(placed->data[1][12 * placed->linesize[1] + 16], 102, 2);
    EXPECT_NEAR(placed->data[2][12 * placed->linesize[2] + 16], 240, 2);
}

TEST(FrameCompositor, LaysTheOverlayOverThePicture) {
    const av::Frame grey = MediaClips::yuvOf(solid({64, 48}, QColor(100, 100, 100)));
    QImage patch(20, 20, QImage::Format_ARGB32_Premultiplied);
    patch.fill(QColor(255, 255, 255, 128));
    const std::vector<OverlayPatch> overlay{{QPoint(11, 11), patch}};
    FrameCompositor compositor({64, 48});
    // A picture already in the output's form (copied, only the patch converted) and one that is
    // placed: the same result.
    for (const QTransform& transform : {QTransform(), QTransform::fromTranslate(0, 0.0001)}) {
        const av::Frame out = compositor.compose(grey.get(), {transform, std::nullopt}, overlay);
        ASSERT_TRUE(out);
        const QImage shown = MediaClips::rgbOf(out.get());
        EXPECT_TRUE(pixelIs(shown, 20, 20, QColor(178, 178, 178), 4));
        EXPECT_TRUE(pixelIs(shown, 40, 40, QColor(100, 100, 100), 3));
    }
    // Outside the patch the copied picture is the source, byte for byte, also beside the patch on
    // its rows (swscale stores whole blocks past the end of what it converts).
    const av::Frame copied = compositor.compose(grey.get(), {QTransform(), std::nullopt}, overlay);
    for (int y : {0, 20, 40}) {
        const int from = y == 20 ? 32 : 0;
        EXPECT_EQ(0, memcmp(copied->data[0] + y * copied->linesize[0] + from, grey->data[0] + y * grey->linesize[0] + from,
                            size_t(64 - from)))
            << y;
    }
}

TEST(FrameCompositor, PassesPicturesOnAsTheyAre) {
    const av::Frame source = MediaClips::yuvOf(solid({64, 48}, Qt::green));
    FrameCompositor same({64, 48});
    const av::Frame passed = same.pass(source.get());
    EXPECT_EQ(passed->data[0], source->data[0]);  // the same picture, not a copy
    FrameCompositor other({32, 24});
    const av::Frame scaled = other.pass(source.get());
    EXPECT_EQ(QSize(scaled->width, scaled->height), QSize(32, 24));
    EXPECT_TRUE(pixelIs(MediaClips::rgbOf(scaled.get()), 16, 12, Qt::green, 6));
}
