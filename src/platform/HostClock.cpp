/*
 * Reads the monotonic clock, which setting the system time does not move.
 */
#include "platform/HostClock.h"

#include <ctime>

int64_t HostClock::nowNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double HostClock::now() { return double(nowNanos()) / 1e9; }
