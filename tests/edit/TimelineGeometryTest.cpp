/*
 * Checks the mapping between seconds and x, the visible window set by setViewA and setViewB, and
 * the height the view asks for. The tests call the view directly and send no mouse events, so they
 * do not need record(). At the fixture's width the expected numbers follow from x = 112 + 1000 *
 * (t - viewA) / span.
 */
#include "TimelineFixture.h"

#include <QSignalSpy>

TEST_F(TimelineTest, DefaultWindowAndShortSpans) {
    auto fresh = std::make_unique<TimelineView>();
    fresh->resize(1124, 134);
    EXPECT_EQ(fresh->visibleEnd(), 1);
    EXPECT_EQ(fresh->span(), 1);
    fresh->setTotal(0);
    EXPECT_EQ(fresh->span(), 0.5);
    EXPECT_EQ(fresh->xOf(0), 112);
    fresh->setTotal(40);
    fresh->setViewB(0);
    EXPECT_EQ(fresh->visibleEnd(), 40);  // 0 means the recording's end, whatever it is
    fresh->setViewB(-3);
    EXPECT_EQ(fresh->visibleEnd(), 40);
}

TEST_F(TimelineTest, TimeAndXRoundTripWhenZoomed) {
    struct Window { double a, b; };
    for (const Window w : {Window{0, 0}, Window{20, 45}, Window{37.5, 38}, Window{99.9, 0}}) {
        view->setViewA(w.a);
        view->setViewB(w.b);
        for (double f : {0.0, 0.125, 0.5, 0.9, 1.0}) {
            // Built from span() and not from w.b, because a viewB of 0 stands for the recording's
            // end.
            const double t = view->viewA() + f * view->span();
            EXPECT_NEAR(view->timeOf(view->xOf(t)), t, 1e-9) << w.a << " " << w.b << " " << f;
        }
        EXPECT_EQ(view->timeOf(50), view->viewA());        // left of the lane
        EXPECT_EQ(view->timeOf(1200), view->viewA() + view->span());  // right of it
        EXPECT_EQ(view->timeOf(std::nan("")), view->viewA());
    }
    view->setViewA(20);
    view->setViewB(45);
    EXPECT_EQ(view->xOf(20), 112);
    EXPECT_EQ(view->xOf(45), 1112);
    EXPECT_EQ(view->xOf(10), -288);  // not clamped
}

TEST_F(TimelineTest, NarrowViewUsesTheRawOffset) {
    view->resize(120, 134);  // usable width -4
    // The offset from x 112 serves as the fraction itself and is held to 0..1: 0.25 gives 25 s, 88
    // is cut to 1 and -12 to 0.
    EXPECT_EQ(view->timeOf(112.25), 25);  // f 0.25 of a 100 s span
    EXPECT_EQ(view->timeOf(200), 100);
    EXPECT_EQ(view->timeOf(100), 0);
}

TEST_F(TimelineTest, ClipXAndZoomedView) {
    view->setViewA(20);
    view->setViewB(45);
    EXPECT_FALSE(view->clipX({10, 20}));  // ends at the window's start
    EXPECT_FALSE(view->clipX({45, 60}));  // starts at its end
    // 25 s over 1000 points is 40 a second: 30 s lies at 112 + 10 * 40 = 512, and the part before
    // 20 s is cut off at x 112.
    EXPECT_EQ(view->clipX({10, 30}), std::pair(112.0, 512.0));
    EXPECT_EQ(view->clipX({40, 60}), std::pair(912.0, 1112.0));

    struct Case { double a, b; bool zoomed; };
    // The comparison has a tolerance: a start of 0.01 still counts as the whole recording and
    // 0.011 does not; an end 0.005 s short is ignored, one 0.02 s short is not.
    for (const Case c : {Case{0, 0, false}, Case{0.01, 0, false}, Case{0.011, 0, true}, Case{0, 99.995, false},
                         Case{0, 99.98, true}, Case{0, 100, false}}) {
        view->setViewA(c.a);
        view->setViewB(c.b);
        EXPECT_EQ(view->zoomedView(), c.zoomed) << c.a << " " << c.b;
    }
}

TEST_F(TimelineTest, MotionLanesChangeTheHeight) {
    EXPECT_EQ(view->sizeHint().height(), 134);
    view->setHasMotion(true);
    EXPECT_EQ(view->sizeHint().height(), 170);
    EXPECT_EQ(view->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}
