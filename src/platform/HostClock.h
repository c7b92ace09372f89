#pragma once
#include <cstdint>

// The one monotonic clock every camera is timed against (CLOCK_MONOTONIC).
class HostClock {
public:
    static double now();          // seconds
    static int64_t nowNanos();    // nanoseconds
};
