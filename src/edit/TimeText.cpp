#include "edit/TimeText.h"

#include <cmath>

QString TimeText::clock(double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    const long long tenths = std::llround(std::abs(seconds) * 10);
    const QString sign = seconds < 0 && tenths > 0 ? QStringLiteral("-") : QString();
    return sign + QString::asprintf("%lld:%04.1f", tenths / 600, double(tenths % 600) / 10);
}

QString TimeText::whole(double seconds) {
    const long long n = std::isfinite(seconds) ? (long long)seconds : 0;
    return QString::asprintf("%lld:%02lld", n / 60, n % 60);
}

QString TimeText::seconds(double seconds) { return QString::asprintf("%.1fs", seconds); }
