// The export composes its pictures with the media compositor: for the same instruction it draws
// what the colour-balance compositor draws (placement over black, the curve on the source's
// values), within YUV rounding.
#include "media/FrameCompositor.h"
#include "player/BalanceCompositor.h"
#include "support/MediaClips.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <QPainter>

TEST(CompositorAgreement, DrawsWhatTheBalanceCompositorDraws) {
    // Four colour bands, so a misplaced picture shows.
    QImage bands(160, 100, QImage::Format_RGB32);
    QPainter painter(&bands);
    const QColor colours[] = {QColor(200, 120, 60), QColor(90, 160, 210), QColor(128, 128, 128), QColor(30, 200, 90)};
    for (int i = 0; i < 4; ++i) painter.fillRect(i * 40, 0, 40, 100, colours[i]);
    painter.end();
    const av::Frame source = MediaClips::yuvOf(bands);
    const QImage decoded = MediaClips::rgbOf(source.get());

    Balance::Curve curve = Balance::Curve::identity();
    curve.c[0] = Balance::channel(1.2, 20 * 0.7 / 255);
    curve.c[2] = Balance::channel(0.8, 20 * 0.7 / 255);
    const QSize frame(200, 120);
    for (const QTransform& transform : {QTransform(1, 0, 0, 1, 20, 10), QTransform(0.5, 0, 0, 0.5, 60, 30)}) {
        const BalanceInstruction instruction({MediaTime(0, 600), MediaTime(600, 600)}, 1, transform, curve);
        const BalanceCompositor::Result expected = BalanceCompositor::render({&instruction, {{1, decoded}}, frame});
        ASSERT_TRUE(expected.ok());
        FrameCompositor compositor(frame);
        const QImage drawn = MediaClips::rgbOf(
            compositor.compose(source.get(), {transform, Balance::filter(curve)}, {}).get());
        // Inside each band and in the black around the picture, away from edges.
        for (int y = 4; y < 120; y += 9)
            for (int x = 4; x < 200; x += 9) {
                const QPointF at = transform.inverted().map(QPointF(x, y));
                const bool nearEdge = std::fmod(at.x() + 3, 40) < 6 || at.x() < 3 || at.x() > 157 || at.y() < 3 || at.y() > 97;
                const bool inside = at.x() >= 0 && at.x() < 160 && at.y() >= 0 && at.y() < 100;
                if (inside && nearEdge) continue;
                if (!inside && (at.x() > -3 && at.x() < 163 && at.y() > -3 && at.y() < 103)) continue;
                EXPECT_TRUE(pixelIs(drawn, x, y, expected.frame.pixelColor(x, y), 4)) << transform.m11();
            }
    }
}
