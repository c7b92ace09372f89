// The readout's card and strip: their measures at the widths exports have, what the place and
// heading settings add, the wheel's shape, the trend bars, the card's blinking arrows, the
// strip's lit ones and the assist caption's colour.
#include "ReadoutClips.h"
#include "render/Hud.h"
#include "render/ReadoutTracks.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

namespace {
using ReadoutClips::driving;

// Samples one clip holding a picture for each record, ending in the middle of the last picture: 10
// records give 0.95 s. When sampling fails, the test is marked failed and empty tracks come back,
// so the caller does not read an empty optional.
ReadoutTracks tracksOf(const QString& name, const std::vector<DriveState>& records) {
    const QString clip = ReadoutClips::front(name, records);
    const double seconds = double(records.size()) / 10 - 0.05;
    const auto tracks = ReadoutTracks::sample({{clip, seconds, 0, 0}}, seconds, false, {}, false);
    EXPECT_TRUE(tracks);
    return tracks ? *tracks : ReadoutTracks{};
}

// Steady driving at 30 mph without signals, for tests that look only at layout. Sampled on the
// first call and shared afterwards, so a test that needs other values changes a copy.
const ReadoutTracks& plainTracks() {
    static const ReadoutTracks tracks = tracksOf("plain", std::vector<DriveState>(10, driving(30)));
    return tracks;
}

// Every layer of the tree, depth first.
void walk(const Layer& layer, const std::function<void(const Layer&)>& visit) {
    visit(layer);
    for (const auto& sub : layer.sublayers) walk(*sub, visit);
}

// Looks at the direct sublayers only, so the frame is given in the root's own coordinates, y
// upward. The tolerance of 0.01 absorbs rounding in the scaled measures.
bool hasFrame(const Layer& root, const QRectF& frame) {
    bool found = false;
    for (const auto& sub : root.sublayers) {
        const QRectF f = sub->frame();
        found = found || (std::abs(f.x() - frame.x()) < 0.01 && std::abs(f.y() - frame.y()) < 0.01 &&
                          std::abs(f.width() - frame.width()) < 0.01 && std::abs(f.height() - frame.height()) < 0.01);
    }
    return found;
}

// Draws on black at t seconds, so whatever is bright in the picture comes from the layers.
QImage drawn(const Layer& root, QSize size, double t) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter p(&picture);
    Layer::draw(p, root, t, size.height());
    return picture;
}

// A pixel in upward coordinates.
QColor at(const QImage& picture, QPointF upward) {
    // Rows count downward from the top, hence the flip: upward y 23 in a picture 959 high is row
    // 935.
    return picture.pixelColor(int(upward.x()), picture.height() - 1 - int(upward.y()));
}

bool isGreen(QColor c) { return c.green() > 150 && c.red() < 120; }
}  // namespace

TEST(ReadoutLayout, CardMeasures) {
    struct Case {
        double width;
        bool loc;
        QRectF frame;
    };
    // The expected frames follow a scale s = width / 1015, but not below 0.8: 276 s wide, 126 s
    // high (150 s with the place line) and 16 s above the bottom. Width 540 gives s = 0.8, so
    // 220.8 x 100.8 at y 12.8. The x is the centred position rounded to a whole number: (540 -
    // 220.8) / 2 = 159.6 becomes 160.
    for (const Case& c : {Case{540, false, {160, 12.8, 220.8, 100.8}}, Case{1080, false, {393, 17.0246, 293.6749, 134.0690}},
                          Case{1015, false, {370, 16, 276, 126}}, Case{1015, true, {370, 16, 276, 150}},
                          Case{600, true, {190, 12.8, 220.8, 120}}}) {
        const auto card = Hud::card(plainTracks(), c.width, "", c.loc);
        const QRectF f = card->frame();
        EXPECT_NEAR(f.x(), c.frame.x(), 1e-3) << c.width;
        EXPECT_NEAR(f.y(), c.frame.y(), 1e-3) << c.width;
        EXPECT_NEAR(f.width(), c.frame.width(), 1e-3) << c.width;
        EXPECT_NEAR(f.height(), c.frame.height(), 1e-3) << c.width;
        EXPECT_FALSE(card->tracks.opacity.empty());
    }
    // The place line sits at the card's bottom, and everything else moves up by 24 s.
    const auto without = Hud::card(plainTracks(), 1015, "", false);
    const auto with = Hud::card(plainTracks(), 1015, "", true);
    EXPECT_TRUE(hasFrame(*with, {6, 9, 264, 16}));
    EXPECT_FALSE(hasFrame(*without, {6, 9, 264, 16}));
    EXPECT_TRUE(hasFrame(*without, {52, 71, 92, 54}));
    EXPECT_TRUE(hasFrame(*with, {52, 95, 92, 54}));
    // The compass point only with the heading setting on: no empty one.
    EXPECT_FALSE(hasFrame(*without, {188, 78, 36, 18}));
    // The setting is no argument of the card, so it has to be in place before the card is built;
    // the two cards above were built without it.
    ScopedDefault heading("heading", "on");
    EXPECT_TRUE(hasFrame(*Hud::card(plainTracks(), 1015, "", false), {188, 78, 36, 18}));
}

TEST(ReadoutLayout, StripMeasures) {
    struct Case {
        double width;
        double u, m;
    };
    // Here u is width / 1481 but at least 0.6, and m is 0.032 of the width: 800 would give u =
    // 0.54, so 0.6 is used, while m is still 25.6.
    for (const Case& c : {Case{1448, 1448.0 / 1481, 46.336}, Case{800, 0.6, 25.6}, Case{1481, 1, 47.392}, Case{1920, 1920.0 / 1481, 61.44}}) {
        const auto strip = Hud::strip(plainTracks(), c.width, "", false);
        EXPECT_NEAR(strip->frame().height(), 46 * c.u, 1e-9) << c.width;  // exactly the bar
        // The parts hang on g, the left edge of the speed box, and on the bar's middle at 23 u,
        // half of its 46 u. At width 1481, where u is 1, g is 698 and the caption starts at 462.
        const double g = c.width / 2 - 42.5 * c.u, z = 0.95 * c.u, centre = 23 * c.u;
        EXPECT_TRUE(hasFrame(*strip, {g, centre - 16 * c.u, 50 * c.u, 32 * c.u})) << c.width;          // speed
        EXPECT_TRUE(hasFrame(*strip, {g - 236 * c.u, centre - 8 * c.u, 170 * c.u, 16 * c.u})) << c.width;  // caption
        EXPECT_TRUE(hasFrame(*strip, {c.m, centre - 15 * z, 28 * z, 30 * z})) << c.width;              // brake pedal
        EXPECT_FALSE(hasFrame(*strip, {0, 50 * c.u, c.width, 15 * c.u})) << c.width;                   // no line
    }
    const double u = 1448.0 / 1481;
    EXPECT_NEAR(1448 / 2 - 42.5 * u, 682.45, 0.01);
    EXPECT_NEAR(1448 / 2 - 42.5 * u - 236 * u, 451.71, 0.01);
    // Either the place or the heading adds the line above the bar.
    for (const bool loc : {true, false}) {
        // Turns on just one of the two in each round, so each is shown to be enough by itself to
        // raise the height from 46 u to 68 u.
        ScopedDefault heading("heading", loc ? "off" : "on");
        const auto strip = Hud::strip(plainTracks(), 1448, "", loc);
        EXPECT_NEAR(strip->frame().height(), 68 * u, 1e-9);
        EXPECT_TRUE(hasFrame(*strip, {0, 50 * u, 1448, 15 * u}));
    }
}

TEST(ReadoutLayout, WheelShapeFollowsTheVehicle) {
    for (const auto& [car, round] : std::vector<std::pair<QString, bool>>{
             {"cybertruck", false}, {"", false}, {"model3", true}, {"modely", true}, {"models", true}, {"modelx", true}}) {
        const auto card = Hud::card(plainTracks(), 1015, car, false);
        // The wheel: the layer turning with the steering, 38 s square.
        const Layer* wheel = nullptr;
        walk(*card, [&](const Layer& l) {
            // The wheel is recognised by its rotation track, as layers carry no name here. If
            // several layers had one, the last visited would be taken.
            if (!l.tracks.rotation.empty()) wheel = &l;
        });
        ASSERT_TRUE(wheel) << car.toStdString();
        EXPECT_EQ(wheel->size, QSizeF(38, 38));
        const QRectF rim = wheel->shape.path.boundingRect();
        // A round rim is 34.2 high, the flatter one 26.6; an empty car name gets the flatter one,
        // like the Cybertruck.
        EXPECT_NEAR(rim.height(), round ? 36 * 0.95 : 28 * 0.95, 0.01) << car.toStdString();
    }
}

TEST(ReadoutLayout, TrendBarsOnlyWhenSomeKeyframeHasATrend) {
    // Counts the direct sublayers that are as large as the card and have an opacity track. Smaller
    // layers with such a track are left out, so a new full-size group with one changes the numbers
    // expected below.
    const auto countOpacityTracks = [](const Layer& card) {
        int n = 0;
        for (const auto& sub : card.sublayers)
            if (sub->size == card.size && !sub->tracks.opacity.empty()) ++n;
        return n;
    };
    // Two blink layers cover the card; the pedal and trend groups too when there is a trend.
    EXPECT_EQ(countOpacityTracks(*Hud::card(plainTracks(), 1015, "", false)), 2);
    // The speed grows by 1 mph with each record, from 20 to 49 mph over 3 s, which gives the
    // keyframes a trend.
    std::vector<DriveState> speedingUp;
    for (int i = 0; i < 30; ++i) {
        DriveState d = driving(20 + i);
        d.ap = 1;
        speedingUp.push_back(d);
    }
    const ReadoutTracks trend = tracksOf("speeding-up", speedingUp);
    EXPECT_EQ(countOpacityTracks(*Hud::card(trend, 1015, "", false)), 4);
}

TEST(ReadoutLayout, CardBarTracksAreAnOpaqueGreyWhateverTheVideoBehind) {
    const auto card = Hud::card(plainTracks(), 1015, "", false);  // brake off, pedal up: empty bars
    const QSize picture(1015, 1804);
    // Draws the same card over a plain colour standing for the video. A see-through bar track
    // would let black and white come out as different pixels.
    const auto over = [&](QColor video) {
        QImage image(picture, QImage::Format_RGB32);
        image.fill(video);
        QPainter p(&image);
        Layer::draw(p, *card, 0.05, picture.height());
        return image;
    };
    const QImage dark = over(Qt::black), bright = over(Qt::white);
    for (const double y : {35.0, 20.0}) {  // BRK, ACC
        const QPointF inTrack = card->frame().topLeft() + QPointF(214 + 30, y + 2.5);
        const QColor a = at(dark, inTrack), b = at(bright, inTrack);
        EXPECT_EQ(a, b) << y;
        // 0.16 of 255 is 40.8, so red values from 40 to 42 pass.
        EXPECT_NEAR(a.red(), 0.16 * 255, 1.5) << y;
        EXPECT_EQ(a.red(), a.blue()) << y;
    }
}

TEST(ReadoutLayout, CardArrowsBlinkWithTheExportsSecondsAndTheStripsDoNot) {
    // The left signal on in the keyframes from 0.3 s to 2.2 s.
    std::vector<DriveState> records(30, driving(30));
    for (int i = 3; i <= 22; ++i) records[size_t(i)].left = true;
    const ReadoutTracks tracks = tracksOf("signal", records);
    const QSize portrait(1015, 1804);
    const auto card = Hud::card(tracks, portrait.width(), "", false);
    const QPointF arrow = card->frame().topLeft() + QPointF(18 + 6, 81 + 11);  // the arrow's shaft
    // The card's arrow needs both the signal and the first half of a second of the export. At 0.25
    // s the signal is still off; at 0.55 s it is on but the blink is dark; at 2.25 s record 22
    // still holds and the blink is lit; at 2.35 s the signal is gone.
    for (const auto& [t, lit] : std::vector<std::pair<double, bool>>{
             {0.25, false}, {0.35, true}, {0.45, true}, {0.55, false}, {0.95, false}, {1.05, true}, {1.45, true},
             {1.6, false}, {2.05, true}, {2.25, true}, {2.35, false}}) {
        EXPECT_EQ(isGreen(at(drawn(*card, portrait, t), arrow)), lit) << t;
    }
    const QSize landscape(1481, 959);
    const auto strip = Hud::strip(tracks, landscape.width(), "", false);
    const QPointF stripArrow(1481 / 2.0 - 42.5 - 44 + 6, 23);
    // 0.75 s tells the two apart: it lies in the dark half of the card's blink, yet the strip's
    // arrow stays lit as long as the signal is on.
    for (const auto& [t, lit] : std::vector<std::pair<double, bool>>{{0.25, false}, {0.35, true}, {0.75, true}, {2.35, false}})
        EXPECT_EQ(isGreen(at(drawn(*strip, landscape, t), stripArrow)), lit) << t;
}

TEST(ReadoutLayout, BlinkStepsThirtyTimesASecond) {
    ReadoutTracks tracks = plainTracks();
    // Makes the export one and a half seconds long, so the blink goes on, off and on again. The
    // tracks are a copy, so the shared ones keep their length.
    tracks.total = 1.5;
    const auto card = Hud::card(tracks, 1015, "", false);
    const Layer* blink = nullptr;
    for (const auto& sub : card->sublayers)
        if (sub->size == card->size && !sub->tracks.opacity.empty()) blink = sub.get();
    ASSERT_TRUE(blink);
    // Goes through 45 steps of 1/30 s: lit for steps 0 to 14, dark for 15 to 29, lit again from
    // 30. The added 0.001 s puts each reading just after a step's start, so rounding cannot land
    // it in the step before.
    for (int i = 0; i < 45; ++i) EXPECT_EQ(blink->tracks.opacity.at(i / 30.0 + 0.001, -1), i < 15 || i >= 30 ? 1 : 0) << i;
}

TEST(ReadoutLayout, StripCaptionColourFollowsTheAssistState) {
    std::vector<DriveState> records;
    // One assist state per record, so each lasts 0.1 s; the readings at 0.05, 0.15, 0.25 and 0.35
    // s fall in the middle of each.
    for (const int ap : {1, 3, 0, 2}) {
        DriveState d = driving(30);
        d.ap = ap;
        records.push_back(d);
    }
    const ReadoutTracks tracks = tracksOf("assist", records);
    const QSize picture(1481, 959);
    const auto strip = Hud::strip(tracks, picture.width(), "", false);
    // The brightest pixel of the caption at each keyframe.
    const auto caption = [&](double t) {
        const QImage drawnAt = drawn(*strip, picture, t);
        QColor best(Qt::black);
        // Covers the caption's box, x 462 to 631 at this width. Glyph edges blend with what lies
        // behind them, so the brightest pixel is the one nearest to the text's own colour.
        for (int x = int(1481 / 2.0 - 42.5 - 236); x < int(1481 / 2.0 - 42.5 - 66); ++x)
            for (int y = 16; y < 31; ++y) {
                const QColor c = at(drawnAt, QPointF(x, y));
                if (c.value() > best.value()) best = c;
            }
        return best;
    };
    const QColor fsd = caption(0.05), tacc = caption(0.15), none = caption(0.25), autosteer = caption(0.35);
    EXPECT_GT(fsd.red() - fsd.blue(), 100);              // amber
    EXPECT_LT(std::abs(tacc.red() - tacc.blue()), 12);   // white
    EXPECT_GT(tacc.value(), 180);
    EXPECT_LT(none.value(), 120);                        // the faint grey
    EXPECT_LT(std::abs(autosteer.red() - autosteer.blue()), 12);
}
