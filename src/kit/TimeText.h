#pragma once
#include <QString>

// The time texts of the timeline, the cut editor and its tooltips. Locale-free.
class TimeText {
public:
    // Whole minutes and the seconds within the minute with one decimal, "1:05.5": the minutes
    // split off first, then the seconds rounded as printf's "%04.1f" does (12.25 s reads
    // 0:12.2). Seconds that round to 60.0 carry into the minute: 59.96 s reads 1:00.0.
    static QString clock(double seconds);
    // Whole minutes and whole seconds, the fraction dropped: "1:15" for 75.9 s. Minutes are
    // not wrapped into hours (3725 s reads 62:05).
    static QString whole(double seconds);
    // A short length with one decimal (as printf's "%.1f") and a unit, "12.3s".
    static QString seconds(double seconds);
};
