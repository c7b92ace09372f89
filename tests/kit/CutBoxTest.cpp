/*
 * Checks how a panel with cut corners paints itself and reports the pointer, mostly by sampling
 * single pixels of a rendered 100 by 60 panel. The edges and glass settings come from the shared
 * defaults, while the panel's own setters can override or add to them. The tests change one or the
 * other step by step, so later expectations in a test depend on the state left by earlier lines.
 */
#include "KitFixture.h"

#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "platform/Notify.h"
#include "support/EventLoop.h"

#include <vector>

using CutBoxTest = KitTest;

namespace {
CutBox* panel(Host& host) { return host.add(new CutBox, QRect(20, 20, 100, 60)); }
const QColor kClear(0, 0, 0, 0);
}  // namespace

TEST_F(CutBoxTest, SolidBodyClippedToTheCutCorners) {
    Host host;
    CutBox* box = panel(host);
    const QImage image = shot(box);
    EXPECT_TRUE(pixelIs(image, 1, 1, kClear));
    EXPECT_TRUE(pixelIs(image, 98, 58, kClear));
    EXPECT_TRUE(pixelIs(image, 98, 1, Theme::panel));
    EXPECT_TRUE(pixelIs(image, 1, 58, Theme::panel));
    EXPECT_TRUE(pixelIs(image, 0, 30, Theme::panel));  // no outline while edges are off
    EXPECT_TRUE(pixelIs(image, 13, 0, Theme::panel));  // the chamfer ends 12 in
}

TEST_F(CutBoxTest, OutlineFollowsSettingsAndOwnColour) {
    Host host;
    CutBox* box = panel(host);
    Defaults& d = Defaults::standard();
    d.set("edges", "on");
    // Storing the setting is followed by a posted notification, and the repaint is awaited by
    // polling the picture rather than expected at once.
    Notify::post(Theme::edgesChanged);
    EXPECT_TRUE(spinUntil([&] { return near(shot(box).pixelColor(0, 30), Theme::line); }, 1));
    box->setAccentEdge(true);
    EXPECT_TRUE(pixelIs(shot(box), 0, 30, Theme::accent));
    box->setOutlined(false);
    EXPECT_TRUE(pixelIs(shot(box), 0, 30, Theme::panel));
    d.set("edges", "off");
    box->setEdge(Theme::rec);
    // The own edge colour shows although the panel was set to not outlined above and the setting
    // is now off.
    EXPECT_TRUE(pixelIs(shot(box), 0, 30, Theme::rec));
    d.set("glass", "frost");
    box->setGlassy(true);
    EXPECT_EQ(box->outlineColor(), Theme::rec);  // an own colour shows in glass mode too
}

TEST_F(CutBoxTest, GlassModeTranslucentBodyRimAndGlint) {
    Host host;
    CutBox* box = panel(host);
    Defaults& d = Defaults::standard();
    d.set("edges", "on");
    d.set("glass", "on");  // the platform's own glass: none here
    box->setGlassy(true);
    EXPECT_FALSE(box->glassMode());
    EXPECT_EQ(box->bodyColor(), Theme::panel);

    d.set("glass", "glass");
    EXPECT_TRUE(box->glassMode());
    EXPECT_EQ(box->bodyColor(), QColor::fromRgbF(1, 1, 1, 0.025f));
    // Edges are still on here, yet glass mode reports no outline colour; the rim checked below
    // takes its place.
    EXPECT_EQ(box->outlineColor(), std::nullopt);
    box->setFill(Theme::raise);
    QColor veiled = Theme::raise;
    // In glass mode an own fill keeps its hue but is drawn at 35% opacity, instead of the 2.5%
    // white used without one.
    veiled.setAlphaF(0.35f);
    EXPECT_EQ(box->bodyColor(), veiled);

    // The rim just inside the left edge, unlit, then lit from a point beside it.
    box->update();
    // The body is translucent, so the rim is measured by alpha, and the unlit value serves as the
    // baseline for the lit one.
    const int unlit = shot(box).pixelColor(1, 40).alpha();
    EXPECT_GT(unlit, 0);
    box->setLight({1, 40});
    const QImage lit = shot(box);
    EXPECT_GT(lit.pixelColor(1, 40).alpha(), unlit);
    EXPECT_GT(lit.pixelColor(1, 40).lightness(), 200);
    box->setGlassy(false);
    // Leaving glass mode brings the ordinary line colour back, because edges is still on.
    EXPECT_TRUE(pixelIs(shot(box), 0, 30, Theme::line));
}

TEST_F(CutBoxTest, OutlineAndTopBarLieAboveChildrenWhichAreClipped) {
    Host host;
    CutBox* box = panel(host);
    box->setTopBar(Theme::rec);
    box->setEdge(Theme::accent);
    auto* child = new QWidget(box);  // added after the panel was built
    child->setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::darkGreen);
    child->setPalette(palette);
    // The child covers the whole panel, so a pixel that is not dark green was either painted above
    // the child or clipped away.
    child->setGeometry(box->rect());
    child->show();
    const QImage image = shot(box);
    EXPECT_TRUE(pixelIs(image, 50, 1, Theme::rec));
    EXPECT_TRUE(pixelIs(image, 0, 30, Theme::accent));
    EXPECT_TRUE(pixelIs(image, 50, 30, QColor(Qt::darkGreen)));
    EXPECT_TRUE(pixelIs(image, 0, 0, kClear));  // the child stays inside the shape
    // Raising the child puts it on top of its siblings, which must still not hide the bar.
    child->raise();
    EXPECT_TRUE(pixelIs(shot(box), 50, 1, Theme::rec));
}

TEST_F(CutBoxTest, PointerReportsAndChildrenKeepTheirHover) {
    Host host;
    CutBox* box = panel(host);
    std::vector<bool> reports;
    box->onPointer = [&](bool inside) { reports.push_back(inside); };
    auto* btn = new Btn("In", Btn::Style::normal, {}, box);
    btn->setGeometry(50, 20, 40, 30);
    btn->show();
    hoverOver(box, {10, 30});
    QTest::mouseMove(box, {60, 30});  // onto the child: still inside the panel
    EXPECT_TRUE(btn->hover());
    QTest::mouseMove(box, {20, 30});
    EXPECT_FALSE(btn->hover());
    QTest::mouseMove(host.window.get(), {300, 200});
    // Moving onto the button and back at x = 60 and x = 20 adds no report, so there is one entry
    // and one exit.
    EXPECT_EQ(reports, std::vector<bool>({true, false}));
    box->onPointer = nullptr;
    hoverOver(box, {10, 30});
    EXPECT_EQ(reports.size(), 2u);
}
