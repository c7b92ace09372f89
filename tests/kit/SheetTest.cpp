#include "KitFixture.h"

#include "kit/Btn.h"
#include "kit/Sheet.h"
#include "support/EventLoop.h"

#include <memory>

TEST_F(KitTest, SheetDimsItsWindowAndTakesThePointer) {
    Host host({600, 400});
    int clicks = 0;
    host.add(new Btn("Under", Btn::Style::normal, [&] { ++clicks; }), QRect(20, 20, 100, 30));
    Sheet sheet(host.window.get());
    sheet.panel()->resize(300, 120);
    EXPECT_FALSE(sheet.shown());
    sheet.show();
    ASSERT_TRUE(sheet.shown());
    EXPECT_EQ(sheet.backdrop()->geometry(), host.window->rect());
    EXPECT_EQ(sheet.panel()->geometry(), QRect(150, 0, 300, 120));
    QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(clicks, 0);

    // The backdrop follows the window; the panel stays centred under the top edge.
    host.window->resize(800, 500);
    EXPECT_EQ(sheet.backdrop()->geometry(), QRect(0, 0, 800, 500));
    EXPECT_EQ(sheet.panel()->geometry(), QRect(250, 0, 300, 120));
    const QImage picture = shot(host.window.get());
    EXPECT_LT(qGray(picture.pixel(5, 495)), qGray(Theme::bg.rgb()));  // dimmed
    EXPECT_TRUE(pixelIs(picture, 400, 60, Theme::panel));

    sheet.close();
    EXPECT_FALSE(sheet.shown());
    sheet.close();
    spinFor(0.01);
    QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(clicks, 1);
}

TEST_F(KitTest, SheetHangsFromItsHostView) {
    Host host({600, 400});
    auto* content = host.add(new QWidget, QRect(0, 24, 600, 376));
    Sheet sheet(content);
    sheet.panel()->resize(200, 80);
    sheet.show();
    EXPECT_EQ(sheet.backdrop()->geometry(), QRect(0, 0, 600, 400));  // the whole window dims
    EXPECT_EQ(sheet.panel()->geometry(), QRect(200, 24, 200, 80));
    content->setGeometry(0, 30, 500, 370);
    EXPECT_EQ(sheet.panel()->geometry(), QRect(150, 30, 200, 80));
    EXPECT_TRUE(Sheet::within(sheet.panel()));
    EXPECT_FALSE(Sheet::within(content));
}

TEST_F(KitTest, SheetOutlivedByNothingItHolds) {
    auto host = std::make_unique<Host>(QSize(300, 200));
    auto sheet = std::make_unique<Sheet>(host->window.get());
    sheet->show();
    host.reset();  // the window takes the backdrop and panel down with it
    EXPECT_FALSE(sheet->shown());
    sheet->show();  // no host: nothing to show on
    EXPECT_FALSE(sheet->shown());
    sheet.reset();
}
