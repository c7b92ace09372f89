#pragma once
#include "core/Camera.h"

#include <utility>
#include <vector>

// A stretch of a recording's timeline, (start, end) in seconds.
using TimeRange = std::pair<double, double>;

// One state of a recording's edit: which camera shows from which moment, and what is removed.
// A plain value; the undo history keeps copies of it.
struct EditState {
    // From `t` (seconds on the recording's timeline) the edit shows `cam`.
    struct Switch {
        double t = 0;
        Camera cam = Camera::front;
        bool operator==(const Switch&) const = default;
    };

    // Never empty, ascending in `t`, normally starting at 0.
    std::vector<Switch> sw{Switch{}};
    // Removed ranges, start < end, in the order they were made (not necessarily sorted).
    std::vector<TimeRange> cuts;

    bool operator==(const EditState&) const = default;

    // One switch to the front camera (at any time) and no cuts: nothing to keep.
    bool isDefault() const;

    // The camera of the last switch in the list at or before t (allowing 1 microsecond), or the first
    // switch's camera when t lies before every switch; front for an empty list.
    static Camera camAt(const std::vector<Switch>& switches, double t);
};
