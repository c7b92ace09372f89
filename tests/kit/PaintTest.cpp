#include "KitFixture.h"

#include "kit/Paint.h"

#include <sys/resource.h>

namespace {
// A 20 x 20 black square at (40, 40) with a red shadow, painted at `scale` device pixels per
// logical one; answers the shadow's alpha along the logical column x = 50.
std::vector<int> shadowColumn(qreal scale, QPointF offset, qreal blur) {
    QImage image(QSize(100, 120) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Paint::shadowed(p, QRectF(40, 40, 20, 20), {QColor(255, 0, 0, 255), offset, blur},
                    [](QPainter& q) { q.fillRect(QRectF(40, 40, 20, 20), Qt::black); });
    p.end();
    std::vector<int> alphas;
    for (int y = 0; y < 120; ++y) alphas.push_back(qAlpha(image.pixel(int(50 * scale), int(y * scale))));
    return alphas;
}
}  // namespace

TEST(Paint, ShadowIsOffsetAndBlurredInDevicePixels) {
    const std::vector<int> sharp = shadowColumn(1, {0, 10}, 0);
    EXPECT_EQ(sharp[65], 255);  // below the square, inside its shadow
    EXPECT_EQ(sharp[71], 0);
    EXPECT_EQ(sharp[35], 0);

    const std::vector<int> soft = shadowColumn(1, {0, 10}, 12);  // deviation 6 pixels
    EXPECT_GT(soft[72], 40);
    EXPECT_LT(soft[72], 200);
    EXPECT_GT(soft[72], soft[78]);
    EXPECT_EQ(soft[100], 0);
    // At twice the pixel density the same blur reaches half as far.
    const std::vector<int> dense = shadowColumn(2, {0, 10}, 12);
    EXPECT_LT(dense[74], soft[74]);
}

// Only the part of a drawing whose shadow can reach the device is worked: a drawing of 20,000 by
// 2,000 over a 200 x 100 picture costs about what the picture does, and its shadow is there.
TEST(Paint, AShadowFarLargerThanItsDeviceCostsNoMoreThanTheDevice) {
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF huge(-10000, -1000, 20000, 2000);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    {
        QPainter p(&image);
        Paint::shadowed(p, huge, {QColor(255, 0, 0, 255), {0, 10}, 4},
                        [](QPainter& q) { q.fillRect(QRectF(-10000, 20, 20000, 30), Qt::black); });
    }
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024) << "kilobytes";
    EXPECT_EQ(qAlpha(image.pixel(100, 35)), 255);  // the drawing
    EXPECT_GT(qRed(image.pixel(100, 53)), 240);    // its shadow below it
    EXPECT_EQ(qAlpha(image.pixel(100, 80)), 0);
}

TEST(Paint, BlendAndKerning) {
    EXPECT_EQ(Paint::blend(Theme::accent, 0.2, Qt::black).name(), QColor(0x3D, 0x9C, 0xAE).name());
    const QFont font = Theme::body(13);
    const qreal plain = Paint::textSize("ABCD", font).width();
    EXPECT_NEAR(Paint::textSize("ABCD", Paint::kerned(font, 2)).width(), plain + 8, 0.5);
}

TEST(Paint, LinearGradientInUnitCoordinates) {
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(image.rect(), Paint::linear(QRectF(0, 0, 200, 100), {0, 0}, {1, 0}, {{0, Qt::black}, {1, Qt::white}}));
    p.end();
    EXPECT_NEAR(image.pixelColor(100, 50).red(), 128, 3);  // halfway across the rectangle
    EXPECT_NEAR(image.pixelColor(100, 5).red(), 128, 3);   // the same on every row
}
