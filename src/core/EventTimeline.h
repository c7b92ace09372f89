#pragma once
#include "core/Camera.h"
#include "media/MediaTime.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

// One clip of a recording placed on its timeline.
struct Slot {
    QDateTime wallStart;                     // when the clip began
    std::map<Camera, QString> urls;          // the cameras that have a file for this clip
    bool isRecent = false;
    std::map<Camera, MediaTime> rawDuration; // each measured camera file's duration
    MediaTime timelineStart = MediaTime::zero();
    MediaTime length = MediaTime::zero();    // shortest camera duration less the start skip

    double startSec() const { return timelineStart.seconds(); }
    double lengthSec() const { return length.seconds(); }
};

// The slots of one recording laid end to end, in play order.
struct EventTimeline {
    std::vector<Slot> slots;
    MediaTime total = MediaTime::zero();

    double totalSec() const { return total.seconds(); }
    // The first slot's start; now when there is no slot.
    QDateTime wallStart() const;
    // The last slot that starts at or before `t`: 0 before the second slot, for negative and
    // NaN times, and with fewer than two slots; the last slot at or past the end.
    int slotIndex(double t) const;
};
