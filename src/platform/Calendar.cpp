#include "platform/Calendar.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace {
// The local zone's offset from UTC at an instant, in seconds; nullopt when out of range.
std::optional<long> offsetAt(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return std::nullopt;
    return local.tm_gmtoff;
}
}  // namespace

std::optional<double> Calendar::localMs(int year, int month, int day, int hour, int minute,
                                        int second) {
    // mktime would do, but glibc's checks the zone file on disk at every call while TZ is
    // unset; localtime_r uses the loaded rules. The wall time read as UTC, less an offset in
    // force around it, gives the instant: the offsets two days either side cover any change.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    errno = 0;
    const std::time_t wall = timegm(&fields);
    if (wall == std::time_t(-1) && errno != 0) return std::nullopt;
    const auto before = offsetAt(wall - 2 * 86400);
    const auto after = offsetAt(wall + 2 * 86400);
    if (!before || !after) return std::nullopt;
    const std::time_t early = wall - *before;  // the wall time under the earlier offset
    const std::time_t late = wall - *after;
    const bool earlyHolds = offsetAt(early) == before;
    const bool lateHolds = offsetAt(late) == after;
    std::time_t instant;
    if (earlyHolds && lateHolds) instant = std::min(early, late);  // repeated: the first
    else if (earlyHolds) instant = early;
    else if (lateHolds) instant = late;
    else instant = early;  // in a gap: read with the offset before it, so it moves forward
    return double(instant) * 1000.0;
}

void Calendar::reloadZone() { tzset(); }
