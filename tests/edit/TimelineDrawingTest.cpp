#include "TimelineFixture.h"

#include "kit/CutBox.h"
#include "kit/Paint.h"
#include "kit/Theme.h"

#include <cmath>

namespace {
// Colours equal within `tolerance` per 8-bit channel.
::testing::AssertionResult pixelIs(const QImage& image, double x, double y, QColor expected, int tolerance = 4) {
    const QColor actual = image.pixelColor(int(x), int(y));
    const bool same = std::abs(actual.red() - expected.red()) <= tolerance &&
                      std::abs(actual.green() - expected.green()) <= tolerance &&
                      std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.name().toStdString()
                                         << ", expected " << expected.name().toStdString();
}

// Some pixel of row y between x0 and x1 has `colour`.
bool seen(const QImage& image, int x0, int x1, int y, QColor colour, int tolerance = 4) {
    for (int x = x0; x < x1; ++x)
        if (pixelIs(image, x, y, colour, tolerance)) return true;
    return false;
}

// Columns of row y whose colour is `colour`: first and last, or (-1, -1).
std::pair<int, int> span(const QImage& image, int y, QColor colour) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        if (pixelIs(image, x, y, colour, 2)) {
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

// x = 112 + 10 t in the whole recording of 100 s.
class DrawingTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        view->setBounds({0, 30.5, 61});
        view->setSwitches({{0, Camera::front}, {22, Camera::leftRepeater}, {48, Camera::back}, {48.8, Camera::rightPillar},
                           {50, Camera::leftPillar}, {71, Camera::front}});
        view->setTrig(64);
        view->setPlayhead(12);
        view->setFsd({{3, 18.5}, {40, 41}, {80, 96}});
        view->setFsdDone(true);
    }
    static QColor over(QColor top, double alpha, QColor below) { return Paint::blend(below, alpha, top); }
};
}  // namespace

TEST_F(TimelineTest, RulerStepFollowsTheWindow) {
    view->setPlayhead(-1);
    // Major ticks, counted as runs of painted pixels in row 27, below the minor ticks' end.
    auto majorTicks = [this] {
        const QImage image = shot();
        int runs = 0;
        bool inRun = false;
        for (int x = 100; x < image.width(); ++x) {
            const bool painted = image.pixelColor(x, 27) != Theme::panel;
            runs += painted && !inRun;
            inRun = painted;
        }
        return runs;
    };
    struct Case { double total, a, b; int ticks; };
    for (const Case c : {Case{10, 0, 0, 11},     // 1 s steps
                         Case{60, 0, 0, 13},     // 5 s
                         Case{900, 0, 0, 8},     // 120 s: 0 to 14:00
                         Case{7200, 0, 0, 25},   // 300 s, more than 14 of them
                         Case{100, 10, 10.2, 1}, // a window under 0.5 s still steps by 1 s
                         Case{1e11, 0, 0, 0}}) { // a bogus length draws no ruler, and ends
        view->setTotal(c.total);
        view->setViewA(c.a);
        view->setViewB(c.b);
        EXPECT_EQ(majorTicks(), c.ticks) << c.total << " " << c.a << " " << c.b;
    }
}

TEST_F(DrawingTest, SwitchesTriggerPlayheadAndSelfDriving) {
    view->setSkimmer(35);
    save("switches");
    const QImage image = shot();
    EXPECT_TRUE(pixelIs(image, 200, 90, Theme::cam(Camera::front)));
    EXPECT_TRUE(pixelIs(image, 400, 90, Theme::cam(Camera::leftRepeater)));
    EXPECT_TRUE(pixelIs(image, 593, 95, Theme::cam(Camera::back)));     // 8 points: painted as it is
    EXPECT_TRUE(pixelIs(image, 601, 95, Theme::cam(Camera::rightPillar)));  // 12 points wide
    EXPECT_TRUE(pixelIs(image, 150, 115, Theme::rgb(0xD9A93A)));        // self-driving band
    EXPECT_TRUE(pixelIs(image, 1100, 115, Theme::panel));
    EXPECT_TRUE(pixelIs(image, 752, 20, Theme::rgb(0xF4F6F8)));        // trigger flag
    EXPECT_TRUE(pixelIs(image, 232, 14, Qt::white));                   // playhead knob
    EXPECT_TRUE(pixelIs(shot(2), 924, 120, Theme::rgb(0xF1D58C)));     // skimmer, 1 point wide
}

TEST_F(DrawingTest, RemovedAndKeptPiecesInTheWholeRecording) {
    view->setCuts({{60, 75.4}, {5, 12}, {12.04, 30}, {90, 100}});
    save("cuts");
    const QImage image = shot();
    // Removed: the lane behind shows through the 0.7 veil (between hatch lines).
    EXPECT_TRUE(seen(image, 714, 866, 60, over(Theme::rgb(0x0C0E10), 0.7, Theme::cam(Camera::leftPillar)), 6));
    // Kept pieces are outlined in amber from y 54; the sliver between 12 and 12.04 is none.
    EXPECT_TRUE(pixelIs(image, 500, 54, Theme::rgb(0xF1D58C), 20));  // kept (30, 60)
    EXPECT_FALSE(pixelIs(image, 232, 54, Theme::rgb(0xF1D58C), 20));
    EXPECT_TRUE(pixelIs(shot(2), 823, 107, Theme::rgb(0xF1D58C)));  // a square outer corner, not bevelled
}

TEST_F(DrawingTest, RemovedPiecesWhenZoomed) {
    view->setCuts({{60, 75.4}, {5, 12}, {12.04, 30}, {90, 100}});
    view->setViewA(28);
    view->setViewB(92);  // 15.625 points a second
    view->setSel(TimeRange(32.4, 44.7));
    save("cuts-zoomed");
    const QImage image = shot();
    // Opaque: no lane colour shows through the hatching in #23282D; both ends in the dim colour.
    const QColor deep = Theme::rgb(0x0C0E10), hatch = Theme::rgb(0x23282D);
    for (int x = 700; x < 724; ++x) {
        const QColor c = image.pixelColor(x, 80);
        const bool between = c.red() >= deep.red() && c.red() <= hatch.red() && c.green() >= deep.green() &&
                             c.green() <= hatch.green() && c.blue() >= deep.blue() && c.blue() <= hatch.blue();
        EXPECT_TRUE(between) << x << " " << c.name().toStdString();
    }
    EXPECT_TRUE(seen(image, 700, 724, 80, deep, 1));
    EXPECT_TRUE(seen(image, 700, 724, 80, hatch, 1));
    EXPECT_TRUE(pixelIs(image, 612, 80, Theme::dim));
    EXPECT_FALSE(pixelIs(image, 200, 54, Theme::rgb(0xF1D58C), 20));  // no kept outlines while zoomed
}

TEST_F(DrawingTest, SelectionTagsStayInsideTheView) {
    view->setSel(TimeRange(32.4, 44.7));
    save("selection");
    auto [first, last] = span(shot(), 45, Theme::accent);
    EXPECT_LT(first, 436);   // IN ends left of the selection's start (x 436)
    EXPECT_GE(last, 559);    // OUT starts at its end (x 559)

    view->setSel(TimeRange(99.2, 99.9));  // too narrow for its length: no pill
    save("selection-right");
    std::tie(first, last) = span(shot(), 45, Theme::accent);
    EXPECT_EQ(last, view->width() - 1);
    EXPECT_GT(first, 700);
}

TEST_F(DrawingTest, MotionLanesAndPins) {
    view->setHasMotion(true);
    view->resize(view->width(), view->sizeHint().height());
    std::map<Camera, std::vector<TimelineView::Score>> motion;
    for (int i = 0; i < 400; ++i) {
        const double t = i * 0.25;
        motion[Camera::front].push_back({t, 6 + 5 * std::sin(t / 3)});
        motion[Camera::leftRepeater].push_back({t, t > 55 && t < 62 ? 18.0 : 0.5});
    }
    motion[Camera::back] = {};
    view->setMotion(motion);
    view->setPins({{20, Camera::front}, {56, Camera::leftRepeater}, {57, Camera::leftRepeater}});
    view->setFsdReading(TimelineView::Reading{3, 7});
    view->setCuts({{5, 12}});
    view->setTrig(90);  // in the last fifth: the word goes left of the flag
    view->trigTag = "Sentry";
    save("motion");
    const QImage image = shot();
    // Bars add up in screen blending over the lane; a score of 15 or more fills its height.
    auto screen = [](QColor a, QColor b) {
        auto ch = [](int x, int y) { return x + y - x * y / 255; };
        return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
    };
    EXPECT_TRUE(seen(image, 690, 700, 107, screen(Theme::cam(Camera::leftRepeater), Theme::rgb(0x0C0E10)), 6));
    EXPECT_TRUE(pixelIs(image, 1050, 108, Theme::rgb(0x0C0E10)));  // no reading that high
    EXPECT_TRUE(pixelIs(image, 312, 20, Theme::cam(Camera::front), 20));          // pin triangle
    EXPECT_TRUE(pixelIs(image, 150, 150, Theme::rgb(0xD9A93A)));                 // band moved below the lanes
    EXPECT_TRUE(seen(image, 960, 1000, 26, Theme::rgb(0xF4F6F8), 40));            // "Sentry" left of x 1012
    EXPECT_FALSE(seen(image, 1024, 1100, 26, Theme::rgb(0xF4F6F8), 40));
}
