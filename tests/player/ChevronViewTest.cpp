// The turn-signal chevrons: their timing, geometry and glow, and the live view's settings,
// main-camera rule, editor space, animation and redraw limit.
#include "player/ChevronView.h"
#include "player/OverlayPicture.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {
double smoothFade(double f) {
    const double fade = std::clamp((0.8 - f) / 0.45, 0.0, 1.0);
    return fade * fade * (3 - 2 * fade);
}

QImage rendered(int dir, double t, bool settled, QSize size = {1448, 938}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ChevronView::render(p, dir, t, settled, 1);
    p.end();
    return image;
}

class ChevronLive : public ::testing::Test {
protected:
    void SetUp() override {
        Defaults::standard().remove("chevrons");
        window = hostWindow({1448, 1000});
        view = new ChevronView(window.get());
        view->setGeometry(0, 0, 1448, 938);
        view->show();
    }
    void TearDown() override {
        Defaults::standard().remove("chevrons");
    }
    void turnAt(double time, bool playing) {
        view->turn = [=]() -> std::optional<ChevronView::Now> { return ChevronView::Now{{9, 12, -1}, time, playing}; };
    }
    // Runs the event loop until no request waits for its turn: what was asked for is drawn.
    bool drawn() const { return spinUntil([&] { return !view->picture().pending(); }); }

    std::unique_ptr<QWidget> window;
    ChevronView* view = nullptr;
};
}  // namespace

TEST(Chevrons, OpacityRipplesOutsideInOncePerSecond) {
    struct Case {
        int k;
        double t, expected;
    };
    const Case cases[] = {
        {0, 0.0, 0.001 / 0.14 * 0.62},
        {0, 0.2, 0.62},                                  // full once 0.14 s have passed
        {4, 0.12, 0},                                    // lights only at 0.127 s
        {4, 0.3, 0.22},
        {2, 0.5, 0.42 * smoothFade(0.5)},                // fading
        {1, 0.8, 0},                                     // all dark from 0.8 s on
        {3, 0.99, 0},
        {0, 1.2, 0.62},                                  // the next second again
        {0, -0.8, 0.62},                                 // a negative time takes the fraction by floor
    };
    for (const Case& c : cases) EXPECT_NEAR(ChevronView::alpha(c.k, c.t), c.expected, 1e-12) << c.k << " at " << c.t;
    EXPECT_NEAR(ChevronView::alpha(2, 17.45), ChevronView::alpha(2, 0.45), 1e-9);
}

TEST(Chevrons, LampsBlinkInTheFirstHalfOfEachSecond) {
    for (const auto& [t, on] : std::vector<std::pair<double, bool>>{{0.0, true}, {0.49, true}, {0.5, false}, {1.0, true},
                                                                   {-0.2, false}, {-0.6, true}})
        EXPECT_EQ(ChevronView::flashing(t), on) << t;
}

TEST(Chevrons, TheRightTurnSetStandsLeftOfTheMiddle) {
    const double right[] = {254, 364, 464, 555, 637}, left[] = {1194, 1084, 984, 893, 811};
    for (int k = 0; k < ChevronView::count; ++k) {
        // A dir of 0 draws the right-turn set; only negative values mirror.
        for (int dir : {0, 1}) EXPECT_NEAR(ChevronView::outline(dir, k).boundingRect().center().x(), right[k], 1e-9);
        EXPECT_NEAR(ChevronView::outline(-1, k).boundingRect().center().x(), left[k], 1e-9);
    }
    const QRectF outer = ChevronView::outline(1, 0).boundingRect();
    EXPECT_NEAR(outer.height(), 280, 1e-9);
    EXPECT_NEAR(outer.width(), 1.52 * 280 / 2.3, 1e-9);
    // The tip of a right-turn chevron points right.
    EXPECT_TRUE(ChevronView::outline(1, 0).contains(QPointF(254 + 60, 434)));
    EXPECT_FALSE(ChevronView::outline(1, 0).contains(QPointF(254 - 60, 434)));
}

TEST(Chevrons, PicturesOfBothSides) {
    for (const auto& [dir, name] : {std::pair(-1, "chevrons-left.png"), std::pair(1, "chevrons-right.png")}) {
        QImage image(1448, 938, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x20, 0x26, 0x2C));
        QPainter p(&image);
        ChevronView::render(p, dir, 0.3, false, 1);
        p.end();
        image.save(testOutputDir() + "/" + name);
        // The glow lights the dark picture around the outer chevron.
        const QColor lit = image.pixelColor(dir < 0 ? 1194 : 254, 434 - 140 - 12);
        EXPECT_GT(lit.blue(), 0x2C + 20) << name;
    }
    // Settled, every chevron stands at its peak strength whatever the time.
    EXPECT_EQ(rendered(1, 0.9, true), rendered(1, 0.1, true));
    QImage dark(1448, 938, QImage::Format_ARGB32_Premultiplied);
    dark.fill(Qt::transparent);
    EXPECT_EQ(rendered(1, 0.9, false), dark);  // between 0.8 s and the next second
}

TEST(Chevrons, TheFillAndBothStrokesEachCastTheOuterGlow) {
    QImage image(1448, 938, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ChevronView::one(p, 1, 0, 1);
    p.end();
    // 20 units above the outer chevron's top edge (y 294, x 161 to 237), clear of the strokes:
    // three glows laid over each other, where one cast by the whole drawing gives about 0.24.
    EXPECT_NEAR(image.pixelColor(199, 274).alphaF(), 0.38, 0.04);
}

TEST_F(ChevronLive, APausedTurnDrawsSettledAndStopsAnimating) {
    // Paused at 10.9 s, when a rippling set would be dark, the chevrons stand at their peaks.
    turnAt(10.9, false);
    view->refresh();
    ASSERT_TRUE(view->animating());
    ASSERT_TRUE(spinUntil([&] { return !view->picture().shown().isEmpty(); }, 2));
    const QImage late = shot(view);
    turnAt(10.1, false);
    view->refresh();
    ASSERT_TRUE(drawn());
    EXPECT_EQ(shot(view), late);
    // Inside each band, the outer chevron shines brightest and the inner one faintest.
    auto inside = [&](int k) {
        const QRectF box = ChevronView::outline(-1, k).boundingRect();
        return late.pixelColor(QPointF(box.center().x() - 0.15 * box.width(), box.center().y()).toPoint()).alpha();
    };
    for (int k = 1; k < ChevronView::count; ++k) EXPECT_GT(inside(k - 1), inside(k)) << k;
    EXPECT_TRUE(spinUntil([&] { return !view->animating(); }, 2));
}

TEST_F(ChevronLive, NothingIsDrawnWhenOffOrOffTheFrontCamera) {
    turnAt(10.3, true);
    Defaults::standard().set("chevrons", "off");
    view->setTestSignal(1);
    EXPECT_TRUE(view->picture().shown().isEmpty());
    view->setTestSignal(0);
    Defaults::standard().remove("chevrons");
    view->setOnFront(false);
    view->refresh();
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(view->picture().shown().isEmpty());
    view->setOnFront(true);
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(view->picture().shown().isEmpty());
}

TEST_F(ChevronLive, ATallerEditorSpaceCentresThePictureSpaceInIt) {
    turnAt(10, false);
    view->refresh();
    ASSERT_TRUE(spinUntil([&] { return !view->picture().shown().isEmpty(); }, 2));
    const QRect standard = view->picture().shown();
    view->setEditorHeight(1000);
    view->setGeometry(0, 0, 1448, 1000);
    EXPECT_TRUE(spinUntil([&] { return view->picture().shown() == standard.translated(0, 31); }, 2));
}

TEST_F(ChevronLive, RedrawsOnlyWhatChangedAtMostThirtyTimesASecondAndNotWhileHidden) {
    // Paused, the picture does not change: asking again draws nothing more.
    turnAt(10.3, false);
    view->refresh();
    ASSERT_TRUE(spinUntil([&] { return view->picture().draws() == 1; }, 2));
    for (int i = 0; i < 5; ++i) {
        view->refresh();
        ASSERT_TRUE(drawn());
    }
    EXPECT_EQ(view->picture().draws(), 1);
    ASSERT_TRUE(spinUntil([&] { return !view->animating(); }, 5));
    // Playing, the time moves on at every request.
    view->turn = []() -> std::optional<ChevronView::Now> { return ChevronView::Now{{0, 99, 1}, HostClock::now(), true}; };
    const int before = view->picture().draws();
    const double start = HostClock::now();
    for (int i = 0; i < 50; ++i) view->redraw();
    const double burst = HostClock::now() - start;
    EXPECT_LE(view->picture().draws() - before, 1 + burst * 30);
    // What came too soon is drawn once, a thirtieth of a second after the last drawing.
    EXPECT_TRUE(spinUntil([&] { return view->picture().draws() > before + 1 || burst * 30 >= 1; }, 2));
    ASSERT_TRUE(drawn());
    EXPECT_LE(view->picture().draws() - before, 2 + burst * 30);

    view->hide();
    ASSERT_TRUE(drawn());
    const int hidden = view->picture().draws();
    for (int i = 0; i < 5; ++i) {
        view->redraw();
        ASSERT_TRUE(drawn());
    }
    EXPECT_EQ(view->picture().draws(), hidden);
    view->show();
    EXPECT_TRUE(spinUntil([&] { return view->picture().draws() == hidden + 1; }, 2));
}
