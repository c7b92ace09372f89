// The window's glass backdrop: the plate with the window style, its amount, and the glass
// panels' light against the window's place on its screen.
#include "WindowFixture.h"

#include "kit/CutBox.h"
#include "kit/GlassPlate.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Notify.h"
#include "support/EventLoop.h"

#include <QScreen>
#include <cstdlib>

namespace {
// Posts the notification and lets it arrive.
void post(const char* name) {
    Notify::post(name);
    spinPosted();
}
}  // namespace

class GlassBackdrop : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* key : {"glass", "glassAmount"}) Defaults::standard().remove(key);
    }
    void TearDown() override {
        WindowTest::TearDown();
        for (const char* key : {"glass", "glassAmount"}) Defaults::standard().remove(key);
        unsetenv("ZENTREL_REDUCE_MOTION");
    }
    // The light the panel would get from the window where it stands now.
    QPointF expectedLight(CutBox* panel) const {
        QWidget* window = app->chrome().window();
        return panel->mapFrom(content(), WindowChrome::lightPoint(window->screen()->geometry(), window->frameGeometry(),
                                                                   content()->size()));
    }
};

TEST(GlassLight, FollowsTheWindowsPlaceOnItsScreen) {
    const QSizeF content(1400, 800);
    struct Case {
        const char* where;
        QRect screen, frame;
        QPointF light;
    };
    const QRect screen(0, 0, 1920, 1080);
    const std::vector<Case> cases{
        {"bottom left: lit from the top right", screen, {0, 180, 1480, 900}, {1400, 0}},
        {"top right: lit from the bottom left", screen, {440, 0, 1480, 900}, {0, 800}},
        {"centred", screen, {220, 90, 1480, 900}, {700, 400}},
        {"as wide as its screen: divided by 1", screen, {0, 90, 1920, 900}, {1400, 400}},
        {"partly off the left edge: beyond the right", screen, {-220, 90, 1480, 900}, {2100, 400}},
        {"on a second screen", {1920, 0, 1920, 1080}, {1920 + 440, 180, 1480, 900}, {0, 0}},
    };
    for (const Case& c : cases) {
        const QPointF light = WindowChrome::lightPoint(c.screen, c.frame, content);
        EXPECT_NEAR(light.x(), c.light.x(), 1e-9) << c.where;
        EXPECT_NEAR(light.y(), c.light.y(), 1e-9) << c.where;
    }
}

TEST_F(GlassBackdrop, ThePlateFollowsTheWindowStyleAndItsAmount) {
    launch();
    WindowChrome& chrome = app->chrome();
    EXPECT_EQ(chrome.glassPlate(), nullptr);
    EXPECT_TRUE(content()->autoFillBackground());

    // "Frosted", as the settings' Window row announces it: a plate under everything else,
    // filling the content view, which paints nothing of its own.
    Defaults::standard().set("glass", "frost");
    post(Theme::edgesChanged);
    GlassPlate* plate = chrome.glassPlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->parentWidget(), content());
    EXPECT_EQ(content()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).first(), plate);
    EXPECT_EQ(plate->geometry(), content()->rect());
    EXPECT_FALSE(content()->autoFillBackground());
    EXPECT_DOUBLE_EQ(plate->amount(), 0.5);
    chrome.window()->resize(1300, 760);
    ASSERT_TRUE(spinUntil([&] { return plate->geometry() == content()->rect() && content()->width() == 1300; }));

    Defaults::standard().set("glassAmount", 0.9);
    post(Theme::glassAmountChanged);
    EXPECT_DOUBLE_EQ(plate->amount(), 0.9);

    // Each change of look makes a new plate; "on" asks for a glass this platform lacks, and
    // the window is solid as with "off".
    for (const char* solid : {"on", "off"}) {
        Defaults::standard().set("glass", "frost");
        post(Theme::edgesChanged);
        const QPointer<GlassPlate> frosted = chrome.glassPlate();
        ASSERT_TRUE(frosted);
        Defaults::standard().set("glass", solid);
        post(Theme::edgesChanged);
        EXPECT_FALSE(frosted) << solid;
        EXPECT_EQ(chrome.glassPlate(), nullptr) << solid;
        EXPECT_TRUE(content()->autoFillBackground()) << solid;
    }
    // Without a plate the amount changes nothing.
    post(Theme::glassAmountChanged);
    EXPECT_EQ(chrome.glassPlate(), nullptr);
}

TEST_F(GlassBackdrop, MovingTheWindowMovesTheLightUnlessMotionIsReduced) {
    Defaults::standard().set("glass", "frost");
    launch();
    CutBox* side = app->chrome().sideView();
    CutBox* timeline = app->chrome().tlBox();
    EXPECT_EQ(side->light(), expectedLight(side));  // lit at start-up
    for (const QPoint& to : {QPoint(0, 0), QPoint(300, 120), QPoint(-200, 40)}) {
        app->chrome().window()->move(to);
        ASSERT_TRUE(spinUntil([&] { return app->chrome().window()->pos() == to; }));
        spinPosted();
        EXPECT_EQ(side->light(), expectedLight(side)) << to.x();
        EXPECT_EQ(timeline->light(), expectedLight(timeline)) << to.x();
    }
    const QPointF before = side->light();
    setenv("ZENTREL_REDUCE_MOTION", "1", 1);
    app->chrome().window()->move(500, 200);
    ASSERT_TRUE(spinUntil([&] { return app->chrome().window()->pos() == QPoint(500, 200); }));
    spinPosted();
    EXPECT_EQ(side->light(), before);
}
