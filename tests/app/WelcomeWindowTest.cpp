// The welcome over the window: when launch offers it, the vehicle picker, skipping it through the
// window's keys, the View menu's two items while it is up, and the loading screen beneath it.
// Under the offscreen platform every full welcome plays the 2D scene.
#include "PlaybackFixture.h"

#include "core/Core.h"
#include "core/ScanResult.h"
#include "kit/Btn.h"
#include "platform/Defaults.h"
#include "player/PlaybackEngine.h"
#include "screens/CarPicker.h"
#include "screens/IntroView.h"
#include "screens/LoadingView.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <cstdlib>
#include <optional>

namespace {
void setOrRemove(const char* key, const std::optional<QString>& value) {
    if (value) Defaults::standard().set(key, *value);
    else Defaults::standard().remove(key);
}

struct IntroSwitch {
    explicit IntroSwitch(const char* value) { setenv("ZENTREL_INTRO", value, 1); }
    ~IntroSwitch() { unsetenv("ZENTREL_INTRO"); }
};

// The PlaybackTest fixture gives the footage folder; the welcome tests need no more of it.
class Welcome : public PlaybackTest {
protected:
    IntroView* intro() const { return qobject_cast<IntroView*>(app->sheets().welcomeView()); }
    CarPicker* picker() const { return qobject_cast<CarPicker*>(app->sheets().welcomeView()); }
    int count(const char* type) const {
        int n = 0;
        for (QObject* child : content()->children())
            if (child->inherits(type)) ++n;
        return n;
    }
    void trigger(const QString& title) { menuItem(title)->trigger(); }
    // Ends the intro on screen with a key the window's key map leaves, at once; waits until it
    // has gone.
    void skipWithAKey() {
        const QPointer<IntroView> view = intro();
        ASSERT_TRUE(view);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A);
        EXPECT_TRUE(view->ended());
        ASSERT_TRUE(spinUntil([&] { return view.isNull(); }, 5));
    }
};
}  // namespace

TEST_F(Welcome, LaunchOffersItByTheSettingsAndZENTREL_INTRO) {
    struct Case {
        std::optional<QString> intro;
        const char* env;  // ZENTREL_INTRO, or null
        bool plays;
    };
    // A returning user: a vehicle stored, a full welcome played before.
    for (const Case& c : {Case{std::nullopt, nullptr, true}, Case{"always", nullptr, true},
                          Case{"never", nullptr, false}, Case{"never", "1", true}, Case{"never", "yes", false},
                          Case{"never", "", false}}) {
        SCOPED_TRACE(c.intro.value_or("unset").toStdString() + " ZENTREL_INTRO=" + (c.env ? c.env : "unset"));
        setOrRemove("intro", c.intro);
        Defaults::standard().set("car", "model3");
        Defaults::standard().set("introPlayed", true);
        {
            std::optional<IntroSwitch> env;
            if (c.env) env.emplace(c.env);
            launch();
        }
        EXPECT_FALSE(picker());
        if (!c.plays) {
            EXPECT_EQ(app->sheets().welcomeView(), nullptr);
        } else {
            const QPointer<IntroView> view = intro();
            ASSERT_TRUE(view);
            EXPECT_EQ(view->parentWidget(), content());
            EXPECT_EQ(view->geometry(), content()->rect());
            EXPECT_EQ(view->carName, "Model 3");
            EXPECT_TRUE(view->hasFocus());
            skipWithAKey();
            EXPECT_EQ(QApplication::focusWidget(), content());  // the window's keys are back
        }
        // Once a run: no second unforced welcome.
        app->startIntro(false, false);
        EXPECT_EQ(app->sheets().welcomeView(), nullptr);
        app.reset();
    }
}

TEST_F(Welcome, AFirstRunAsksForTheVehicleAndStoresIt) {
    Defaults::standard().remove("intro");
    launch();
    ASSERT_TRUE(picker());
    EXPECT_EQ(picker()->geometry(), content()->rect());
    QTest::mouseClick(picker()->buttons()[2], Qt::LeftButton);  // MODEL Y
    EXPECT_EQ(Defaults::standard().string("car"), QString("modely"));
    EXPECT_FALSE(picker());
    ASSERT_TRUE(intro());
    EXPECT_EQ(intro()->carName, "Model Y");
    EXPECT_EQ(count("CarPicker"), 0);  // gone, not only hidden, once the event loop comes round
    skipWithAKey();

    // The next run plays the quick logo: no picker, the vehicle kept.
    app.reset();
    launch();
    EXPECT_FALSE(picker());
    EXPECT_TRUE(intro());
    EXPECT_EQ(Defaults::standard().string("car"), QString("modely"));
}

TEST_F(Welcome, TheViewMenuItemsDoNothingWhileTheWelcomeIsUp) {
    launch();  // "intro" "never": nothing at launch, the menu still plays it
    EXPECT_EQ(app->sheets().welcomeView(), nullptr);

    trigger("Change vehicle...");
    const QPointer<CarPicker> asking = picker();
    ASSERT_TRUE(asking);
    trigger("Replay intro");
    trigger("Change vehicle...");
    EXPECT_EQ(picker(), asking.data());
    EXPECT_EQ(count("CarPicker"), 1);
    EXPECT_EQ(count("IntroView"), 0);

    QTest::mouseClick(asking->buttons()[0], Qt::LeftButton);  // CYBERTRUCK
    const QPointer<IntroView> playing = intro();
    ASSERT_TRUE(playing);
    trigger("Replay intro");
    trigger("Change vehicle...");
    EXPECT_EQ(intro(), playing.data());
    EXPECT_FALSE(playing->ended());
    EXPECT_EQ(count("IntroView"), 1);
    EXPECT_EQ(count("CarPicker"), 0);
    skipWithAKey();

    // Once it has gone, "Replay intro" plays it again with the stored vehicle, without asking.
    trigger("Replay intro");
    ASSERT_TRUE(intro());
    EXPECT_EQ(intro()->carName, "Cybertruck");
    EXPECT_FALSE(picker());
}

TEST_F(Welcome, WhileARecordingPlaysTheKeyMapKeepsItsKeysAndOthersSkip) {
    launchOnFootage();
    open(saved());
    ASSERT_TRUE(spinUntil([&] { return !app->screen().loadingView(); }, 20));
    trigger("Replay intro");
    ASSERT_TRUE(intro());
    const bool playing = app->screen().engine()->isPlaying();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // A start is under way once the players have prerolled.
    EXPECT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying() != playing; }, 10));
    EXPECT_FALSE(intro()->ended());
    skipWithAKey();
    EXPECT_EQ(QApplication::focusWidget(), content());
    // Space was the user's: the recording plays on as asked, not as it did before the intro.
    EXPECT_NE(app->screen().engine()->isPlaying(), playing);
}

TEST_F(Welcome, TheIntroFadesOutOntoAnOpaqueLoadingScreen) {
    Defaults::standard().set("glass", "frost");  // the look whose loading screen is clear
    EventRecord event;
    for (const EventRecord& e : Core::shared().scan(root).events)
        if (e.kind == "Saved") event = e;
    for (const bool forced : {true, false}) {
        SCOPED_TRACE(forced ? "over the intro" : "alone");
        {
            const IntroSwitch env(forced ? "1" : "0");
            launch();
        }
        const QPointer<IntroView> welcome = intro();
        EXPECT_EQ(welcome.isNull(), !forced);
        app->load(event);
        LoadingView* loading = app->screen().loadingView();
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->solid(), forced);
        if (welcome) {
            const QObjectList& order = content()->children();
            EXPECT_LT(order.indexOf(loading), order.indexOf(welcome.data()));  // beneath the intro
            skipWithAKey();
        }
        app.reset();
    }
    Defaults::standard().remove("glass");
}

// Nothing plays unseen beneath the welcome: a recording whose cameras get ready under the intro
// starts once it has gone, and one that plays pauses under "Replay intro" and plays on from
// where it was.
TEST_F(Welcome, TheRecordingWaitsForTheWelcomeToGo) {
    {
        const IntroSwitch env("1");
        listFootage();
    }
    ASSERT_TRUE(intro());
    app->load(saved());
    // The start of playback has come: it said where it starts.
    ASSERT_TRUE(spinUntil([&] { return app->chrome().status().text().contains("Starting 8 seconds before it."); }, 30))
        << app->chrome().status().text().toStdString();
    EXPECT_FALSE(app->screen().engine()->isPlaying());
    EXPECT_EQ(app->screen().playBtn()->title(), "Play");
    skipWithAKey();
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 10));

    ASSERT_TRUE(spinUntil([&] { return !app->screen().loadingView(); }, 10));
    trigger("Replay intro");
    ASSERT_TRUE(intro());
    EXPECT_FALSE(app->screen().engine()->isPlaying());
    const double at = app->screen().engine()->currentTime();
    skipWithAKey();
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 10));
    EXPECT_NEAR(app->screen().engine()->currentTime(), at, 1);

    // Nor a start still on its way as the intro comes.
    const std::shared_ptr<PlaybackEngine> engine = app->screen().engine();
    engine->pause();
    engine->play();
    ASSERT_TRUE(engine->isStarting());
    trigger("Replay intro");
    ASSERT_TRUE(intro());
    ASSERT_TRUE(spinUntil([&] { return !engine->isStarting(); }, 10));
    EXPECT_FALSE(engine->isPlaying());
    skipWithAKey();
    EXPECT_TRUE(spinUntil([&] { return engine->isPlaying(); }, 10));
}
