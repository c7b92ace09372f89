/*
 * Finds the slot playing at a given time by binary search over the slots' ascending starts.
 */
#include "core/EventTimeline.h"

QDateTime EventTimeline::wallStart() const {
    return slots.empty() ? QDateTime::currentDateTime() : slots.front().wallStart;
}

int EventTimeline::slotIndex(double t) const {
    if (slots.size() < 2) return 0;
    int lo = 0, hi = int(slots.size()) - 1;
    while (lo < hi) {
        // Rounded up so `lo = mid` always advances: lo 0 and hi 1 give 1.
        const int mid = (lo + hi + 1) / 2;
        if (t >= slots[size_t(mid)].startSec()) lo = mid;
        else hi = mid - 1;
    }
    return lo;
}
