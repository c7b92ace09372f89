#pragma once
#include <QLocale>
#include <QString>
#include <QTime>

// The time of day as a locale writes it: hours, minutes and seconds, with the day period where
// the locale uses a 12-hour clock, and nothing else (no zone, no brackets around a missing zone).
class TimeOfDay {
public:
    // The locale's hour-minute-second pattern in QLocale's format letters ("h:mm:ss Ap",
    // "HH:mm:ss", "HH 'h' mm 'min' ss 's'"). It is the long time form without its zone, unless
    // that form writes hours and minutes apart differently from the short form (wordy forms such
    // as "H時mm分ss秒"); then it is the short form with seconds written as its minutes are. Day
    // periods Qt has no letter for (CLDR's "B") read as AM/PM, in the locale's own case.
    static QString pattern(const QLocale& locale);
    // `time` written in `pattern(locale)`.
    static QString text(const QTime& time, const QLocale& locale = QLocale());
};
