// The welcome flow: when it plays, in which form, and the vehicle picker before it. Under the
// offscreen platform no OpenGL can be had, so every full welcome plays the 2D scene.
#include "ScreenFixture.h"

#include "kit/Btn.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "screens/CarPicker.h"
#include "screens/IntroView.h"
#include "screens/WelcomeFlow.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QJsonValue>
#include <cstdlib>

namespace {
class WelcomeFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"intro", "introPlayed", "car"}) Defaults::standard().remove(key);
        unsetenv("ZENTREL_REDUCE_MOTION");
    }
    void TearDown() override { unsetenv("ZENTREL_REDUCE_MOTION"); }

    // A new run of the application: a fresh flow over a fresh window.
    WelcomeFlow& launch() {
        window = hostWindow({1280, 800});
        flow = std::make_unique<WelcomeFlow>(window.get());
        flow->firstName = [] { return QStringLiteral("Ada"); };
        flow->model = model;
        return *flow;
    }
    void set(const char* key, const QJsonValue& value) { Defaults::standard().set(key, value); }
    std::optional<QString> car() const { return Defaults::standard().string("car"); }
    bool played() const { return Defaults::standard().boolean("introPlayed").value_or(false); }
    // Ends an intro on screen at once and waits until it is gone.
    void skip() {
        if (!flow->introView()) return;
        QPointer<IntroView> view = flow->introView();
        QTest::mouseClick(view, Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return view.isNull(); }, 5));
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<WelcomeFlow> flow;
    QString model;  // none: the 3D scene never plays here
};
}  // namespace

TEST_F(WelcomeFlowTest, FirstLaunchPicksAVehicleThenLaterLaunchesPlayTheQuickLogo) {
    launch().start(false, false);
    ASSERT_TRUE(flow->picker());
    EXPECT_FALSE(flow->introView());
    EXPECT_TRUE(played());  // set when the full welcome begins, before the pick
    EXPECT_EQ(flow->picker()->geometry(), window->rect());
    window->resize(1400, 900);
    EXPECT_EQ(flow->picker()->geometry(), window->rect());

    QTest::mouseClick(flow->picker()->buttons()[1], Qt::LeftButton);
    EXPECT_EQ(car(), QString("model3"));
    EXPECT_FALSE(flow->picker());
    ASSERT_TRUE(flow->introView());
    EXPECT_EQ(flow->introView()->carName, "Model 3");
    EXPECT_EQ(flow->introView()->who, "Ada");
    EXPECT_TRUE(flow->introView()->hasFocus());
    flow->start(false, false);  // a second unforced call in the same run does nothing
    skip();
    EXPECT_TRUE(window->hasFocus());

    // Next launch: the quick logo alone, ending on its own at about 2.85 s.
    set("car", "");
    int finished = 0;
    launch().onFinish = [&] { ++finished; };
    flow->start(false, false);
    ASSERT_TRUE(flow->introView());
    EXPECT_FALSE(flow->picker());
    EXPECT_TRUE(spinUntil([&] { return !flow->introView(); }, 8));
    EXPECT_EQ(finished, 1);
}

TEST_F(WelcomeFlowTest, WhenItPlays) {
    struct Case {
        const char* name;
        std::optional<const char*> intro;
        bool played;
        bool reduceMotion;
        bool force, ask;
        bool shows;   // anything at all
        bool picker;  // the picker first
    };
    const Case cases[] = {
        {"never, at launch", "never", false, false, false, false, false, false},
        {"never, replayed", "never", true, false, true, false, true, false},
        {"never, vehicle changed", "never", true, false, true, true, true, true},
        {"less motion, at launch", std::nullopt, false, true, false, false, false, false},
        {"less motion, replayed", std::nullopt, true, true, true, false, true, false},
        {"always, played, a car stored", "always", true, false, false, false, true, false},
        {"anything else counts as always", "sometimes", true, false, false, false, true, false},
        {"once, not yet played", "once", false, false, false, false, true, false},
        {"once, played: quick", "once", true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.intro) set("intro", *c.intro);
        set("introPlayed", c.played);
        set("car", "modely");
        if (c.reduceMotion) setenv("ZENTREL_REDUCE_MOTION", "1", 1);
        launch().start(c.force, c.ask);
        EXPECT_EQ(flow->seen(), c.shows);
        EXPECT_EQ(bool(flow->introView()) || bool(flow->picker()), c.shows);
        EXPECT_EQ(bool(flow->picker()), c.picker);
        if (flow->introView()) {
            EXPECT_EQ(flow->introView()->carName, "Model Y");
        }
        skip();
        if (flow->picker()) delete flow->picker();
    }
}

TEST_F(WelcomeFlowTest, ReplayAndChangeVehicle) {
    // "Replay intro" with no vehicle stored: the Cybertruck welcome, no picker, nothing stored.
    launch().start(true, false);
    ASSERT_TRUE(flow->introView());
    EXPECT_FALSE(flow->picker());
    EXPECT_EQ(flow->introView()->carName, "Cybertruck");
    EXPECT_FALSE(car());
    skip();

    // "Change vehicle..." always asks, and the pick replaces the stored vehicle.
    set("car", "models");
    flow->start(true, true);
    ASSERT_TRUE(flow->picker());
    QTest::mouseClick(flow->picker()->buttons()[4], Qt::LeftButton);
    EXPECT_EQ(car(), QString("modelx"));
    ASSERT_TRUE(flow->introView());
    EXPECT_EQ(flow->introView()->carName, "Model X");
    skip();

    // An id the table does not know reads "Cybertruck".
    set("car", "roadster");
    flow->start(true, false);
    ASSERT_TRUE(flow->introView());
    EXPECT_EQ(flow->introView()->carName, "Cybertruck");
    skip();
}

TEST_F(WelcomeFlowTest, FullWelcomeWithoutAModelPlaysTheFlatScene) {
    set("car", "cybertruck");
    model = QStringLiteral("/nonexistent/cybertruck.glb");
    launch().start(true, false);
    QPointer<IntroView> view = flow->introView();
    ASSERT_TRUE(view);
    // The logo takes 3.1 s; the 2D scene then turns the backdrop to the theme's background.
    ASSERT_TRUE(spinUntil([&] { return view && shot(view.data()).pixelColor(5, 5) == Theme::bg; }, 8));
    EXPECT_FALSE(view->showing3D());
    EXPECT_FALSE(view->ended());
    skip();
}
