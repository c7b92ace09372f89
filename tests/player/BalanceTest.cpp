// Colour balance: the curve measured from one picture, its tables, the store's scheduling and
// the picture it measures from a real file.
#include "media/FrameGrabber.h"
#include "platform/Defaults.h"
#include "player/Balance.h"
#include "support/EventLoop.h"
#include "support/TestRecording.h"

#include "FrameBarcode.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QPainter>
#include <atomic>

namespace {
QImage solid(QColor colour, QSize size = {100, 100}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// `grey` of 10000 pixels near-grey (150, 150, 150), the rest saturated red.
QImage withGrey(int grey) {
    QImage image = solid(QColor(255, 0, 0));
    for (int i = 0; i < grey; ++i) image.setPixel(i % 100, i / 100, qRgb(150, 150, 150));
    return image;
}

void expectChannel(const std::array<double, 3>& c, double c0, double c1, double c2) {
    EXPECT_NEAR(c[0], c0, 1e-4);
    EXPECT_NEAR(c[1], c1, 1e-4);
    EXPECT_NEAR(c[2], c2, 1e-4);
}

double valueAt(const std::array<double, 3>& c, double x) { return c[0] + c[1] * x + c[2] * x * x; }
}  // namespace

TEST(Balance, WorkedCoefficients) {
    const double black = 20 * 0.7 / 255;  // black bin 20
    expectChannel(Balance::channel(1.1, black), -0.0704, 1.2943, -0.2239);
    EXPECT_NEAR(valueAt(Balance::channel(1.1, black), 0.5), 0.521, 5e-4);
    expectChannel(Balance::channel(0.7, black), -0.0335, 0.5857, 0.4478);
    EXPECT_NEAR(valueAt(Balance::channel(0.7, black), 0.5), 0.371, 5e-4);
    expectChannel(Balance::channel(1.0, black), -0.0581, 1.0581, 0);
    // Every curve maps its black point to 0 and keeps 1.
    for (double gain : {0.5, 0.9, 1.0, 1.2, 2.0}) {
        EXPECT_NEAR(valueAt(Balance::channel(gain, black), black), 0, 1e-12);
        EXPECT_NEAR(valueAt(Balance::channel(gain, black), 1), 1, 1e-12);
    }
}

TEST(Balance, MeasuresGreyColourCastsAndTooLittleGrey) {
    // Mid-grey: the black bin is past 59, so 60; all gains are 1.
    const Balance::Curve grey = Balance::measure(solid(QColor(128, 128, 128)));
    const double a = 42.0 / 255;
    for (const auto& c : grey.c) {
        expectChannel(c, -a / (1 - a), 1 / (1 - a), 0);
        EXPECT_NEAR(valueAt(c, a), 0, 1e-12);
    }

    // Saturated red has no near-grey pixel.
    EXPECT_EQ(Balance::measure(solid(QColor(255, 0, 0))), Balance::Curve::identity());

    // A red cast: red is lowered, green and blue lifted, so the cast grey comes out near-neutral.
    QImage cast = solid(QColor(150, 120, 120));
    for (int x = 0; x < 100; ++x) cast.setPixel(x, 0, qRgb(10, 10, 10));  // 1 % dark: black bin 10
    const Balance::Curve corrected = Balance::measure(cast);
    const double mean = (150.0 + 120 + 120) / 3 * 9900;
    const double black = 10 * 0.7 / 255;
    for (int i = 0; i < 3; ++i) {
        const double sum = (i == 0 ? 150.0 : 120.0) * 9900;
        const auto expected = Balance::channel(mean / sum, black);
        expectChannel(corrected.c[size_t(i)], expected[0], expected[1], expected[2]);
    }
    const auto tables = Balance::filter(corrected);
    EXPECT_LT(tables[0][150], 150);
    EXPECT_GT(tables[1][120], 120);
    EXPECT_LT(std::abs(int(tables[0][150]) - int(tables[1][120])), 20);  // from 30

    // Exactly 2 % near-grey is too little; one pixel more is measured.
    EXPECT_EQ(Balance::measure(withGrey(200)), Balance::Curve::identity());
    EXPECT_NE(Balance::measure(withGrey(201)), Balance::Curve::identity());
}

TEST(Balance, TablesFollowTheCurveOnEncodedValues) {
    EXPECT_EQ(Balance::filter(Balance::Curve::identity()), ColorCurve::identity());
    Balance::Curve curve = Balance::Curve::identity();
    curve.c[0] = {0.5, 0, 0};     // red flat at one half
    curve.c[2] = {-0.5, 2, 0};    // blue clamped at both ends
    const auto tables = Balance::filter(curve);
    EXPECT_EQ(tables[0][0], 128);
    EXPECT_EQ(tables[0][255], 128);
    EXPECT_EQ(tables[1][77], 77);
    EXPECT_EQ(tables[2][0], 0);
    EXPECT_EQ(tables[2][255], 255);
    EXPECT_EQ(tables[2][128], 129);  // (2 x 128 / 255 - 0.5) x 255 = 128.5, rounded
}

TEST(Balance, OnOnlyForExactlyOn) {
    Defaults& defaults = Defaults::standard();
    defaults.remove("balance");
    EXPECT_FALSE(Balance::on());
    for (const char* value : {"On", "off", "on ", ""}) {
        defaults.set("balance", QString::fromLatin1(value));
        EXPECT_FALSE(Balance::on()) << value;
    }
    defaults.set("balance", true);
    EXPECT_FALSE(Balance::on());
    defaults.set("balance", "on");
    EXPECT_TRUE(Balance::on());
    defaults.remove("balance");
}

TEST(Balance, ReadyMeasuresEachFileOnceInTheBackground) {
    QMutex mutex;
    QStringList asked;
    std::atomic<bool> release{false};
    Balance balance([&](const QString& path) -> std::optional<QImage> {
        while (!release) std::this_thread::yield();  // held until both asks are in
        QMutexLocker locker(&mutex);
        asked << path;
        if (path == "broken") return std::nullopt;
        return solid(QColor(128, 128, 128));
    });
    EXPECT_EQ(balance.ready("a"), std::nullopt);
    EXPECT_EQ(balance.ready("a"), std::nullopt);
    EXPECT_EQ(balance.ready("broken"), std::nullopt);
    release = true;
    std::optional<Balance::Curve> curve;
    ASSERT_TRUE(spinUntil([&] { return (curve = balance.ready("a")).has_value(); }));
    EXPECT_EQ(*curve, Balance::measure(solid(QColor(128, 128, 128))));
    spinUntil([&] { QMutexLocker l(&mutex); return asked.size() == 2; });
    // A file with nothing to measure is not scheduled again; a blocking read still tries it.
    EXPECT_EQ(balance.ready("broken"), std::nullopt);
    spinFor(0.05);  // a negative check: it is not measured again meanwhile
    {
        QMutexLocker locker(&mutex);
        EXPECT_EQ(asked, QStringList({"a", "broken"}));
    }
    EXPECT_EQ(balance.read("broken"), std::nullopt);
    EXPECT_EQ(balance.read("a"), curve);  // kept: not measured again
    QMutexLocker locker(&mutex);
    EXPECT_EQ(asked, QStringList({"a", "broken", "broken"}));
}

TEST(Balance, MeasuresTheFrameAtFiveSecondsElseTheFirst) {
    TestRecording::Plan plan;
    plan.slots = 1;
    plan.seconds = 6;
    const TestRecording longer(plan);
    const TestRecording& shorter = TestRecording::standard();  // 2 s clips
    const QString longFile = longer.timeline.slots[0].urls.at(Camera::front);
    const QString shortFile = shorter.timeline.slots[0].urls.at(Camera::front);

    // Exactly at a time, and the key picture nearest to it.
    const auto exact = FrameGrabber::grab(longFile, 2.5, {362, 362});
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->size(), QSize(320, 208));  // within the box: not enlarged
    EXPECT_EQ(FrameBarcode::read(*exact), 90);
    const auto near = FrameGrabber::grab(longFile, 2.1, {362, 362}, 1);
    ASSERT_TRUE(near);
    EXPECT_EQ(FrameBarcode::read(*near) % 36, 0);
    EXPECT_EQ(FrameGrabber::grab(longFile, 1, {160, 160})->size(), QSize(160, 104));
    EXPECT_FALSE(FrameGrabber::grab(shortFile, 5, {362, 362}, 1));
    EXPECT_FALSE(FrameGrabber::grab(longFile, -1, {362, 362}));
    EXPECT_FALSE(FrameGrabber::grab(longFile + ".missing", 0, {362, 362}));

    const auto atFive = Balance::grabFrame(longFile);
    ASSERT_TRUE(atFive);
    EXPECT_NEAR(FrameBarcode::read(*atFive), 5 * 36, 36);
    const auto first = Balance::grabFrame(shortFile);
    ASSERT_TRUE(first);
    EXPECT_LT(FrameBarcode::read(*first), 36);

    Balance balance;
    const auto curve = balance.read(shortFile);
    ASSERT_TRUE(curve);
    EXPECT_EQ(*curve, Balance::measure(*first));
    EXPECT_EQ(balance.read(shortFile + ".missing"), std::nullopt);
}
