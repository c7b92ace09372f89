/*
 * Reads two settings from the given Defaults and turns whatever is stored there into a usable
 * answer: a yes or no for a kind of recording, and a finite threshold.
 */
#include "core/MotionSettings.h"

#include <cmath>

bool MotionSettings::scans(const QString& kind, const Defaults& defaults) {
    const QString value = defaults.string(QStringLiteral("motion"), QStringLiteral("off"));
    if (value == QLatin1String("all")) return true;
    if (value == QLatin1String("rec")) return kind != QLatin1String("Saved") && kind != QLatin1String("Sentry");
    return false;
}

double MotionSettings::sensitivity(const Defaults& defaults) {
    constexpr double fallback = 7;
    const QJsonValue value = defaults.value(QStringLiteral("sens"));
    bool ok = value.isDouble();
    double n = value.toDouble();
    // Text counts too: "5" and 5 both give 5, while "high" clears `ok` and gives 7.
    if (value.isString()) n = value.toString().toDouble(&ok);
    return ok && std::isfinite(n) ? n : fallback;
}
