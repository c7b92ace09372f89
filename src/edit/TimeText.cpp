#include "edit/TimeText.h"

#include <algorithm>
#include <cmath>

namespace {
// Seconds that convert to a whole number safely: a stored edit's times are read unchecked, and
// a value out of range would make the conversion undefined.
double bounded(double seconds) { return std::isfinite(seconds) ? std::clamp(seconds, -1e15, 1e15) : 0; }
}  // namespace

QString TimeText::clock(double seconds) {
    seconds = bounded(seconds);
    const long long tenths = std::llround(std::abs(seconds) * 10);
    const QString sign = seconds < 0 && tenths > 0 ? QStringLiteral("-") : QString();
    return sign + QString::asprintf("%lld:%04.1f", tenths / 600, double(tenths % 600) / 10);
}

QString TimeText::whole(double seconds) {
    const long long n = (long long)bounded(seconds);
    return QString::asprintf("%lld:%02lld", n / 60, n % 60);
}

QString TimeText::seconds(double seconds) { return QString::asprintf("%.1fs", seconds); }
