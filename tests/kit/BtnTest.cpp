#include "KitFixture.h"

#include "kit/Btn.h"
#include "kit/Paint.h"
#include "kit/Tip.h"
#include "platform/Notify.h"
#include "support/EventLoop.h"

#include <cmath>

using BtnTest = KitTest;

namespace {
// A pixel well inside the body, clear of the title.
constexpr int kBodyX = 4, kBodyY = 15;
const QPoint kOutside(300, 200);

Btn* make(Host& host, Btn::Style style, QString title = "Go", std::function<void()> click = {}) {
    return host.add(new Btn(title, style, std::move(click)), QRect(20, 20, 100, 30));
}
}  // namespace

TEST_F(BtnTest, BodyFollowsStyleHoverAndPress) {
    Host host;
    struct Case { Btn::Style style; QColor rest, hover, pressed; };
    const QColor darkAccent = Paint::blend(Theme::accent, 0.2, Qt::black);
    const QColor transparent(0, 0, 0, 0);
    for (const Case& c : {Case{Btn::Style::normal, Theme::panel, Theme::raise, Theme::raise},
                          Case{Btn::Style::primary, Theme::accent, Theme::rgb(0x6AD0E2), darkAccent},
                          Case{Btn::Style::deck, Theme::rgb(0x161B1F), Theme::accent, Theme::accent},
                          Case{Btn::Style::tab, Theme::panel, Theme::raise, Theme::raise},
                          Case{Btn::Style::plain, transparent, transparent, transparent},
                          Case{Btn::Style::alert, Theme::rgb(0xD6584B), Theme::rgb(0xE46A5D),
                               Paint::blend(Theme::rgb(0xD6584B), 0.2, Qt::black)}}) {
        Btn* b = make(host, c.style);
        EXPECT_TRUE(pixelIs(shot(b), kBodyX, kBodyY, c.rest)) << int(c.style);
        hoverOver(b, {50, 15});
        EXPECT_TRUE(b->hover());
        EXPECT_TRUE(pixelIs(shot(b), kBodyX, kBodyY, c.hover)) << int(c.style);
        QTest::mousePress(b, Qt::LeftButton, {}, {50, 15});
        EXPECT_TRUE(pixelIs(shot(b), kBodyX, kBodyY, c.pressed)) << int(c.style);
        QTest::mouseRelease(b, Qt::LeftButton, {}, {50, 15});
        QTest::mouseMove(host.window.get(), kOutside);
        EXPECT_FALSE(b->hover());
        delete b;
    }
}

TEST_F(BtnTest, CornersAreCutTopLeftAndBottomRight) {
    Host host;
    const QImage image = shot(make(host, Btn::Style::primary));
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(98, 28).alpha(), 0);
    EXPECT_TRUE(pixelIs(image, 98, 1, Theme::accent));
    EXPECT_TRUE(pixelIs(image, 1, 28, Theme::accent));
}

TEST_F(BtnTest, DisabledKeepsHoverButNeverPressesOrClicks) {
    Host host;
    int clicks = 0;
    Btn* primary = make(host, Btn::Style::primary, "Go", [&] { ++clicks; });
    primary->setEnabled(false);
    hoverOver(primary, {50, 15});
    EXPECT_TRUE(pixelIs(shot(primary), kBodyX, kBodyY, Theme::raise));
    QTest::mouseClick(primary, Qt::LeftButton, {}, {50, 15});
    EXPECT_FALSE(primary->down());
    EXPECT_EQ(clicks, 0);
    delete primary;

    Btn* alert = make(host, Btn::Style::alert, "Go", [&] { ++clicks; });
    alert->setEnabled(false);
    hoverOver(alert, {50, 15});
    QTest::mousePress(alert, Qt::LeftButton, {}, {50, 15});
    EXPECT_TRUE(pixelIs(shot(alert), kBodyX, kBodyY, Theme::rgb(0xE46A5D)));  // never darkens
    QTest::mouseRelease(alert, Qt::LeftButton, {}, {50, 15});
    EXPECT_EQ(clicks, 0);
}

TEST_F(BtnTest, ClickOnlyOnReleaseInside) {
    Host host;
    int clicks = 0;
    Btn* b = make(host, Btn::Style::normal, "Go", [&] { ++clicks; });
    QTest::mouseClick(b, Qt::LeftButton, {}, {50, 15});
    EXPECT_EQ(clicks, 1);
    // Pressed inside, dragged out: the pressed look goes and the release does nothing.
    QTest::mousePress(b, Qt::LeftButton, {}, {50, 15});
    EXPECT_TRUE(b->down());
    QTest::mouseMove(b, {150, 15});
    EXPECT_FALSE(b->down());
    EXPECT_FALSE(b->hover());
    QTest::mouseRelease(b, Qt::LeftButton, {}, {150, 15});
    EXPECT_EQ(clicks, 1);
    // The right button does not click.
    QTest::mouseClick(b, Qt::RightButton, {}, {50, 15});
    EXPECT_EQ(clicks, 1);
    // Without a callback a click is harmless.
    b->onClick = nullptr;
    QTest::mouseClick(b, Qt::LeftButton, {}, {50, 15});
}

TEST_F(BtnTest, OutlinesFollowEdgesSettingAndSelection) {
    Host host;
    Btn* normal = make(host, Btn::Style::normal);
    Btn* tab = host.add(new Btn("Tab", Btn::Style::tab), QRect(20, 60, 100, 30));
    tab->setSelected(true);
    // The left edge, mid height: the outline's pixel column.
    EXPECT_TRUE(pixelIs(shot(normal), 0, 15, Theme::panel));
    EXPECT_TRUE(pixelIs(shot(tab), 0, 15, Theme::accent));  // selected: accent even with edges off
    Defaults::standard().set("edges", "on");
    Notify::post(Theme::edgesChanged);
    EXPECT_TRUE(spinUntil([&] { return near(shot(normal).pixelColor(0, 15), Theme::line); }, 1));
    hoverOver(normal, {50, 15});
    EXPECT_TRUE(pixelIs(shot(normal), 0, 15, Theme::dim));
}

TEST_F(BtnTest, SnapPolesEndFlatAndOutlineCornersAreSharp) {
    Host host;
    Btn* snap = make(host, Btn::Style::plain, "");
    snap->setIcon(Btn::Icon::snap);
    // At four times the size, about the centre (200, 60), y upward in the icon's terms: the
    // left arm ends at 3 and its pole tip runs from 4.6 to 7, with nothing beyond either end.
    const QImage icon = shot(snap, 4);
    const auto at = [](qreal x, qreal y) { return QPoint(int(std::floor(200 + 4 * x)), int(std::floor(60 - 4 * y))); };
    EXPECT_TRUE(pixelIs(icon, at(-5, 5.8).x(), at(-5, 5.8).y(), Theme::fg, 40));
    EXPECT_TRUE(pixelIs(icon, at(-5, 1).x(), at(-5, 1).y(), Theme::fg, 40));
    EXPECT_EQ(icon.pixelColor(at(-5, 3.8)).alpha(), 0);  // the gap between arm and tip
    EXPECT_EQ(icon.pixelColor(at(-5, 7.9)).alpha(), 0);  // above the tip

    // The two square corners of an outline (top right, bottom left) are filled to the corner.
    Btn* tab = host.add(new Btn("Tab", Btn::Style::tab), QRect(20, 60, 100, 30));
    tab->setSelected(true);
    const QImage outline = shot(tab, 4);
    EXPECT_TRUE(pixelIs(outline, 399, 0, Theme::accent, 12));
    EXPECT_TRUE(pixelIs(outline, 0, 119, Theme::accent, 12));
}

TEST_F(BtnTest, IntrinsicSizes) {
    Btn b("Display", Btn::Style::normal);
    const qreal text = std::ceil(Paint::textSize("Display", Theme::bodyMedium(13)).width());
    EXPECT_EQ(b.intrinsicSize(), QSizeF(text + 26, 30));
    b.setChevrons(true);
    EXPECT_EQ(b.intrinsicSize(), QSizeF(text + 46, 30));
    b.setPad(10);
    EXPECT_EQ(b.intrinsicSize(), QSizeF(text + 30, 30));
    Btn heading("Done", Btn::Style::primary);  // measured in the heading font
    EXPECT_EQ(heading.intrinsicSize().width(), std::ceil(Paint::textSize("Done", Theme::head(13)).width()) + 26);
    b.setIcon(Btn::Icon::loop);
    EXPECT_EQ(b.intrinsicSize(), QSizeF(38, 30));
    EXPECT_EQ(b.accessibleName(), "Display");
    b.setTransportIcon(true);
    EXPECT_EQ(b.intrinsicSize(), QSizeF(46, 30));
}

TEST_F(BtnTest, ASqueezedTitleStopsShortOfTheChevrons) {
    Host host;
    // 100 wide: room for 100 - 26 - 20 = 54 of a title far longer than that.
    Btn* b = make(host, Btn::Style::normal, "Recent clips only (Saved and Sentry show just their flag)");
    b->setChevrons(true);
    const QImage image = shot(b);
    // Between the ellipsis and the chevrons at x = 86 - 3.5 only the body shows.
    for (int x = 68; x < 81; ++x)
        for (int y = 6; y < 24; ++y) ASSERT_TRUE(pixelIs(image, x, y, Theme::panel, 40)) << x << ", " << y;
    bool text = false;
    for (int x = 12; x < 60 && !text; ++x) text = !near(image.pixelColor(x, 15), Theme::panel, 40);
    EXPECT_TRUE(text);
}

TEST_F(BtnTest, KeyBarAndTransportGlyph) {
    Host host;
    Btn* b = make(host, Btn::Style::normal, "");
    b->setKeyColor(Theme::rec);
    QImage image = shot(b);
    EXPECT_TRUE(pixelIs(image, 8, 26, Theme::rec));   // 3 to 5 above the bottom
    EXPECT_TRUE(pixelIs(image, 91, 25, Theme::rec));
    EXPECT_TRUE(pixelIs(image, 92, 26, Theme::panel));
    EXPECT_TRUE(pixelIs(image, 50, 24, Theme::panel));
    EXPECT_TRUE(pixelIs(image, 50, 27, Theme::panel));

    b->setKeyColor(std::nullopt);
    b->setTransportIcon(true);
    b->setTitle("Pause");
    image = shot(b);  // two bars either side of the centre (50, 15), a gap between
    EXPECT_TRUE(pixelIs(image, 46, 15, Theme::fg, 40));
    EXPECT_TRUE(pixelIs(image, 53, 15, Theme::fg, 40));
    EXPECT_TRUE(pixelIs(image, 50, 15, Theme::panel, 40));
    b->setTitle("pause");  // anything else is the play triangle, solid at the centre
    EXPECT_TRUE(pixelIs(shot(b), 50, 15, Theme::fg, 40));
    b->setIcon(Btn::Icon::clear);  // an icon wins over the glyph: the cross is empty there
    EXPECT_TRUE(pixelIs(shot(b), 47, 15, Theme::panel, 40));
}

TEST_F(BtnTest, TooltipAfterRestingAndHiddenByPress) {
    Host host;
    Btn* b = make(host, Btn::Style::deck);
    b->tip = QString("Snap to marks");
    hoverOver(b, {50, 15});
    QTest::mouseMove(host.window.get(), kOutside);
    spinFor(0.7);  // a negative check: left within 0.6 s, no tip comes
    EXPECT_EQ(Tip::current(), nullptr);

    hoverOver(b, {50, 15});
    EXPECT_TRUE(spinUntil([] { return Tip::current() != nullptr; }, 1.5));
    EXPECT_EQ(Tip::current()->geometry().topLeft(), QPoint(20 + 50 + 12, 20 + 15 + 6));
    QTest::mousePress(b, Qt::LeftButton, {}, {50, 15});
    EXPECT_EQ(Tip::current(), nullptr);
    QTest::mouseRelease(b, Qt::LeftButton, {}, {50, 15});
}

TEST_F(BtnTest, RestingAlphaFadesUnderThePointer) {
    Host host;
    Btn* b = make(host, Btn::Style::deck);
    b->setRestingAlpha(0.5);
    EXPECT_EQ(b->alpha(), 0.5);
    hoverOver(b, {50, 15});
    ASSERT_TRUE(spinUntil([&] { return b->alpha() > 0.5; }, 1));
    EXPECT_LT(b->alpha(), 1.0);
    EXPECT_TRUE(spinUntil([&] { return b->alpha() == 1.0; }, 1));
    QTest::mouseMove(host.window.get(), kOutside);
    EXPECT_TRUE(spinUntil([&] { return b->alpha() == 0.5; }, 1));
    b->setHeldForward(true);
    EXPECT_TRUE(spinUntil([&] { return b->alpha() == 1.0; }, 1));
    b->setRestingAlpha(std::nullopt);
    EXPECT_EQ(b->alpha(), 1.0);
}
