/*
 * Drives the timeline with mouse events and checks which callbacks come, in what order and with
 * what times, through the lines in `log`. A ruler press scrubs with begin, moves and end unless it
 * lands on the trigger or a pin; an edit-area press stays undecided until it becomes a selection
 * drag or a click that seeks. The helpers press, click and doubleClick bring the pointer there
 * first and drop that hover, while moveTo leaves its lines in the log. Tests that reuse the view
 * for several cases clear the log or reset the view's state between them.
 */
#include "TimelineFixture.h"

#include "kit/CutBox.h"
#include "kit/Theme.h"
#include "kit/Tip.h"

#include <QLabel>

namespace {
using Log = std::vector<std::string>;

// Ruler presses at y 30, edit-area presses at y 70; with `total` 100, x = 112 + 10 t.
class PointerTest : public TimelineTest {
protected:
    void SetUp() override {
        TimelineTest::SetUp();
        record();
    }
    // The pointer comes to rest over (x, y) first, as a real one does; what that hover reports
    // is dropped.
    void arrive(int x, int y) {
        // Cutting back to this size removes only what the move added, so lines from earlier events
        // in the same test survive.
        const size_t before = log.size();
        moveTo(x, y);
        log.resize(before);
    }
    void press(int x, int y, Qt::KeyboardModifiers mods = {}) {
        arrive(x, y);
        QTest::mousePress(view, Qt::LeftButton, mods, {x, y});
    }
    void moveTo(int x, int y, Qt::KeyboardModifiers mods = {}) {
        // QTest::mouseMove takes no modifiers, so the move goes through mouseEvent, which lets a
        // test hold Shift.
        QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, mods, {x, y});
    }
    void release(int x, int y) { QTest::mouseRelease(view, Qt::LeftButton, {}, {x, y}); }
    void click(int x, int y, Qt::MouseButton button = Qt::LeftButton) {
        arrive(x, y);
        QTest::mouseClick(view, button, {}, {x, y});
    }
    void doubleClick(int x, int y) {
        arrive(x, y);
        QTest::mouseDClick(view, Qt::LeftButton, {}, {x, y});
    }
    void expectSel(double a, double b) {
        // A failed ASSERT leaves only this helper, before the empty optional is read; the calling
        // test goes on.
        ASSERT_TRUE(view->sel());
        EXPECT_NEAR(view->sel()->first, a, 1e-9);
        EXPECT_NEAR(view->sel()->second, b, 1e-9);
    }
    // The time a ruler drag from x 700 to `x` reports (the last move), released where it ends.
    double scrubTo(int x, Qt::KeyboardModifiers mods = {}) {
        press(700, 30);
        moveTo(x, 30, mods);
        // Read before the release, which sets the playhead to the unsnapped time and would hide
        // the snapped one.
        const double v = view->playhead();
        release(x, 30);
        return v;
    }
    static std::string tipText() {
        QWidget* tip = Tip::current();
        if (!tip) return "";
        const QLabel* label = tip->findChild<QLabel*>();
        return label ? label->text().toStdString() : "";
    }
};
}  // namespace

TEST_F(PointerTest, ScrubStartsUnsnappedDragsSnapAndReleaseDoesNot) {
    view->setBounds({0, 20.5});  // x 317
    press(312, 30);
    EXPECT_TRUE(view->dragging());
    moveTo(316, 30);  // 1 point from the clip start
    moveTo(314, 30);  // the playhead (20.5, 2 away) is no candidate; the clip start is 3 away
    moveTo(360, 30);
    moveTo(318, 30);
    release(318, 30);
    EXPECT_FALSE(view->dragging());
    // The press at 20 s stays at 20 although the bound is only 5 points away; x 316, 314 and 318
    // are pulled to 20.5, x 360 is too far. The release at x 318 then reports its own 20.6.
    EXPECT_EQ(log, Log({"begin", "move 20", "move 20.5", "move 20.5", "move 24.8", "move 20.5", "end 20.6"}));
    EXPECT_DOUBLE_EQ(view->playhead(), 20.6);
}

TEST_F(PointerTest, SnapsWithinNinePointsUnlessOffOrShift) {
    view->setPins({{30, Camera::back}});  // x 412
    struct Case { bool on; Qt::KeyboardModifiers mods; int x; double expected; };
    // 8 points from the pin snaps on either side and 9 does not. The last two cases have no pin
    // near: the recording's start (3 points away) and end (7 points away) attract the pointer too.
    for (const Case c : {Case{true, {}, 420, 30}, Case{true, {}, 404, 30}, Case{true, {}, 421, 30.9},
                         Case{true, Qt::ShiftModifier, 420, 30.8}, Case{false, {}, 420, 30.8},
                         Case{true, {}, 115, 0}, Case{true, {}, 1105, 100}}) {
        Snap::setOn(c.on);
        EXPECT_NEAR(scrubTo(c.x, c.mods), c.expected, 1e-9) << c.x << " on " << c.on;
    }
}

TEST_F(PointerTest, TiedCandidatesGoToTheFirstGathered) {
    // Each kind against the next, at 30 (x 412) and 31 (x 422), the pointer halfway.
    enum Kind { pin, trigger, bound, sw, cutStart, cutEnd };
    auto place = [this](Kind kind, double t) {
        switch (kind) {
        case pin: view->setPins({{t, Camera::back}}); break;
        case trigger: view->setTrig(t); break;
        case bound: view->setBounds({t}); break;
        case sw: view->setSwitches({{0, Camera::front}, {t, Camera::back}}); break;
        case cutStart: view->setCuts({{t, t + 20}}); break;
        case cutEnd: view->setCuts({{t - 20, t}}); break;
        }
    };
    // Together the pairs form a chain: pin, trigger, bound, switch, cut start. A cut's end is
    // compared with a pin here and with a cut's start below.
    const std::pair<Kind, Kind> pairs[] = {{pin, trigger}, {trigger, bound}, {bound, sw}, {sw, cutStart}, {pin, cutEnd}};
    for (const auto& [first, second] : pairs) {
        // Each pair is tried both ways round, so a win cannot come from lying to the left or right
        // of the pointer.
        for (double at : {30.0, 31.0}) {
            // place() sets one kind and leaves the rest, so candidates from the previous round
            // have to be cleared first.
            view->setPins({});
            view->setTrig(std::nullopt);
            view->setBounds({});
            view->setSwitches({{0, Camera::front}});
            view->setCuts({});
            // The losing kind is placed first, so the result does not depend on which setter ran
            // first.
            place(second, at == 30 ? 31 : 30);
            place(first, at);
            EXPECT_DOUBLE_EQ(scrubTo(417), at) << first << " before " << second;
        }
    }
    // A cut's start before its end.
    view->setPins({});
    // The edges lie at x 407 and 417, each 5 points from the pointer at 412.
    view->setCuts({{29.5, 30.5}});
    EXPECT_DOUBLE_EQ(scrubTo(412), 29.5);
}

TEST_F(PointerTest, SelectionSnapsItsStartToThePlayheadAndCompletes) {
    view->setPlayhead(20.3);  // x 315
    press(312, 70);
    EXPECT_TRUE(log.empty());  // nothing until it moves or is released
    moveTo(314, 70);          // 2 points: not moved yet
    EXPECT_FALSE(view->sel());
    moveTo(400, 70);
    expectSel(20.3, 28.8);
    moveTo(200, 70);          // leftward past the anchor
    expectSel(8.8, 20.3);
    release(200, 70);
    // onSelect comes once, at the release, with the range in ascending order; selectDone carries
    // the range's start, whichever way the drag went.
    EXPECT_EQ(log, Log({"selectDrag 28.8", "selectDrag 8.8", "select 8.8 20.3", "selectDone 8.8"}));
    expectSel(8.8, 20.3);
}

TEST_F(PointerTest, ClickInTheEditAreaSeeksToTheUnsnappedPress) {
    view->setPlayhead(20.3);
    view->setSel(TimeRange(50, 60));
    press(312, 70);
    moveTo(315, 70);
    release(315, 70);
    // 3 points of travel still make a click. It clears the old selection and seeks to the press at
    // 20, neither to the release at 20.3 nor to the playhead there, and it reports no move.
    EXPECT_EQ(log, Log({"select none", "begin", "end 20"}));
    EXPECT_FALSE(view->sel());
    EXPECT_DOUBLE_EQ(view->playhead(), 20);
}

TEST_F(PointerTest, ShortSelectionsAreClicks) {
    view->setViewB(10);  // 100 points a second from x 112
    struct Case { int to; bool completes; };
    // Both drags travel far enough to count as moved, so the length alone decides: 0.2 s is still
    // a click that seeks to the press at 1 s, and anything kept must be longer.
    for (const Case c : {Case{232, false}, Case{233, true}}) {  // 0.2 s and 0.21 s
        log.clear();
        view->setSel(std::nullopt);
        press(212, 70);
        moveTo(c.to, 70);
        release(c.to, 70);
        EXPECT_EQ(log.back(), c.completes ? "selectDone 1" : "end 1") << c.to;
    }
}

TEST_F(PointerTest, DoubleClickInsideARemovedPieceRestoresIt) {
    view->setCuts({{30, 50}, {40, 60}});
    doubleClick(562, 56);  // t 45, in both
    // Where removed pieces overlap, the first in the list is restored. Only the last line is
    // checked because the double click's first click logs its own seek before it.
    EXPECT_EQ(log.back(), "restore 0");
    EXPECT_FALSE(view->dragging());

    log.clear();
    doubleClick(562, 55);  // above the edit lane: two clicks
    EXPECT_EQ(log, Log({"select none", "begin", "end 45", "select none", "begin", "end 45"}));

    log.clear();
    doubleClick(212, 70);  // outside every removed piece
    EXPECT_EQ(log, Log({"select none", "begin", "end 10", "select none", "begin", "end 10"}));
}

TEST_F(PointerTest, RulerPressesHitTriggerThenPins) {
    view->setTrig(40);                                                    // x 512
    // The pins lie at x 517, 522, 812 and 817, close enough for their hit areas to overlap each
    // other or the trigger's.
    view->setPins({{40.5, Camera::leftRepeater}, {41, Camera::back}, {70, Camera::front}, {70.5, Camera::back}});
    struct Case { int x, y; const char* first; };
    // The trigger is hit from y 11 and up to 8 points sideways, and it wins at x 517 although a
    // pin is exactly there. Among pins the list order decides, not the distance: x 815 is nearer
    // to pin 3 at 817 but gives pin 2 at 812. At y 60 the press belongs to the edit area.
    for (const Case c : {Case{512, 10, "begin"}, Case{512, 11, "trig"}, Case{503, 20, "begin"}, Case{504, 20, "trig"},
                         Case{517, 20, "trig"}, Case{526, 20, "pin 1"}, Case{526, 12, "begin"}, Case{815, 20, "pin 2"},
                         Case{512, 60, "select none"}}) {
        log.clear();
        click(c.x, c.y);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), c.first) << c.x << ", " << c.y;
        EXPECT_FALSE(view->dragging());
    }
    view->setTrig(150);  // after the end: at the end
    log.clear();
    click(1110, 20);
    EXPECT_EQ(log, Log({"trig"}));
}

TEST_F(PointerTest, HoverShowsTipsOverTriggerAndPinsAndSkimsElsewhere) {
    view->setTrig(40);
    view->trigLabel = "Saved event";
    view->setPins({{42, Camera::leftRepeater}});  // x 532
    moveTo(512, 30);
    EXPECT_EQ(tipText(), "Saved event · 0:40.0");
    moveTo(530, 30);
    EXPECT_EQ(tipText(), "Movement seen by L Repeater · 0:42.0");
    // Over the trigger or a pin the tip replaces the hover callback, so neither move above is
    // reported.
    EXPECT_TRUE(log.empty());
    moveTo(612, 30, Qt::ShiftModifier);
    EXPECT_EQ(Tip::current(), nullptr);
    moveTo(532, 70);  // below the ruler the pin is not hit
    EXPECT_EQ(log, Log({"hover 50 shift", "hover 42"}));
}

TEST_F(PointerTest, HoverOutsideTheZoneOrLeavingTheViewEndsIt) {
    struct Case { bool motion; int x, y; const char* what; };
    // The zone reaches 4 points past the lane on both sides, with times held to 0 and 100, and
    // down to y 130, or 164 with motion lanes. Leave is reported for each move outside, not only
    // the first: the fourth and fifth cases both give it.
    for (const Case c : {Case{false, 108, 130, "hover 0"}, Case{false, 107, 60, "leave"}, Case{false, 1116, 60, "hover 100"},
                         Case{false, 1117, 60, "leave"}, Case{false, 500, 131, "leave"}, Case{true, 500, 164, "hover 38.8"},
                         Case{true, 500, 165, "leave"}}) {
        view->setHasMotion(c.motion);
        // No layout manages the view, so a changed size hint takes effect only when it is applied
        // by hand.
        view->resize(1124, view->sizeHint().height());
        log.clear();
        moveTo(c.x, c.y);
        EXPECT_EQ(log, Log({c.what})) << c.x << ", " << c.y;
    }
    view->setHasMotion(false);
    view->resize(1124, 134);
    view->setTrig(40);
    moveTo(512, 30);
    ASSERT_NE(Tip::current(), nullptr);
    log.clear();
    QTest::mouseMove(window.get(), {600, 220});  // out of the view, still in the window
    EXPECT_EQ(Tip::current(), nullptr);
    EXPECT_EQ(log, Log({"leave"}));
}

TEST_F(PointerTest, RightPressOpensTheContextAnywhere) {
    // The trigger is put under the first press, at x 612, to show that a right press there opens
    // the context and does not count as a trigger hit.
    view->setTrig(50);
    click(612, 30, Qt::RightButton);
    click(312, 70, Qt::RightButton);
    EXPECT_EQ(log, Log({"context 50", "context 20"}));
    EXPECT_FALSE(view->dragging());
}

TEST_F(PointerTest, CallbacksAreOptional) {
    // A second view over the fixture's one, without record(), so each gesture below runs with its
    // callbacks unset. Being local, it is destroyed before the box, its parent, which therefore
    // does not delete it again.
    auto bare = std::make_unique<TimelineView>(box);
    bare->setGeometry(view->geometry());
    bare->setTotal(100);
    bare->setCuts({{30, 50}});
    // A child added to a window that is already shown stays hidden until it is shown itself.
    bare->show();
    QTest::mouseClick(bare.get(), Qt::LeftButton, {}, {312, 30});
    // 30 s is the start of the removed piece, so this also takes the restore path with no
    // onRestoreCut set.
    QTest::mouseDClick(bare.get(), Qt::LeftButton, {}, {412, 70});
    QTest::mousePress(bare.get(), Qt::LeftButton, {}, {212, 70});
    QTest::mouseEvent(QTest::MouseMove, bare.get(), Qt::NoButton, {}, {400, 70});
    QTest::mouseRelease(bare.get(), Qt::LeftButton, {}, {400, 70});
    ASSERT_TRUE(bare->sel());
    EXPECT_NEAR(bare->sel()->second, 28.8, 1e-9);
    EXPECT_DOUBLE_EQ(bare->playhead(), 30);  // the double click's first click
}
