// The kept-piece bar: which part lights under the pointer, what a click on each part calls,
// and the button kept at its right end.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "edit/KeptBar.h"
#include "kit/Btn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>

namespace {
// Puts the bar in a window that is shown, active and painted before a test starts. The bar finds
// its parts only once it has been drawn, so positions read earlier would be of no use.
class KeptBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(700, 60);
        bar = new KeptBar(window.get());
        bar->setGeometry(10, 10, 680, KeptBar::height);
        bar->whole = "2:05.3";
        bar->kept = "0:42.0";
        bar->onWhole = [this] { calls.push_back("whole"); };
        bar->onKept = [this] { calls.push_back("kept"); };
        bar->installEventFilter(&paints);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QApplication::processEvents();
    }
    void moveTo(QPointF at) { QTest::mouseMove(bar, at.toPoint()); }
    QPointF middle(const QRectF& r) const { return r.center(); }

    // Counts the bar's repaints.
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++count;
            // Lets the event through; returning true would keep the bar from painting at all.
            return false;
        }
    } paints;
    // Declared after the filter, so the window and the bar it owns are destroyed first.
    std::unique_ptr<QWidget> window;
    KeptBar* bar = nullptr;
    std::vector<std::string> calls;
};
}  // namespace

TEST_F(KeptBarTest, TheUnlitPartFollowsThePointerAndBothPartsAnswerClicks) {
    struct Case {
        bool zoomed;
        int overWhole;  // hover over "Whole recording"
        int overKept;
    };
    // Hover is 1 for the whole part, 2 for the kept part and 0 for neither. Only the part that
    // would change the view lights up: whole while zoomed, kept otherwise.
    for (const Case c : {Case{true, 1, 0}, Case{false, 0, 2}}) {
        SCOPED_TRACE(c.zoomed ? "zoomed" : "whole view");
        bar->setZoomed(c.zoomed);
        // Lets the bar redraw for the new zoom state before its parts are measured.
        QApplication::processEvents();
        ASSERT_FALSE(bar->wholeR().isEmpty());
        EXPECT_GT(bar->keptR().left(), bar->wholeR().right() + 20);  // the "›" lies between them
        moveTo(middle(bar->wholeR()));
        EXPECT_EQ(bar->hover(), c.overWhole);
        moveTo(middle(bar->keptR()));
        EXPECT_EQ(bar->hover(), c.overKept);
        moveTo({bar->keptR().right() + 40, 17});
        EXPECT_EQ(bar->hover(), 0);

        calls.clear();
        QTest::mouseClick(bar, Qt::LeftButton, {}, middle(bar->wholeR()).toPoint());
        QTest::mouseClick(bar, Qt::LeftButton, {}, middle(bar->keptR()).toPoint());
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(int(bar->keptR().right()) + 40, 17));
        // The third click lands beside both parts and adds nothing. The part that did not light
        // still answered its click.
        EXPECT_EQ(calls, (std::vector<std::string>{"whole", "kept"}));
    }
}

TEST_F(KeptBarTest, MovingWithinAPartDrawsOnce) {
    bar->setZoomed(true);
    QApplication::processEvents();
    const QRectF whole = bar->wholeR();
    moveTo({whole.left() + 4, 17});
    QApplication::processEvents();
    // Taken after the pointer has entered, so the repaint for lighting up is not counted.
    const int before = paints.count;
    for (int x = int(whole.left()) + 6; x < whole.right() - 2; x += 6) {
        moveTo({double(x), 17});
        // Delivers a repaint the move may have asked for, so it shows in the count.
        QApplication::processEvents();
    }
    EXPECT_EQ(paints.count, before);
    moveTo({whole.right() + 60, 17});  // past the kept part's title too
    QApplication::processEvents();
    EXPECT_EQ(paints.count, before + 1);
}

TEST(KeptBar, BeforeItsFirstDrawingNeitherPartAnswers) {
    // Never shown, so never painted, and its parts have no area to hit. Events are sent straight
    // to it because there is no window on screen to receive the mouse.
    KeptBar bar;
    bar.resize(600, KeptBar::height);
    int calls = 0;
    bar.onWhole = [&] { ++calls; };
    bar.onKept = [&] { ++calls; };
    for (int x : {20, 120, 240}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 17), QPointF(x, 17), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(&bar, &move);
        EXPECT_EQ(bar.hover(), 0);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 17), QPointF(x, 17), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(&bar, &press);
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(KeptBarTest, ItsButtonSitsSixInsideTheRightEdgeAndFollowsResizes) {
    auto* reset = new Btn("Reset edit", Btn::Style::normal);
    bar->setTrailingView(reset);
    // 680 is the width it already has, which checks the first placement; 500 checks that the
    // button follows.
    for (int width : {680, 500}) {
        bar->resize(width, KeptBar::height);
        // QRect::right() is one less than the real edge: at width 680 it gives 673, and 674 is 680
        // - 6.
        EXPECT_EQ(reset->geometry().right() + 1, width - 6);
        EXPECT_EQ(reset->geometry().top(), (KeptBar::height - reset->height()) / 2);
    }
    reset->setTitle("Reset the whole edit");  // wider: placed again
    // Gives a placement that waits for the event loop time to happen.
    QApplication::processEvents();
    EXPECT_EQ(reset->geometry().right() + 1, bar->width() - 6);
}
