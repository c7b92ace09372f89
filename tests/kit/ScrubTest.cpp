/*
 * Drives a slider with presses and drags at chosen x positions, then compares its value, its range
 * and the log that its callbacks fill. A fresh control on a scale of 0 to 100 is made for each
 * test, so a press at x stands for the value (x - 9) / 2 unless it snaps. What a press takes hold
 * of depends on what lies near it: the knob, a range handle, or the inside of the range.
 */
#include "KitFixture.h"

#include "kit/Scrub.h"
#include "kit/Tip.h"

#include <string>
#include <vector>

namespace {
// 218 wide: the track runs from x 9 to 209, two pixels per unit of 0...100.
class ScrubTest : public KitTest {
protected:
    void SetUp() override {
        // Runs first, so that a stored "snap" setting is gone before the control is used.
        KitTest::SetUp();
        scrub = host.add(new Scrub, QRect(10, 10, 218, 24));
        scrub->setMaxValue(100);
        scrub->onBegin = [this] { log.push_back("begin"); };
        // Values are logged in tenths, cut to whole numbers: 25 becomes "move 250".
        scrub->onMove = [this](double v) { log.push_back("move " + std::to_string(int(v * 10))); };
        scrub->onEnd = [this](double v) { log.push_back("end " + std::to_string(int(v * 10))); };
        scrub->onRange = [this](double a, double b, bool done) {
            log.push_back("range " + std::to_string(int(a * 10)) + " " + std::to_string(int(b * 10)) + (done ? " done" : ""));
        };
    }
    double pressAt(int x, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(scrub, Qt::LeftButton, mods, {x, 12});
        // Read while the button is still down, so this is what the press alone has set.
        const double v = scrub->value();
        QTest::mouseRelease(scrub, Qt::LeftButton, mods, {x, 12});
        return v;
    }
    using Log = std::vector<std::string>;
    Host host;
    Scrub* scrub = nullptr;
    Log log;
};
}  // namespace

TEST_F(ScrubTest, SnapsWithinEightPixelsUnlessBypassed) {
    scrub->setFlag(50);  // at x 109
    struct Case { bool snapOn, obeys; Qt::KeyboardModifiers mods; int x; double expected; };
    // The flag is at x 109. 117 and 101 are 8 away and snap; 118 is 9 away and gives (118 - 9) / 2
    // = 54.5. With obeysSnap false the control snaps even when the setting is off, but Shift still
    // bypasses it.
    for (const Case& c : {Case{true, true, {}, 117, 50}, Case{true, true, {}, 118, 54.5}, Case{true, true, {}, 101, 50},
                          Case{true, true, Qt::ShiftModifier, 117, 54}, Case{false, true, {}, 117, 54},
                          Case{false, false, {}, 117, 50}, Case{true, false, Qt::ShiftModifier, 117, 54}}) {
        Snap::setOn(c.snapOn);
        scrub->obeysSnap = c.obeys;
        EXPECT_DOUBLE_EQ(pressAt(c.x, c.mods), c.expected) << "x " << c.x << " snap " << c.snapOn << " obeys " << c.obeys;
    }
}

TEST_F(ScrubTest, EarlierTargetWinsATie) {
    scrub->setFlag(50);     // x 109
    scrub->snapTo = {54};   // x 117
    // 4 pixels from both targets: the flag comes before the entries of snapTo.
    EXPECT_EQ(pressAt(113), 50);
    scrub->setFlag(std::nullopt);
    scrub->snapTo = {46, 54};
    // 46 is at x 101 and 54 at x 117. 109 is 8 from both, so the first listed wins; 110 is 9 from
    // 46 and 7 from 54.
    EXPECT_EQ(pressAt(109), 46);
    EXPECT_EQ(pressAt(110), 54);
}

TEST_F(ScrubTest, ScrubReportsBeginMovesAndEnd) {
    QTest::mousePress(scrub, Qt::LeftButton, {}, {59, 12});
    EXPECT_TRUE(scrub->dragging());
    QTest::mouseMove(scrub, {79, 12});
    QTest::mouseMove(scrub, {400, 12});  // clamped to the end
    QTest::mouseMove(scrub, {89, 12});
    QTest::mouseRelease(scrub, Qt::LeftButton, {}, {89, 12});
    EXPECT_FALSE(scrub->dragging());
    // The press itself reports a move, to (59 - 9) / 2 = 25. The release adds no move, only the
    // end with the last value.
    EXPECT_EQ(log, Log({"begin", "move 250", "move 350", "move 1000", "move 400", "end 400"}));
    EXPECT_EQ(scrub->value(), 40);
}

TEST_F(ScrubTest, RangeHandlesAndMove) {
    scrub->setRange(std::pair(30.0, 70.0));  // x 69 to 149; the knob at 9
    // 5 points from the end handle: an end drag that leaves the value alone.
    QTest::mousePress(scrub, Qt::LeftButton, {}, {144, 12});
    // The handle keeps its distance from the pointer: 10 pixels to the right add 5 to 70. Jumping
    // to the pointer would give 72.5.
    QTest::mouseMove(scrub, {154, 12});
    QTest::mouseRelease(scrub, Qt::LeftButton, {}, {154, 12});
    EXPECT_EQ(log, Log({"range 300 750", "range 300 750 done"}));
    EXPECT_EQ(scrub->value(), 0);

    // The start handle dragged past the end stops 0.3 before it.
    log.clear();
    QTest::mousePress(scrub, Qt::LeftButton, {}, {69, 12});
    QTest::mouseMove(scrub, {215, 12});
    QTest::mouseRelease(scrub, Qt::LeftButton, {}, {215, 12});
    EXPECT_NEAR(scrub->range()->first, 74.7, 1e-9);
    EXPECT_EQ(scrub->range()->second, 75);

    // The whole range moves without changing its length and stops at the ends.
    scrub->setRange(std::pair(30.0, 70.0));
    // Between the handles and far from both, with the knob away at x 9, so the press takes the
    // whole range.
    QTest::mousePress(scrub, Qt::LeftButton, {}, {100, 12});
    QTest::mouseMove(scrub, {0, 12});
    EXPECT_EQ(*scrub->range(), std::pair(0.0, 40.0));
    QTest::mouseMove(scrub, {217, 12});
    EXPECT_EQ(*scrub->range(), std::pair(60.0, 100.0));
    QTest::mouseRelease(scrub, Qt::LeftButton, {}, {217, 12});
    EXPECT_EQ(std::count(log.begin(), log.end(), "range 600 1000 done"), 1);
}

TEST_F(ScrubTest, PressInsideRangeNearTheKnobScrubs) {
    scrub->setRange(std::pair(30.0, 70.0));
    scrub->setValue(50);  // knob at 109
    // 4 pixels from the knob: the knob wins over moving the range, which must stay as it was.
    QTest::mousePress(scrub, Qt::LeftButton, {}, {105, 12});
    EXPECT_TRUE(scrub->dragging());
    QTest::mouseRelease(scrub, Qt::LeftButton, {}, {105, 12});
    EXPECT_EQ(log.front(), "begin");
    EXPECT_EQ(*scrub->range(), std::pair(30.0, 70.0));
}

TEST_F(ScrubTest, FlagTooltipNeedsText) {
    scrub->setFlag(50);
    hoverOver(scrub, {113, 12});
    EXPECT_EQ(Tip::current(), nullptr);
    scrub->flagText = "Sentry event";
    // 5 pixels from the flag, and near enough for the tip now that there is text.
    QTest::mouseMove(scrub, {114, 12});
    ASSERT_NE(Tip::current(), nullptr);
    QTest::mouseMove(scrub, {116, 12});  // 7 away
    EXPECT_EQ(Tip::current(), nullptr);
}

TEST_F(ScrubTest, DrawsNarrowBandsThreeWideAndHandlesNoLength) {
    scrub->setBands({{80, 80.5}});  // x 169, 1 wide
    const QImage image = shot(scrub);
    // From x 169 three pixels reach 171, and at 173 the plain track shows again.
    EXPECT_TRUE(pixelIs(image, 171, 12, Theme::rgb(0xD9A93A)));
    EXPECT_TRUE(pixelIs(image, 173, 12, Theme::line));

    // Without a positive maximum there is no scale to divide by: positions fall back to the
    // track's start and a press gives 0.
    for (double max : {0.0, -5.0}) {
        scrub->setMaxValue(max);
        EXPECT_EQ(scrub->position(5), 9);
        EXPECT_EQ(pressAt(150), 0) << max;
    }
}
