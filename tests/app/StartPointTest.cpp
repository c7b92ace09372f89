// Where a shown recording starts and what the window says about its trigger.
#include "app/StartPoint.h"

#include <gtest/gtest.h>

namespace {
// Lengths and gap are in seconds. Slots start one gap apart on the wall clock but lie end to end
// on the timeline, so the two drift: with lengths 59.95, 59.95 and 30 and a gap of 60, the third
// slot starts at 120 s by the clock and at 119.9 s on the timeline.
EventTimeline timelineOf(const std::vector<double>& lengths, const QDateTime& first, double gap) {
    EventTimeline tl;
    double at = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        Slot slot;
        slot.wallStart = first.addMSecs(qint64(i * gap * 1000));
        slot.timelineStart = MediaTime::fromSeconds(at, 600000);
        slot.length = MediaTime::fromSeconds(lengths[i], 600000);
        at += lengths[i];
        tl.slots.push_back(slot);
    }
    tl.total = MediaTime::fromSeconds(at, 600000);
    return tl;
}
}  // namespace

TEST(StartPoint, StartsEightSecondsBeforeTheTriggerButNeverLaterThanTwentyBeforeTheEnd) {
    struct Case {
        double trig, total, target;
        bool leadKept;
    };
    // A trigger at 115 of 120 wants 107, but the latest start is 100, so the lead is lost. At 5
    // the wanted start is clamped to 0 and still counts as kept. In 15 s the latest start is
    // itself clamped to 0, short of the 2 wanted, so that lead is lost.
    for (const Case& c : {Case{30, 120, 22, true}, Case{115, 120, 100, false}, Case{5, 120, 0, true},
                          Case{10, 15, 0, false}, Case{6, 10, 0, true}}) {
        const StartPoint::Start s = StartPoint::fromTrigger(c.trig, c.total);
        EXPECT_DOUBLE_EQ(s.target, c.target) << c.trig << " of " << c.total;
        EXPECT_EQ(s.leadKept, c.leadKept) << c.trig << " of " << c.total;
    }
    EXPECT_EQ(StartPoint::sentence({22, true}), ". Starting 8 seconds before it.");
    EXPECT_EQ(StartPoint::sentence({100, false}), ". The footage ends right after it, so this starts near the end.");
}

TEST(StartPoint, FindsInstantsOnTheTimelineAndClipsByTheirStart) {
    const QDateTime first(QDate(2024, 5, 1), QTime(12, 0));
    const EventTimeline tl = timelineOf({59.95, 59.95, 30}, first, 60);
    const double ms = double(first.toMSecsSinceEpoch());
    // The clock is 15.3 s into the second slot, which gives 75.25 and not 75.3. For 60.5 below,
    // the second slot would answer 60.45.
    EXPECT_NEAR(*StartPoint::onTimeline(tl, ms + 75300), 59.95 + 15.3, 1e-9);
    // The second after a clip's end still belongs to it; the earlier slot wins an overlap.
    EXPECT_NEAR(*StartPoint::onTimeline(tl, ms + 60500), 60.5, 1e-9);
    EXPECT_FALSE(StartPoint::onTimeline(tl, ms - 1));
    EXPECT_FALSE(StartPoint::onTimeline(tl, ms + 120000 + 31000));  // beyond the last slot
    // Only a slot's own start matches: 60 s is that of slot 1, while 30 s lies inside slot 0.
    EXPECT_EQ(StartPoint::slotStartingAt(tl, ms + 60000), 1);
    EXPECT_FALSE(StartPoint::slotStartingAt(tl, ms + 30000));
}

TEST(StartPoint, InfoLineAndTriggerLabel) {
    EventRecord e;
    e.kind = "Sentry";
    e.trigger = EventRecord::Trigger{1.0, "sentry", "Palo Alto", "University Ave"};
    EXPECT_EQ(StartPoint::infoText(e, "Object nearby", 75.3), "Sentry: Object nearby · University Ave, Palo Alto · 1:15.3");
    EXPECT_EQ(StartPoint::triggerLabel("Sentry: Object nearby · University Ave, Palo Alto · 1:15.3"),
              "Sentry: Object nearby · University Ave, Palo Alto");
    // There is no time at the end to take off, so the text stays whole.
    EXPECT_EQ(StartPoint::triggerLabel("Saved: Honk"), "Saved: Honk");
    // A city without a street shows no place; a trigger off the timeline no time; no kind reads Saved.
    e.kind.clear();
    e.trigger->street.clear();
    EXPECT_EQ(StartPoint::infoText(e, "Honk", std::nullopt), "Saved: Honk");
    e.trigger.reset();
    EXPECT_EQ(StartPoint::infoText(e, "Honk", 3), "");
}
