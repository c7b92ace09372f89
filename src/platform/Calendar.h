#pragma once
#include <optional>

// The user's calendar in the local time zone (the process's TZ, else the system zone).
class Calendar {
public:
    // A local date and time as milliseconds since 1970 UTC. A time inside a daylight-saving gap
    // moves forward by the gap; a time repeated by a fall-back takes its first occurrence; a
    // field out of range carries into the next (month 13 is January of the next year).
    // Nullopt when no date results. Uses the zone's rules as last loaded; makes no system call.
    static std::optional<double> localMs(int year, int month, int day, int hour, int minute,
                                         int second);
    // Loads the zone's rules again, so a change of TZ or of the system zone is seen.
    static void reloadZone();
};
