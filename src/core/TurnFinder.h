#pragma once
#include "core/EventTimeline.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

// One turn-signal manoeuvre made while FSD drove, in seconds on the recording's timeline.
struct Turn {
    double from = 0;
    double to = 0;
    std::int64_t dir = 0;  // -1 left, +1 right

    bool operator==(const Turn&) const = default;
};

// A recording's front-camera driving data as a track of points on its timeline, and the
// turn-signal manoeuvres made under FSD, found clip by clip. Each clip's reduced driving data
// is cached in support/turns-test2/<file name>-<size>.json, so a recording opens quickly the
// second time. Stateless; every call runs on its caller's thread.
class TurnFinder {
public:
    // One point of the track.
    struct P {
        double t = 0;            // seconds on the recording's timeline
        std::int64_t side = 0;   // -1 left signal, +1 right, 0 none (also both at once)
        bool fsd = false;        // driver assist state 1
        double heading = 0;      // degrees, 0 north, 90 east
        double v = 0;            // metres per second

        bool operator==(const P&) const = default;
    };
    // Turns and points found so far.
    using Found = std::function<void(const std::vector<Turn>&, const std::vector<P>&)>;

    // Reads the slots' front files in the order `order` gives, skipping slots not in `only`,
    // and after each slot read calls `found` with the turns of all points so far (points in
    // slot order). `stop` is asked before each slot: true abandons the search with an empty
    // result. Blocks while it reads files; run it off the main thread.
    static std::vector<Turn> find(const std::vector<Slot>& slots, int from,
                                  const std::optional<std::set<int>>& only = std::nullopt,
                                  const std::function<bool()>& stop = {}, const Found& found = {});

    // The visiting order of n slots starting at `from` (clamped): forward to the end, then
    // backward from just before the start.
    static std::vector<int> order(int n, int from);

    // The turns in a track: within every run of one signal side whose points lie less than
    // 0.3 s apart, each stretch of FSD points, from its first point to the first point
    // without FSD after it (or the run's last point) plus 0.03 s.
    static std::vector<Turn> turns(const std::vector<P>& points);

    // Where a clip's reduced driving data is cached: the file name and its size in bytes (0
    // when it cannot be read).
    static QString cachePath(const QString& clip);
};
