// The strips' small controls, pressed and dragged as a pointer does (through the window).
#define QTEST_QPA_MOUSE_HANDLING
#include "annotate/VellControls.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <cmath>

namespace {
// A widget that counts the presses that reach it.
class Beneath : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    // Qt hands the event over already accepted and this leaves it so: a counted press goes no
    // further up to the window.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};
}  // namespace

TEST(VellControls, ASliderTakesThePointersPlaceOnItsTrack) {
    auto window = hostWindow({200, 100});
    // Declared after the window and so destroyed before it. The other way round, the window would
    // delete a child that lives on the stack.
    VellSlider slider(1, 0.6, 2.0, window.get());
    slider.setGeometry(10, 10, 80, 18);
    slider.show();
    std::vector<double> changes;
    int done = 0;
    slider.onChange = [&](double v) { changes.push_back(v); };
    slider.onDone = [&] { ++done; };
    struct Case {
        int x;
        double value;
    };
    // On a slider 80 wide the knob's centre runs from 7 to 73, 66 pixels for a range of 1.4. At 40
    // it is (40 - 7) / 66 = 0.5 of the way: 0.6 + 0.7 = 1.3.
    for (const Case& c : {Case{7, 0.6}, Case{73, 2.0}, Case{40, 1.3}}) {
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(c.x, 9));
        EXPECT_NEAR(slider.value(), c.value, 1e-9) << c.x;
    }
    // Dragged past its ends, it stays at them.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(40, 9));
    // The pressed widget keeps the pointer until the release, so moves outside it still arrive.
    // Without the limits -20 would give about 0.03, and 95 about 2.47.
    QTest::mouseMove(&slider, QPoint(-20, 9));
    EXPECT_NEAR(slider.value(), 0.6, 1e-9);
    QTest::mouseMove(&slider, QPoint(95, 9));
    EXPECT_NEAR(slider.value(), 2.0, 1e-9);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(95, 9));
    // Three clicks, the press at 40 and two moves make six: that press reports although the value
    // is 1.3 already. The four releases add no change, each is one call of onDone.
    EXPECT_EQ(changes.size(), 6u);
    EXPECT_EQ(done, 4);
    // The same mapping the other way: 7 + 0.5 * 66 = 40.
    EXPECT_NEAR(VellSlider::knob(1.3, 0.6, 2.0, 80), 40, 1e-9);
}

TEST(VellControls, ADialReportsASecondForEverySixtyPixels) {
    auto window = hostWindow({200, 100});
    VellDial dial(3.0, window.get());
    dial.setGeometry(50, 10, 74, 30);
    dial.show();
    std::vector<double> asked;
    int done = 0;
    dial.onDrag = [&](double v) { asked.push_back(v); };
    dial.onDone = [&] { ++done; };
    // Offsets count from this press: 30 pixels right asks for 3.0 + 0.5, 90 left for 3.0 - 1.5. As
    // the dial goes on holding 3.0, adding just the last move's 120 pixels would ask for 1.0.
    QTest::mousePress(&dial, Qt::LeftButton, {}, QPoint(30, 15));
    QTest::mouseMove(&dial, QPoint(60, 15));
    QTest::mouseMove(&dial, QPoint(-60, 15));
    QTest::mouseRelease(&dial, Qt::LeftButton, {}, QPoint(-60, 15));
    EXPECT_EQ(asked, (std::vector<double>{3.5, 1.5}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(dial.value(), 3.0);  // its owner sets what it shows
    QTest::mouseMove(&dial, QPoint(90, 15));  // no press, no report
    EXPECT_EQ(asked.size(), 2u);
}

TEST(VellControls, AChipIsItsTitleWideAndReportsThePointer) {
    auto window = hostWindow({300, 100});
    std::vector<bool> hovers;
    int picks = 0;
    auto* chip = new VellChip("Magnify", [&](bool in) { hovers.push_back(in); }, [&] { ++picks; }, window.get());
    chip->move(50, 20);
    chip->show();
    const double text = Paint::textSize("Magnify", Theme::head(13, "SemiBold")).width();
    // The width is rounded up so that a fraction of a pixel does not cut the title; 24 is the room
    // beside it, both sides together.
    EXPECT_EQ(chip->size(), QSize(int(std::ceil(text)) + 24, 30));
    // Starts off the chip, so that the next move is one that enters it.
    QTest::mouseMove(window.get(), QPoint(10, 10));
    QTest::mouseMove(window.get(), QPoint(60, 30));
    EXPECT_TRUE(chip->over());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_EQ(picks, 1);
    // The chip ends at y 50, so 80 is off it whatever width the font gives the title.
    QTest::mouseMove(window.get(), QPoint(250, 80));
    EXPECT_FALSE(chip->over());
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
}

TEST(VellControls, AStripIsItsRowsAndSixAroundAndKeepsPressesFromWhatLiesBeneath) {
    auto window = hostWindow({400, 200});
    auto* beneath = new Beneath(window.get());
    beneath->setGeometry(window->rect());
    beneath->show();
    auto* a = new QWidget;
    a->setFixedSize(100, 30);
    auto* b = new QWidget;
    b->setFixedSize(40, 22);
    auto* c = new QWidget;
    c->setFixedSize(60, 30);
    auto* strip = new VellStrip({{a, b}, {c}}, beneath);  // a press not taken goes to the parent
    strip->move(20, 20);
    strip->show();
    // The wider row sets the width, 157, and the tallest control of each row its height, 77 in
    // all; 5 lies between neighbours and 6 on each side.
    EXPECT_EQ(strip->wanted(), QSize(100 + 5 + 40 + 12, 30 + 5 + 30 + 12));
    EXPECT_EQ(strip->size(), strip->wanted());
    // mapTo needs an ancestor, so the strip must have become the parent of a control made without
    // one.
    EXPECT_EQ(a->mapTo(strip, QPoint(0, 0)), QPoint(6, 6));
    // Between the controls of the second row, the strip's own body.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, strip->mapTo(window.get(), QPoint(120, 50)));
    EXPECT_EQ(beneath->presses, 0);
    // The strip covers 20 to 177 across and 20 to 97 down. This press lies outside it and shows
    // that the counter works, without which the zero above would prove nothing.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_EQ(beneath->presses, 1);
}

TEST(VellControls, EscapeAndReturnInAFieldLeaveTheEditingAndKeepTheText) {
    auto window = hostWindow({300, 100});
    auto* field = new VellField("", "Type here", window.get());
    field->show();
    std::vector<QString> typed;
    int done = 0, left = 0;
    field->onType = [&](const QString& text) { typed.push_back(text); };
    field->onDone = [&] { ++done; };
    field->onLeave = [&] { ++left; };
    EXPECT_EQ(field->placeholderText(), "Type here");
    field->setFocus();
    QTest::keyClicks(field, "hi");
    // Each key reports the whole text so far, not the letter added.
    EXPECT_EQ(typed, (std::vector<QString>{"h", "hi"}));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(left, 0);  // on the next turn of the main queue
    spinPosted();
    EXPECT_EQ(left, 1);
    QTest::keyClick(field, Qt::Key_Escape);
    spinPosted();
    EXPECT_EQ(left, 2);
    EXPECT_EQ(field->text(), "hi");
    field->clearFocus();  // leaving the field ends its editing
    // One call in the whole test, with Return, Escape and the loss of focus counted together.
    EXPECT_EQ(done, 1);
}
