#include "platform/Calendar.h"

#include <cerrno>
#include <ctime>

std::optional<double> Calendar::localMs(int year, int month, int day, int hour, int minute,
                                        int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;  // let the zone's rules decide
    errno = 0;
    const std::time_t seconds = std::mktime(&t);
    // -1 is also one second before 1970; only an error sets errno.
    if (seconds == std::time_t(-1) && errno != 0) return std::nullopt;
    return double(seconds) * 1000.0;
}
