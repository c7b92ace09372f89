#pragma once
#include "core/EventRecord.h"
#include "core/EventTimeline.h"

#include <QString>
#include <optional>

// Where a shown recording starts playing and what the window says about its trigger. Pure.
class StartPoint {
public:
    static constexpr double lead = 8;      // seconds played before the trigger
    static constexpr double tailRoom = 20; // never start later than this before the end

    // The instant `ms` (ms since 1970) on the timeline: in the first slot whose start is at or
    // before it and that lasts (its length plus 1 s) beyond it; nullopt in no slot.
    static std::optional<double> onTimeline(const EventTimeline& timeline, double ms);
    // The slot that began exactly at `ms` (a clip record's start); nullopt when that clip was
    // dropped from the timeline.
    static std::optional<int> slotStartingAt(const EventTimeline& timeline, double ms);

    struct Start {
        double target = 0;
        bool leadKept = true;  // the start lies the full lead (or down to 0) before the trigger
    };
    // Trigger less the lead, not below 0, but never later than `tailRoom` before `total`.
    static Start fromTrigger(double trigT, double total);
    // The sentence the status line gives after the trigger label.
    static QString sentence(const Start& start);

    // The timeline's info line: "<kind>: <reason>", the street (and city), the trigger time,
    // joined with " · ". Empty when the record has no trigger. `reason` is the list's reason label.
    static QString infoText(const EventRecord& event, const QString& reason, std::optional<double> trigT);
    // The info line without its last part; a line of one part stays whole.
    static QString triggerLabel(const QString& info);
};
