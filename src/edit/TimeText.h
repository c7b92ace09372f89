#pragma once
#include <QString>

// The time texts of the timeline, the cut editor and its tooltips. Locale-free.
class TimeText {
public:
    // Whole minutes and seconds with one decimal, "1:05.5". Rounded to tenths before the
    // minutes are split off, so 59.96 s reads 1:00.0 (never 0:60.0).
    static QString clock(double seconds);
    // Whole minutes and whole seconds, the fraction dropped: "1:15" for 75.9 s. Minutes are
    // not wrapped into hours (3725 s reads 62:05).
    static QString whole(double seconds);
    // A short length with one decimal and a unit, "12.3s".
    static QString seconds(double seconds);
};
