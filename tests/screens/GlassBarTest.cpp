/*
 * Tests the glass amount slider that `GlassBar::show` lays over a content view. The fixture gives
 * each test a fresh window and clears the stored `glassAmount` before and after, because that
 * setting outlives the widgets. The tests follow the value from the store to the slider, then from
 * key presses back to the store and out to observers. They also cover placement, resizing, the
 * capture of mouse presses and removal of the bar.
 */
#include "ScreenFixture.h"

#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Notify.h"
#include "screens/GlassBar.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSlider>
#include <cstdlib>

namespace {
// A window's content view that counts the presses reaching it.
class Content : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class GlassBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        Defaults::standard().remove("glassAmount");
        window = hostWindow({900, 600});
        content = new Content;
        content->setParent(window.get());
        content->setGeometry(window->rect());
        content->show();
    }
    void TearDown() override {
        // Deletes `content` and any bar with it, since both are children of the window.
        window.reset();
        Defaults::standard().remove("glassAmount");
    }
    std::unique_ptr<QWidget> window;
    Content* content;
};
}  // namespace

TEST_F(GlassBarTest, StartsFromTheStoredAmount) {
    struct Case { std::optional<double> stored; int value; };
    // The slider counts thousandths: 0.2 shows as 200, while 1.7 and -3 are held to the ends, 1000
    // and 0. The case with nothing stored must come first, as the loop never clears the setting.
    for (const Case& c : {Case{std::nullopt, 500}, Case{0.2, 200}, Case{1.7, 1000}, Case{-3, 0}}) {
        if (c.stored) Defaults::standard().set("glassAmount", *c.stored);
        GlassBar* bar = GlassBar::show(content);
        EXPECT_EQ(bar->slider()->value(), c.value);
        // An out-of-range amount stays in the store as it was; only the slider's position is
        // limited.
        EXPECT_EQ(Defaults::standard().number("glassAmount"), c.stored);  // showing stores nothing
    }
    EXPECT_EQ(content->findChildren<GlassBar*>().size(), 1);  // each show replaced the bar before
}

TEST_F(GlassBarTest, SitsAtTheBottomCentreAboveEverything) {
    auto* below = new QWidget(content);
    below->show();
    GlassBar* bar = GlassBar::show(content);
    // Compares doubled positions to stay in whole numbers, and allows 1 for an odd amount of spare
    // width.
    const auto centred = [&] { return std::abs(2 * bar->x() + bar->width() - content->width()) <= 1; };
    EXPECT_TRUE(centred());
    EXPECT_EQ(bar->geometry().bottom() + 1, content->height() - 22);
    // Qt draws later siblings on top, so being last in the list means the bar covers `below`.
    EXPECT_EQ(content->children().last(), bar);
    EXPECT_EQ(bar->slider()->width(), 260);
    // Only the content view is resized, so the bar has to follow by itself.
    content->resize(700, 500);
    EXPECT_EQ(bar->geometry().bottom() + 1, 500 - 22);
    EXPECT_TRUE(centred());
}

TEST_F(GlassBarTest, TheSliderStoresAndAnnounces) {
    int posts = 0;
    QObject owner;
    Notify::observe(Theme::glassAmountChanged, &owner, [&] { ++posts; });
    GlassBar* bar = GlassBar::show(content);
    bar->slider()->setFocus();
    QTest::keyClick(bar->slider(), Qt::Key_End);
    EXPECT_EQ(Defaults::standard().number("glassAmount"), 1.0);
    QTest::keyClick(bar->slider(), Qt::Key_Home);
    EXPECT_EQ(Defaults::standard().number("glassAmount"), 0.0);
    EXPECT_EQ(Theme::glassAmount(), 0);
    // Lets posted events run before counting. Two changes must give two calls, not one combined
    // call.
    spinPosted();
    EXPECT_EQ(posts, 2);
}

TEST_F(GlassBarTest, PressesStopAtTheBarAndDoneRemovesIt) {
    GlassBar* bar = GlassBar::show(content);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(6, bar->height() / 2));
    EXPECT_EQ(content->presses, 0);
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(content->presses, 1);

    QTest::mouseClick(buttonOn(bar, "Done"), Qt::LeftButton, {}, QPoint(10, 10));
    // `dismiss` returns whether there was a bar to remove, so false here shows that Done already
    // took it away.
    EXPECT_FALSE(GlassBar::dismiss(content));
    GlassBar::show(content);
    EXPECT_TRUE(GlassBar::dismiss(content));
    EXPECT_FALSE(GlassBar::dismiss(content));
    EXPECT_FALSE(GlassBar::dismiss(nullptr));
    EXPECT_EQ(GlassBar::show(nullptr), nullptr);
}
