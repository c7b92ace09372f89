// The intro view: the logo reveal and its skip, the end of an intro, and the 2D scene.
// Writes build/test-output/intro-logo.png (the mark assembling) and intro-flat.png (every
// camera lit, the caption up), 1280 x 800.
#include "ScreenFixture.h"

#include "kit/Theme.h"
#include "screens/IntroPieces.h"
#include "screens/IntroView.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTimer>
#include <cmath>
#include <memory>

namespace {
constexpr double pi = 3.14159265358979323846;

struct Stage {
    std::unique_ptr<QWidget> window;
    QPointer<IntroView> view;
    int finished = 0;

    explicit Stage(QSize size = {1280, 600}) : window(hostWindow(size)) {
        view = new IntroView(window.get());
        view->setGeometry(window->rect());
        view->onFinish = [this] { ++finished; };
        view->show();
        view->setFocus();
    }
    QImage picture() const { return shot(view.data()); }
    // The view's picture (or the window's) `ms` into what plays, taken by one of the view's own
    // timers: after every step due by then and before those due later, however late it fires.
    QImage pictureAt(double ms, bool wholeWindow = false) {
        auto taken = std::make_shared<QImage>();
        view->at(ms, [this, taken, wholeWindow] { *taken = wholeWindow ? window->grab().toImage() : picture(); });
        EXPECT_TRUE(spinUntil([&] { return !taken->isNull(); }, ms / 1000 + 30));
        return *taken;
    }
    // Widget coordinates of a point of the 2D scene at radius r and angle a (degrees).
    QPoint flat(double r, double a, double s) const {
        const double rad = a * pi / 180;
        return QPoint(int(std::lround(view->width() / 2.0 + r * s * std::cos(rad))),
                      int(std::lround(view->height() / 2.0 + r * s * std::sin(rad))));
    }
};

// The largest channel difference from `colour` in the 5 x 5 pixels around `at`.
int differs(const QImage& image, QPoint at, QColor colour) {
    int most = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            most = std::max({most, std::abs(c.red() - colour.red()), std::abs(c.green() - colour.green()),
                             std::abs(c.blue() - colour.blue())});
        }
    return most;
}

const double cameraAngles[] = {-90, -30, 30, 90, 150, 210};  // the 2D scene's lighting order
}  // namespace

TEST(IntroView, ClickDuringTheLogoEndsTheIntro) {
    Stage stage;
    std::vector<bool> results;
    stage.view->playLogo(false, [&](bool ok) { results.push_back(ok); });
    // The first facet (right of the centre, 40 above the middle) is in.
    const QPoint facet(stage.view->width() / 2 + 38, stage.view->height() / 2 - 40);
    EXPECT_GT(differs(stage.pictureAt(1200), facet, Qt::black), 40);

    QTest::mouseClick(stage.view, Qt::LeftButton);
    EXPECT_EQ(results, std::vector<bool>({false}));
    EXPECT_TRUE(stage.view->ended());
    EXPECT_LT(differs(stage.picture(), facet, Qt::black), 3) << "the logo goes at once";
    QTest::mouseClick(stage.view, Qt::LeftButton);  // a second click during the fade changes nothing
    ASSERT_TRUE(spinUntil([&] { return stage.view.isNull(); }, 5));
    EXPECT_EQ(stage.finished, 1);
    spinFor(0.2);  // a negative check: the logo reports no more meanwhile
    EXPECT_EQ(results, std::vector<bool>({false}));
}

TEST(IntroView, LogoPlaysOutThenAKeySkipsTheRest) {
    Stage stage;
    std::vector<bool> results;
    stage.view->playLogo(true, [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(spinUntil([&] { return !results.empty(); }, 6));
    EXPECT_EQ(results, std::vector<bool>({true}));
    EXPECT_FALSE(stage.view->ended());  // the logo hands over; the view stays for a scene

    stage.view->playFlat();
    spinPosted();
    QTest::keyClick(stage.view, Qt::Key_Space);
    EXPECT_TRUE(stage.view->ended());
    EXPECT_EQ(results, std::vector<bool>({true}));  // the logo's abort does nothing any more
    ASSERT_TRUE(spinUntil([&] { return stage.view.isNull(); }, 5));
    EXPECT_EQ(stage.finished, 1);
}

TEST(IntroView, FinishStopsEveryStepAndCountsOnce) {
    Stage stage;
    bool ran = false;
    stage.view->at(80, [&] { ran = true; });
    stage.view->finish(false);
    stage.view->finish(true);
    EXPECT_DOUBLE_EQ(stage.view->alpha(), 1);  // fades from where it is
    bool past = false;
    QTimer::singleShot(100, [&] { past = true; });  // after the step's 80 ms
    ASSERT_TRUE(spinUntil([&] { return past && stage.view && stage.view->alpha() < 1; }));
    EXPECT_FALSE(ran);
    EXPECT_GT(stage.view->alpha(), 0);
    ASSERT_TRUE(spinUntil([&] { return stage.view.isNull(); }, 5));
    EXPECT_EQ(stage.finished, 1);
}

TEST(IntroPieces, CaptionTexts) {
    struct Case { IntroLook look; const char* car; const char* who; const char* line1; const char* line2; };
    const Case cases[] = {
        {IntroLook::flat, "Model 3", "Ada", "Your Model 3.", "WELCOME, ADA"},
        {IntroLook::flat, "Cybertruck", "", "Your Cybertruck.", "WELCOME"},
        {IntroLook::depth, "Cybertruck", "jo", "Your Cybertruck. Six cameras.", "WELCOME, JO"},
    };
    for (const Case& c : cases) {
        const IntroCaption caption(c.look, c.car, c.who);
        EXPECT_EQ(caption.line1(), c.line1);
        EXPECT_EQ(caption.line2(), c.line2);
        EXPECT_EQ(caption.frame().topLeft(), QPointF(44, 42));  // y-up: 44 from the left, 42 above the bottom
    }
}

TEST(FlatIntro, CamerasLightInTurnUntilASkip) {
    Stage stage;
    stage.view->playFlat();
    const QImage at2 = stage.pictureAt(2000);
    // The far edge of each cone: Front, Right pillar and Right side have lit by 1.86 s.
    for (int i = 0; i < 6; ++i) {
        const int d = differs(at2, stage.flat(215 * std::cos(27 * pi / 180), cameraAngles[i], 1), Theme::bg);
        if (i < 3) EXPECT_GT(d, 8) << "camera " << i;
        else EXPECT_LT(d, 3) << "camera " << i;
    }
    QTest::mouseClick(stage.view, Qt::LeftButton);
    EXPECT_TRUE(stage.view->ended());
    ASSERT_TRUE(spinUntil([&] { return stage.view.isNull(); }, 5));
}

TEST(FlatIntro, ScalesWithTheSmallerSideAndPlacesChips) {
    struct Case { QSize size; double s; };
    for (const Case& c : {Case{{1280, 600}, 1}, Case{{1280, 1500}, 2}}) {
        Stage stage(c.size);
        stage.view->playFlat();
        const QImage image = stage.pictureAt(1600);
        // The outer ring, between the two right-hand cones.
        EXPECT_GT(differs(image, stage.flat(280, 0, c.s), Theme::bg), 6) << c.s;
        EXPECT_LT(differs(image, stage.flat(280 + 8 / c.s, 0, c.s), Theme::bg), 3) << c.s;
        // The Front chip, inside the lit Front cone: its left edge on the marker point above
        // the mark, 26 tall whatever the scale. Each point is compared with the cone beside it.
        const QPoint marker = stage.flat(150.5, -90, c.s);
        auto chipAt = [&](QPoint offset, QPoint away) {
            return differs(image, marker + offset, image.pixelColor(marker + away)) > 6;
        };
        EXPECT_TRUE(chipAt({10, -7}, {-12, -7})) << c.s;
        EXPECT_FALSE(chipAt({-6, -7}, {-12, -7})) << c.s;
        EXPECT_FALSE(chipAt({10, -18}, {10, -24})) << "26 tall at " << c.s;
        stage.view->finish(true);
        ASSERT_TRUE(spinUntil([&] { return stage.view.isNull(); }, 5));
    }
}

TEST(IntroPictures, LogoAndFlatScene) {
    Stage logo({1280, 800});
    logo.view->who = QStringLiteral("Ada");
    logo.view->playLogo(false, [](bool) {});
    EXPECT_TRUE(logo.pictureAt(2200, true).save(testOutputDir() + "/intro-logo.png"));
    logo.view->finish(true);

    Stage flat({1280, 800});
    flat.view->who = QStringLiteral("Ada");
    flat.view->carName = QStringLiteral("Model 3");
    flat.view->playFlat();
    EXPECT_TRUE(flat.pictureAt(4200, true).save(testOutputDir() + "/intro-flat.png"));
    flat.view->finish(true);
    spinUntil([&] { return logo.view.isNull() && flat.view.isNull(); }, 5);
}
