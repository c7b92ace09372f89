// The driving-data card: speed text, the line above the bar, pedal and braking bars, the wheel
// and label in each driver-assist state, blinking arrows, the no-data panel, and pictures of
// every state.
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "player/HudView.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {
constexpr int kWidth = 1481;  // at scale 1 the margin is 0.032 x 1481 = 47.392

// Draws one card at its natural height of 74 times the scale. Over black, pixels have the blended
// colours that overBar() predicts; over transparency, their alpha shows only what the card itself
// painted.
QImage card(const HudView::Card& c, int width = kWidth, bool opaque = true) {
    QImage image(width, int(74 * c.scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::black : Qt::transparent);
    QPainter p(&image);
    HudView::draw(p, image.size(), c);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// `top` at its alpha over the bar's background (over black) at the middle line.
QColor overBar(QColor top) {
    // White at 0.15, for example, gives red 0.15 x 255 + 0.85 x 11 x 0.875 = 46.4, so 46; green
    // and blue come to 49 and 51 in the same way.
    const double bar = 0.875;  // the gradient's alpha halfway down the bar
    auto mix = [&](int c, int b) { return int(std::lround(top.alphaF() * c + (1 - top.alphaF()) * b * bar)); };
    return QColor(mix(top.red(), 0x0B), mix(top.green(), 0x0E), mix(top.blue(), 0x11));
}

// A sample that draws the full bar: 13.4112 m/s is 30 mph, and the default assist state of 1 gives
// the gold wheel.
Telemetry::Sample sample(std::int64_t ap = 1) {
    Telemetry::Sample s;
    s.gear = 1;
    s.ap = ap;
    s.speed = 13.4112f;
    return s;
}

// The settings live in one shared store, so they are cleared both before and after each test;
// otherwise a value set by one test would change what the next one draws.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        Defaults::standard().remove("heading");
        Defaults::standard().remove("trend");
    }
};

// Where the fills and the wheel show, for a card kWidth wide at scale 1.
const double m = 0.032 * kWidth, r = kWidth - m - 28;
// With m = 47.392 and r = 1405.608 these come to x = 50, 1417 and 1361. They hold only for kWidth
// at scale 1; another width needs its own point.
const QPoint brakeFoot(int(m + 2.85), 61), accelFoot(int(r + 11.4), 58), wheelLeft(int(r - 44), 51);

// The x of every pixel on the middle line lit in the arrows' green.
std::vector<int> greenOnMiddleLine(const QImage& image) {
    // Filled from left to right, so front() is the leftmost lit pixel and back() the rightmost.
    // Empty when no pixel is within the tolerance of 6.
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (near(image.pixelColor(x, 51), Theme::rgb(0x46D37A), 6)) xs.push_back(x);
    return xs;
}
}  // namespace

TEST(Hud, SpeedIsShownInWholeMilesPerHour) {
    // 0.2235 m/s is just under half a mile per hour and so rounds down to 0, and a negative speed
    // keeps its sign. NaN, infinity and a value far too big for an integer give no text at all.
    for (const auto& [speed, text] : std::vector<std::pair<float, QString>>{
             {13.4112f, "30"}, {0.2235f, "0"}, {0, "0"}, {-4.4704f, "-10"}, {std::nanf(""), ""},
             {INFINITY, ""}, {1e30f, ""}})
        EXPECT_EQ(HudView::speedText(speed), text) << speed;
}

TEST_F(HudTest, TheLineAboveTheBarHasTheCompassPointWithAPositionAndThePlace) {
    // The card's values in order: the sample, the place, the scale, the text of the no-data panel,
    // and whether the blinking lamp is lit.
    HudView::Card c{sample(), "", 1, std::nullopt, true};
    c.sample->heading = 90;
    EXPECT_EQ(HudView::topLine(c), "");  // "heading" is off unless set
    Defaults::standard().set("heading", "on");
    EXPECT_EQ(HudView::topLine(c), "");  // latitude and longitude 0: no position
    c.sample->lat = 37.4;
    EXPECT_EQ(HudView::topLine(c), "E");
    c.place = "University Ave, Palo Alto";
    EXPECT_EQ(HudView::topLine(c), "E   University Ave, Palo Alto");
    c.sample->lat = 0;
    // NaN does not compare equal to 0, so this pair still differs from the 0, 0 that means no
    // position, and the compass point is expected to stay.
    c.sample->lon = std::nan("");
    EXPECT_EQ(HudView::topLine(c), "E   University Ave, Palo Alto");
    Defaults::standard().set("heading", "off");
    EXPECT_EQ(HudView::topLine(c), "University Ave, Palo Alto");

    // The heading setting is off by now, so the first card has just the place on its line and the
    // second has nothing there.
    const QImage withLine = card(c, kWidth, false), without = card({sample(), "", 1, std::nullopt, true}, kWidth, false);
    auto bandInk = [](const QImage& image) {
        int ink = 0;
        // Counts clearly opaque pixels in the top 27 rows, where the line of text goes; fainter
        // ones at alpha 100 or less are ignored.
        for (int y = 0; y < 27; ++y)
            for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 100;
        return ink;
    };
    EXPECT_GT(bandInk(withLine), 50);
    EXPECT_EQ(bandInk(without), 0);
}

TEST_F(HudTest, PedalsOrTheBrakingBarsFillFromTheirFeet) {
    struct Case {
        const char* name;
        bool brake;
        float pedal;
        std::optional<float> trend;
        const char* trendSetting;
        bool braking, accelerating;
    };
    // A trend takes the place of the pedals whenever the sample has one, even when it is too small
    // to fill a bar: at 0.05 the pressed brake and the pedal at 60 both stay unlit. Setting
    // "trend" to "off" brings the pedals back.
    const Case cases[] = {
        {"brake pedal", true, 0, std::nullopt, nullptr, true, false},
        {"accelerator", false, 60, std::nullopt, nullptr, false, true},
        {"accelerator at 1 %", false, 1, std::nullopt, nullptr, false, false},
        {"NaN pedal", false, std::nanf(""), std::nullopt, nullptr, false, false},
        {"decelerating under assist", false, 60, -2.5f, nullptr, true, false},
        {"a trend of 0.05 fills neither", true, 60, 0.05f, nullptr, false, false},
        {"trend off: the pedals again", false, 60, -2.5f, "off", false, true},
    };
    for (const Case& c : cases) {
        // All the cases share one store, so a case without a setting has to remove the one an
        // earlier case may have left.
        if (c.trendSetting) Defaults::standard().set("trend", c.trendSetting);
        else Defaults::standard().remove("trend");
        Telemetry::Sample s = sample();
        s.brake = c.brake;
        s.pedal = c.pedal;
        s.trend = c.trend;
        const QImage image = card({s, "", 1, std::nullopt, true});
        // The feet lie at rows 58 and 61, below the middle line that overBar() works out. The
        // bar's background is so dark that its change in alpha there fits easily within the
        // tolerance of 10.
        const QColor empty = overBar(QColor::fromRgbF(1, 1, 1, 0.15f));
        EXPECT_TRUE(pixelIs(image, brakeFoot.x(), brakeFoot.y(), c.braking ? Theme::rec : empty, 10)) << c.name;
        EXPECT_TRUE(pixelIs(image, accelFoot.x(), accelFoot.y(), c.accelerating ? Theme::rgb(0x46D37A) : empty, 10)) << c.name;
    }
    // On a narrow card the margin is 16.
    Telemetry::Sample braking = sample();
    braking.brake = true;
    // 0.032 x 400 is just 12.8, so the lower limit of 16 applies and the brake's foot moves to x =
    // 19.
    EXPECT_TRUE(pixelIs(card({braking, "", 1, std::nullopt, true}, 400), 16 + 3, 61, Theme::rec, 10));
}

TEST(Hud, TheWheelShowsTheDriverAssistState) {
    const QColor gold = Theme::rgb(0xD9A93A), grey = QColor::fromRgbF(0.79f, 0.79f, 0.79f);
    const QColor faint = overBar(QColor::fromRgbF(1, 1, 1, 0.28f));
    // Just 1 is gold. Zero and negative values both count as no assist, and a value beyond the
    // usual ones, such as 7, is drawn grey like 2 and 3.
    for (const auto& [ap, colour] : std::vector<std::pair<std::int64_t, QColor>>{
             {0, faint}, {-1, faint}, {1, gold}, {2, grey}, {3, grey}, {7, grey}})
        EXPECT_TRUE(pixelIs(card({sample(ap), "", 1, std::nullopt, true}), wheelLeft.x(), wheelLeft.y(), colour, 10)) << ap;
}

TEST(Hud, ASignalledArrowLightsOnlyWhileTheLampBlinksOn) {
    // The accelerator's fill is the same green as the arrows, so the samples here must leave the
    // pedal unpressed or its pixels would be counted too.
    Telemetry::Sample s = sample();
    s.left = true;
    const std::vector<int> lit = greenOnMiddleLine(card({s, "", 1, std::nullopt, true}));
    ASSERT_FALSE(lit.empty());
    EXPECT_LT(lit.back(), kWidth / 2);  // the left arrow only
    EXPECT_TRUE(greenOnMiddleLine(card({s, "", 1, std::nullopt, false})).empty());
    s.left = false;
    s.right = true;
    const std::vector<int> right = greenOnMiddleLine(card({s, "", 1, std::nullopt, true}));
    ASSERT_FALSE(right.empty());
    EXPECT_GT(right.front(), kWidth / 2);
}

TEST(Hud, TheNoDataPanelIsCentredAtTheBottom) {
    EXPECT_EQ(card({std::nullopt, "", 1, std::nullopt, true}, kWidth, false),
              card({std::nullopt, "", 1, std::nullopt, true}, kWidth, false).copy());  // drawn: nothing
    const QImage nothing = card({std::nullopt, "", 1, std::nullopt, true}, kWidth, false);
    // In ARGB32 a zero byte everywhere means each pixel is fully transparent, so without a sample
    // or a panel text the card leaves the picture untouched.
    EXPECT_TRUE(std::all_of(nothing.constBits(), nothing.constBits() + nothing.sizeInBytes(), [](uchar b) { return b == 0; }));

    // The probes sit just inside and just outside the panel's edges. Half of 190 is 95, so 97 left
    // of the middle must be clear and 93 must be painted.
    const int mid = kWidth / 2;
    const QImage parked = card({std::nullopt, "", 1, QString("Parked"), true}, kWidth, false);
    EXPECT_EQ(qAlpha(parked.pixel(mid, 27)), 0);        // the 40-high panel's top is at 28
    EXPECT_GT(qAlpha(parked.pixel(mid, 30)), 150);
    EXPECT_EQ(qAlpha(parked.pixel(mid, 69)), 0);        // 6.5 above the bottom edge
    EXPECT_EQ(qAlpha(parked.pixel(mid - 97, 50)), 0);   // 190 wide
    EXPECT_GT(qAlpha(parked.pixel(mid - 93, 50)), 150);
    // Row 12 lies well above the top of the 40-high panel, so paint there shows that the panel
    // grew upwards to make room for the place.
    const QImage placed = card({std::nullopt, "Palo Alto", 1, QString("No driving data"), true}, kWidth, false);
    EXPECT_GT(qAlpha(placed.pixel(mid, 12)), 150);      // 58 high with the place
    EXPECT_EQ(HudView::formHeight({std::nullopt, "Palo Alto", 1, QString("Parked"), true}), 58);
    EXPECT_EQ(HudView::formHeight({sample(), "", 1, QString("Parked"), true}), 126);  // a sample wins
}

TEST_F(HudTest, PicturesOfEveryStateAndGear) {
    Defaults::standard().set("heading", "on");
    std::vector<HudView::Card> cards;
    // The tweak runs last, so it can replace any of the common values, and the card then keeps its
    // own copy of the sample.
    auto add = [&](std::int64_t ap, std::int64_t gear, float speed, auto tweak) {
        Telemetry::Sample s = sample(ap);
        s.gear = gear;
        s.speed = speed;
        s.lat = 37.44;
        s.lon = -122.16;
        tweak(s);
        cards.push_back({s, "University Ave, Palo Alto", 1, std::nullopt, true});
    };
    // Together these cover assist states 0 to 3 and gears 0 to 3, with the wheel turned both ways
    // and trends of both signs.
    add(0, 0, 0, [](Telemetry::Sample& s) { s.brake = true; });
    add(1, 1, 13.4112f, [](Telemetry::Sample& s) { s.left = true; s.steer = -35; s.heading = 270; });
    add(2, 1, 26.8f, [](Telemetry::Sample& s) { s.right = true; s.steer = 12; s.trend = -1.6f; s.heading = 10; });
    add(3, 1, 22.1f, [](Telemetry::Sample& s) { s.pedal = 45; s.trend = 0.9f; s.heading = 135; });
    add(0, 2, 1.3f, [](Telemetry::Sample& s) { s.steer = 120; s.pedal = 15; s.heading = 200; });
    add(0, 3, 0, [](Telemetry::Sample& s) { s.heading = 45; });
    cards.push_back({std::nullopt, "", 1, QString("Parked"), true});
    cards.push_back({std::nullopt, "University Ave, Palo Alto", 1, QString("No driving data"), true});

    const qreal dpr = 2;
    // Eight cards at 84 each make 672 units, so the sheet is 2962 x 1344 pixels. The ratio is set
    // before the painter starts, which lets the drawing below work in card units.
    QImage sheet(QSize(kWidth, int(cards.size()) * 84) * dpr, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(dpr);
    sheet.fill(QColor(0x3A, 0x44, 0x4C));
    QPainter p(&sheet);
    for (size_t i = 0; i < cards.size(); ++i) {
        p.save();
        // Each 74-high card gets a strip of 84, with 5 left free above and below. The save and
        // restore around it keep the offsets from adding up.
        p.translate(0, double(i) * 84 + 5);
        HudView::draw(p, QSizeF(kWidth, 74), cards[i]);
        p.restore();
    }
    // The painter has to finish with the sheet before it is saved. The test checks just that the
    // file is written; how the states look is for a person to judge.
    p.end();
    EXPECT_TRUE(sheet.save(testOutputDir() + "/hud-states.png"));
}
