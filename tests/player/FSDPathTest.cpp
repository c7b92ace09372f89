// The self-driving path: the vehicle and path settings, the camera model, how the ribbon grows
// and shrinks, its shape on straight and curved drives, where data runs out, and its colours.
#include "platform/Defaults.h"
#include "player/FSDPath.h"
#include "support/OutputDir.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {
using Track = std::vector<TurnFinder::P>;

// A drive sampled 36 times a second from `from` to `to` seconds at `speed`, turning `yaw`
// degrees a second, with FSD on from `engaged` seconds on (or never). Times are whole pictures.
Track drive(double from, double to, double speed, double yaw = 0, double engaged = 1e9) {
    Track track;
    for (long i = std::lround(from * 36); i <= std::lround(to * 36); ++i) {
        const double t = double(i) / 36;
        track.push_back({t, 0, i >= std::lround(engaged * 36), yaw * (t - from), speed});
    }
    return track;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        Defaults::standard().remove("car");
        Defaults::standard().remove("fsdpath");
    }
};

void expectReveal(const Track& track, double t, double length, double strength, double tolerance = 1e-9) {
    const auto [l, s] = FSDPath::reveal(track, t);
    EXPECT_NEAR(l, length, tolerance) << "at " << t;
    EXPECT_NEAR(s, strength, tolerance) << "at " << t;
}

double S(double x) { return x * x * (3 - 2 * x); }
}  // namespace

TEST_F(Settings, OnlyACybertruckGetsThePathAndTheSettingHidesIt) {
    struct Case {
        const char* car;
        const char* fsdpath;
        bool fits, on;
    };
    const Case cases[] = {{nullptr, nullptr, false, false}, {"model3", nullptr, false, false},
                          {"model3", "on", false, false},   {"cybertruck", nullptr, true, true},
                          {"cybertruck", "on", true, true}, {"cybertruck", "off", true, false}};
    for (const Case& c : cases) {
        clear();
        if (c.car) Defaults::standard().set("car", c.car);
        if (c.fsdpath) Defaults::standard().set("fsdpath", c.fsdpath);
        EXPECT_EQ(FSDPath::fits(), c.fits) << (c.car ? c.car : "-");
        EXPECT_EQ(FSDPath::on(), c.on) << (c.car ? c.car : "-") << " " << (c.fsdpath ? c.fsdpath : "-");
    }
}

TEST(FSDPath, GroundPointsProjectThroughThePinholeModel) {
    EXPECT_EQ(FSDPath::project({0.72, 10}, 0), QPointF(840, 771));
    EXPECT_EQ(FSDPath::project({0, 50}, 20), QPointF(714, 456 + 20 + 63));
}

TEST(FSDPath, TheRibbonGrowsWhenFSDEngagesAndShrinksWhenItLetsGo) {
    const Track on = drive(0, 10, 10, 0, 0), off = drive(0, 10, 10);
    expectReveal(on, 5, 50, 1);
    expectReveal(off, 5, 0, 0);
    // Engaging at 5 s: nothing at that moment, then growing over 2.4 s.
    const Track engaging = drive(0, 10, 10, 0, 5);
    const double at5 = 5;
    expectReveal(engaging, at5, 0, 0);
    expectReveal(engaging, at5 + 0.1, 4 + 46 * S(0.1 / 2.4), S(0.1 / 2.4 / 0.45));
    EXPECT_NEAR(FSDPath::reveal(engaging, at5 + 0.1).first, 4.23, 0.01);
    EXPECT_NEAR(FSDPath::reveal(engaging, at5 + 0.1).second, 0.024, 0.001);
    expectReveal(engaging, at5 + 1.2, 27, 1);
    expectReveal(engaging, at5 + 3, 50, 1);
    // Letting go at 5 s: full strength for 0.77 s while shrinking over 1.4 s.
    Track releasing = drive(0, 10, 10, 0, 0);
    for (auto& p : releasing) p.fsd = p.t < at5;
    expectReveal(releasing, at5 + 0.7, 27, 1);
    expectReveal(releasing, at5 + 1.0, 4 + 46 * S(1 - 1.0 / 1.4), S((1 - 1.0 / 1.4) / 0.45));
    expectReveal(releasing, at5 + 1.5, 0, 0);
    // Data that ended half a second ago draws nothing.
    expectReveal(on, 10.5, 0, 0);
    expectReveal(on, 10.49, 50, 1);
    expectReveal({}, 1, 0, 0);
}

TEST(FSDPath, AStraightDriveGivesStraightEdgesTowardsTheHorizon) {
    const double lift = 12;
    // At 36 m/s every picture of the track is one metre on: one recorded point per picture.
    const auto shape = FSDPath::shape(drive(0, 20, 36, 0, 0), 5, lift);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->tip, 0);  // fully grown
    EXPECT_EQ(shape->strength, 1);
    const QPolygonF outline = shape->outline.toFillPolygon();
    const size_t n = (size_t(outline.size()) - 1) / 2;  // left points, then right points back
    ASSERT_GE(n, 3u);
    const QPointF vanishing(714, 456 + lift);
    for (size_t i = 0; i < 2 * n; ++i) {
        const QPointF p = outline[int(i)];
        const double Z = 3150 / (p.y() - vanishing.y());
        EXPECT_NEAR(std::fabs(p.x() - 714) * Z / 1750, 0.72, 1e-6) << i;  // half the width at every depth
        EXPECT_EQ(p.x() < 714, i < n) << i;
    }
    // From the first recorded point more than 2.5 m ahead (3 m) to the last within 52 m of
    // path (51 or 52, as the sums of the steps round).
    EXPECT_NEAR(outline[0].y(), 456 + lift + 3150 / 3.0, 1e-6);
    const double farthest = 3150 / (outline[int(n) - 1].y() - vanishing.y());
    EXPECT_GE(farthest, 51 - 1e-6);
    EXPECT_LE(farthest, 52 + 1e-6);
}

TEST(FSDPath, ACurveBendsTheRibbonAndAGrowingOneShowsNothingAboveItsTip) {
    const auto curve = FSDPath::shape(drive(0, 20, 10, 8, 0), 5, 0);
    ASSERT_TRUE(curve);
    const QPolygonF outline = curve->outline.toFillPolygon();
    const size_t n = (size_t(outline.size()) - 1) / 2;
    EXPECT_GT(outline[int(n) - 1].x(), outline[0].x() + 100);  // a right-hand curve leans right far ahead

    const Track engaging = drive(0, 20, 10, 0, 5);
    const auto growing = FSDPath::shape(engaging, 6.2, 0);
    ASSERT_TRUE(growing);
    EXPECT_GT(growing->tip, 456);
    const auto fill = FSDPath::colors(growing->tip, growing->strength, 0, false);
    for (size_t i = 0; i < FSDPath::rows.size(); ++i)
        if (FSDPath::rows[i] <= growing->tip) EXPECT_EQ(fill[i].alpha(), 0) << FSDPath::rows[i];
}

TEST(FSDPath, ARibbonThatDoublesBackOverItselfStaysFilled) {
    // 20 m ahead the track turns right round and comes back: the outline runs up and down the
    // same strip twice, which an even-odd fill would leave empty.
    Track track = drive(0, 7, 10, 0, 0), back = drive(7, 20, 10, 0, 0);
    for (auto& p : back) p.heading = 180;
    track.insert(track.end(), back.begin() + 1, back.end());
    QImage image(1448, 938, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    FSDPath::draw(p, track, 5, 0);
    p.end();
    const QPointF tenMetresAhead = FSDPath::project({0, 10}, 0);
    EXPECT_NEAR(image.pixelColor(tenMetresAhead.toPoint()).alphaF(), FSDPath::colors(0, 1, 0, false)[15].alphaF(), 0.06);
}

TEST(FSDPath, NoRibbonWithoutFreshDataOrEnoughTravel) {
    EXPECT_FALSE(FSDPath::shape(drive(0, 20, 0, 0, 0), 5, 0));  // standing still
    // A stop in the data 0.25 s ahead (2.5 m of travel): fewer than 7 half-metre points.
    Track gap = drive(0, 5.25, 10, 0, 0), rest = drive(7, 20, 10, 0, 0);
    gap.insert(gap.end(), rest.begin(), rest.end());
    EXPECT_FALSE(FSDPath::shape(gap, 5, 0));
    // One 2 s ahead ends the ribbon there.
    Track early = drive(0, 7, 10, 0, 0), later = drive(8.5, 20, 10, 0, 0);
    early.insert(early.end(), later.begin(), later.end());
    const auto cut = FSDPath::shape(early, 5, 0);
    ASSERT_TRUE(cut);
    const QPolygonF outline = cut->outline.toFillPolygon();
    const size_t n = (size_t(outline.size()) - 1) / 2;
    EXPECT_NEAR(outline[int(n) - 1].y(), 456 + 3150 / 20.0, 3150 / 20.0 - 3150 / 20.5);
}

TEST(FSDPath, TheRampFadesNearTheHorizonAndAtTheBottom) {
    const auto fill = FSDPath::colors(0, 1, 0, false), edges = FSDPath::colors(0, 1, 0, true);
    auto at = [](const std::array<QColor, 25>& colors, double row) {
        return colors[size_t(std::find(FSDPath::rows.begin(), FSDPath::rows.end(), row) - FSDPath::rows.begin())];
    };
    EXPECT_EQ(at(fill, 440).alpha(), 0);    // held at the near ramp's first value
    EXPECT_NEAR(at(fill, 800).alphaF(), 0.43, 0.005);
    EXPECT_NEAR(at(fill, 840).alphaF(), 0.43 * 0.98, 0.005);  // held at the near ramp's last value
    EXPECT_EQ(at(fill, 938).alpha(), 0);
    EXPECT_NEAR(at(edges, 800).alphaF(), 0.9 * 0.43, 0.005);
    EXPECT_EQ(at(fill, 800).rgb() & 0xFFFFFF, 0xE8B542u);
    // Lifted by 40 rows, the ramp starts later.
    EXPECT_NEAR(FSDPath::colors(0, 1, 40, false)[11].alphaF(), 0.08, 0.005);  // row 640 reads 600
}

TEST(FSDPath, PicturesStraightAndCurvedLiftedUpAndDown) {
    struct Picture {
        const char* name;
        double yaw, lift;
    };
    for (const Picture& pic : {Picture{"path-straight.png", 0, 0}, Picture{"path-curve-lift-up.png", 9, -40},
                               Picture{"path-curve-lift-down.png", -9, 40}}) {
        QImage image(1448, 938, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x20, 0x26, 0x2C));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x40, 0x48, 0x50));
        p.drawLine(QPointF(0, 456 + pic.lift), QPointF(1448, 456 + pic.lift));  // the horizon
        FSDPath::draw(p, drive(0, 20, 12, pic.yaw, 0), 5, pic.lift);
        p.end();
        image.save(testOutputDir() + "/" + pic.name);
        EXPECT_GT(image.pixelColor(714 + int(pic.yaw * 2), 800).red(), 0x60) << pic.name;  // golden near the car
    }
}
