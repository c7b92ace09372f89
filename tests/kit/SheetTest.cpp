#include "KitFixture.h"

#include "kit/Btn.h"
#include "kit/Sheet.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <QWheelEvent>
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
    EXPECT_EQ(sheet.placed(), QRect(150, 0, 300, 120));
    QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(clicks, 0);

    // The backdrop follows the window; the panel stays centred under the top edge.
    host.window->resize(800, 500);
    EXPECT_EQ(sheet.backdrop()->geometry(), QRect(0, 0, 800, 500));
    EXPECT_EQ(sheet.placed(), QRect(250, 0, 300, 120));
    const QImage picture = shot(host.window.get());
    EXPECT_LT(qGray(picture.pixel(5, 495)), qGray(Theme::bg.rgb()));  // dimmed
    EXPECT_TRUE(pixelIs(picture, 400, 60, Theme::panel));

    sheet.close();
    EXPECT_FALSE(sheet.shown());
    sheet.close();
    spinPosted();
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
    EXPECT_EQ(sheet.placed(), QRect(200, 24, 200, 80));
    content->setGeometry(0, 30, 500, 370);
    EXPECT_EQ(sheet.placed(), QRect(150, 30, 200, 80));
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

// A panel taller than the window shows as much as fits, 12 above the window's bottom edge, and
// scrolls to its end; a panel that changes size is placed again, its shadow with it.
TEST_F(KitTest, SheetTallerThanItsWindowScrollsInsideIt) {
    Host host({600, 400});
    Sheet sheet(host.window.get());
    QWidget* panel = sheet.panel();
    auto* column = new QVBoxLayout(panel);
    int clicks = 0;
    auto* last = new Btn("Last", Btn::Style::primary, [&] { ++clicks; });
    column->addStretch(1);
    column->addWidget(last);
    panel->setFixedSize(300, 1184);
    sheet.show();
    EXPECT_EQ(sheet.placed(), QRect(150, 0, 300, 400 - Sheet::bottomGap));
    const QPoint lastInWindow = last->mapTo(host.window.get(), last->rect().center());
    EXPECT_GT(lastInWindow.y(), 400);  // out of sight until scrolled

    // A wheel over the panel climbs to what holds it (a test's events do not climb by themselves).
    for (int i = 0; i < 40; ++i) {
        const QPointF at(150, 200);
        QWheelEvent wheel(at, panel->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel->parentWidget(), &wheel);
    }
    const QPoint scrolled = last->mapTo(host.window.get(), last->rect().center());
    ASSERT_LT(scrolled.y(), 400 - Sheet::bottomGap);
    QTest::mouseClick(host.window.get(), Qt::LeftButton, {}, scrolled);
    EXPECT_EQ(clicks, 1);

    // Shorter than the room now: placed whole again, and on the screen the window below it dims
    // evenly, with no shadow left where the tall sheet ended.
    const auto onScreen = [&] { return host.window->screen()->grabWindow(host.window->winId()).toImage(); };
    ASSERT_TRUE(spinUntil([&] { return onScreen().pixel(300, 395) != onScreen().pixel(300, 330); }, 5));
    panel->setFixedSize(300, 200);
    EXPECT_EQ(sheet.placed(), QRect(150, 0, 300, 200));
    EXPECT_TRUE(spinUntil([&] { return onScreen().pixel(300, 395) == onScreen().pixel(300, 330); }, 5));
}

// Escape on the sheet clicks its escape button, from whichever of the sheet's widgets has the
// focus; the keyboard then goes back to the host.
TEST_F(KitTest, SheetEscapeDoesWhatItsButtonDoes) {
    Host host({600, 400});
    auto* content = host.add(new QWidget, QRect(0, 0, 600, 400));
    content->setFocusPolicy(Qt::StrongFocus);
    Sheet sheet(content);
    auto* done = new Btn("Done", Btn::Style::primary, [&] { sheet.close(); });
    auto* field = new QLineEdit;
    auto* column = new QVBoxLayout(sheet.panel());
    column->addWidget(field);
    column->addWidget(done);
    sheet.panel()->setFixedSize(300, 120);
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.window.get()));
    sheet.show();
    ASSERT_EQ(QApplication::focusWidget(), sheet.panel());
    QTest::keyClick(sheet.panel(), Qt::Key_Escape);
    EXPECT_TRUE(sheet.shown());  // no escape button yet: Escape is not the sheet's
    sheet.setEscapeButton(done);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(sheet.shown());
    EXPECT_EQ(QApplication::focusWidget(), content);

    // A disabled button does nothing, and the key is still the sheet's.
    sheet.show();
    done->setEnabled(false);
    QTest::keyClick(sheet.panel(), Qt::Key_Escape);
    EXPECT_TRUE(sheet.shown());
}
