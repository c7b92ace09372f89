/*
 * Clicks, fills and scrolls small widgets inside a host window, then checks their size hints,
 * callbacks and the colour of chosen pixels. Each widget gets a fixed rectangle, and the pixel
 * positions count from the widget's own top-left corner, so they hold only for that size. Expected
 * colours come from Theme rather than from literal numbers.
 */
#include "KitFixture.h"

#include "kit/Bar.h"
#include "kit/Check.h"
#include "kit/Paint.h"
#include "kit/Radio.h"
#include "kit/ThinScroller.h"

#include <QListWidget>
#include <cmath>
#include <vector>

using SmallControlsTest = KitTest;

TEST_F(SmallControlsTest, CheckTogglesAndReportsOncePerClick) {
    Host host;
    Check empty("", false);
    EXPECT_EQ(empty.sizeHint(), QSize(30, 22));
    auto* check = host.add(new Check("Show place names", false), QRect(10, 10, 160, 22));
    // The hint rounds the text width up to a whole pixel and adds a fixed 30, which is why the
    // empty label above still asks for 30 by 22.
    const int text = int(std::ceil(Paint::textSize("Show place names", Theme::body(12)).width()));
    EXPECT_EQ(check->sizeHint(), QSize(text + 30, 22));
    std::vector<bool> reports;
    check->onChange = [&](bool on) { reports.push_back(on); };
    EXPECT_TRUE(pixelIs(shot(check), 8, 11, Theme::bg));
    QTest::mouseClick(check, Qt::LeftButton, {}, {8, 11});
    EXPECT_TRUE(check->on());
    EXPECT_TRUE(pixelIs(shot(check), 14, 4, Theme::accent));  // the filled box, off the tick
    QTest::mouseClick(check, Qt::LeftButton, {}, {8, 11});
    EXPECT_EQ(reports, std::vector<bool>({true, false}));
}

TEST_F(SmallControlsTest, RadioOnlyReportsAndSizesToItsText) {
    Host host;
    auto* radio = host.add(new Radio("Landscape", true), QRect(10, 10, 160, 24));
    int picks = 0;
    radio->onPick = [&] { ++picks; };
    QTest::mouseClick(radio, Qt::LeftButton, {}, {8, 12});
    EXPECT_EQ(picks, 1);  // already on: still reported
    EXPECT_TRUE(radio->on());
    EXPECT_TRUE(pixelIs(shot(radio), 8, 12, Theme::accent));
    radio->setOn(false);
    EXPECT_TRUE(pixelIs(shot(radio), 8, 12, Theme::bg));
    const int before = radio->sizeHint().width();
    radio->setText("Landscape, wide");
    EXPECT_GT(radio->sizeHint().width(), before);
    EXPECT_EQ(radio->sizeHint().height(), 24);
}

TEST_F(SmallControlsTest, BarFillsClampedProgress) {
    Host host;
    auto* bar = host.add(new Bar, QRect(10, 10, 102, 8));
    // Accent columns along the middle row.
    auto accentWidth = [&] {
        const QImage image = shot(bar);
        int n = 0;
        for (int x = 0; x < image.width(); ++x) n += near(image.pixelColor(x, 4), Theme::accent) ? 1 : 0;
        return n;
    };
    // The bar is 102 wide and keeps one pixel of line at each end, so 100 columns can fill. 0.5
    // gives 50; -0.5 and 1.7 are held to the ends and give 0 and 100.
    for (auto [value, width] : std::vector<std::pair<double, int>>{{-0.5, 0}, {0.5, 50}, {1.7, 100}}) {
        bar->setValue(value);
        EXPECT_EQ(accentWidth(), width) << value;
    }
    const QImage image = shot(bar);
    EXPECT_TRUE(pixelIs(image, 0, 4, Theme::line));
    EXPECT_TRUE(pixelIs(image, 50, 0, Theme::line));
}

TEST_F(SmallControlsTest, ThinScrollerIsEightWideWithAKnobOnly) {
    Host host;
    auto* list = host.add(new QListWidget, QRect(10, 10, 200, 120));
    auto* scroller = new ThinScroller;
    list->setVerticalScrollBar(scroller);
    for (int i = 0; i < 40; ++i) list->addItem(QString("Row %1").arg(i));
    list->verticalScrollBar()->setValue(0);
    // The viewport and knob sizes read below depend on a finished layout, so pending events run
    // first. Forty rows overflow 120 pixels, which leaves a range to scroll.
    QCoreApplication::processEvents();
    EXPECT_EQ(scroller->width(), 8);
    EXPECT_EQ(list->viewport()->width() + 8, list->contentsRect().width());
    const QImage image = shot(scroller);
    const QRect knob = scroller->knob();
    EXPECT_TRUE(pixelIs(image, 4, knob.center().y(), Paint::blend(Theme::line, 0.35, Theme::dim), 4));
    EXPECT_EQ(image.pixelColor(4, knob.bottom() + 4).alpha(), 0);  // no track
    EXPECT_EQ(image.pixelColor(0, knob.center().y()).alpha(), 0);  // inset from the sides
}
