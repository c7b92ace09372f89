#pragma once
#include <optional>

// The user's calendar in the local time zone (the process's TZ).
class Calendar {
public:
    // A local date and time as milliseconds since 1970 UTC. A time inside a daylight-saving gap
    // moves forward by the gap; a time repeated by a fall-back takes its first occurrence; a
    // field out of range carries into the next (month 13 is January of the next year).
    // Nullopt when no date results.
    static std::optional<double> localMs(int year, int month, int day, int hour, int minute,
                                         int second);
};
