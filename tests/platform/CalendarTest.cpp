#include "platform/Calendar.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {
double utcMs(const char* iso) { return double(QDateTime::fromString(iso, Qt::ISODate).toMSecsSinceEpoch()); }
}  // namespace

TEST(Calendar, LocalTimesAroundDaylightSavingChanges) {
    const ScopedTimeZone zone("America/New_York");
    struct Case { int month, day, hour, minute; const char* utc; };
    for (const Case& c : {Case{3, 10, 1, 59, "2024-03-10T06:59:00Z"},   // last minute of EST
                          Case{3, 10, 2, 30, "2024-03-10T07:30:00Z"},   // in the gap: moved forward
                          Case{3, 10, 3, 0, "2024-03-10T07:00:00Z"},    // first minute of EDT
                          Case{11, 3, 1, 30, "2024-11-03T05:30:00Z"},   // repeated hour: first one
                          Case{7, 1, 12, 0, "2024-07-01T16:00:00Z"},
                          Case{13, 1, 0, 0, "2025-01-01T05:00:00Z"}}) { // month 13 carries over
        EXPECT_EQ(Calendar::localMs(2024, c.month, c.day, c.hour, c.minute, 0), utcMs(c.utc)) << c.utc;
    }
}
