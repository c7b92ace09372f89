#include "kit/TimeText.h"

#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace {
// Seconds that convert to a whole number safely: a stored edit's times are read unchecked, and
// a value out of range would make the conversion undefined.
double bounded(double seconds) { return std::isfinite(seconds) ? std::clamp(seconds, -1e15, 1e15) : 0; }
}  // namespace

QString TimeText::clock(double seconds) {
    seconds = bounded(seconds);
    const double magnitude = std::abs(seconds);
    long long minutes = (long long)magnitude / 60;
    QString rest = Text::fixed(std::fmod(magnitude, 60), 1);
    // Seconds that write as 60.0 (59.96 s) are the next whole minute.
    if (rest == u"60.0") {
        ++minutes;
        rest = QStringLiteral("0.0");
    }
    if (rest.size() < 4) rest.prepend(u'0');
    const QString sign = seconds < 0 && (minutes > 0 || rest != u"00.0") ? QStringLiteral("-") : QString();
    return sign + QString::number(minutes) + u':' + rest;
}

QString TimeText::whole(double seconds) {
    const long long n = (long long)bounded(seconds);
    return QString::asprintf("%lld:%02lld", n / 60, n % 60);
}

QString TimeText::seconds(double seconds) { return Text::fixed(seconds, 1) + u's'; }
