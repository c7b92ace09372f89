#include "core/Telemetry.h"

#include "platform/Defaults.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>
#include <limits>

// What every driving-data readout shares: the two settings, the compass point, the trend
// bar and the rounding, and the dump of the command-line mode.

namespace {
// The nearest float; a double beyond the float range becomes an infinity rather than
// undefined behaviour.
float narrow(double v) {
    constexpr double largest = std::numeric_limits<float>::max();
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (std::fabs(v) > largest) return v > 0 ? infinity : -infinity;
    return float(v);
}
}  // namespace

bool Telemetry::showHeading() {
    return Defaults::standard().string(QStringLiteral("heading")) == QStringLiteral("on");
}

bool Telemetry::showTrend() {
    return Defaults::standard().string(QStringLiteral("trend")) != QStringLiteral("off");
}

QString Telemetry::point(double heading) {
    static const char* const points[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    if (!std::isfinite(heading)) return QStringLiteral("N");
    // Kept in doubles: a huge heading would overflow an integer.
    double n = std::fmod(std::floor((heading + 22.5) / 45.0), 8.0);
    if (n < 0) n += 8.0;
    return QString::fromLatin1(points[int(n)]);
}

float Telemetry::level(float change) {
    if (std::isnan(change)) return 0.0f;
    return std::sqrt(std::clamp((change - 0.05f) / 2.45f, 0.0f, 1.0f));
}

double Telemetry::round3(float value) {
    return std::round(double(value) * 1000.0) / 1000.0;
}

QJsonObject Telemetry::json(std::int64_t frames, const std::vector<Sample>& samples) {
    const QJsonArray cols{"frame", "speed_mps", "gear", "autopilot", "brake", "left", "right",
                          "steer", "pedal", "lat", "lon", "heading", "ax"};
    QJsonArray rows;
    for (const Sample& s : samples) {
        rows.append(QJsonArray{
            qint64(s.frame), round3(s.speed), qint64(s.gear), qint64(s.ap), s.brake ? 1 : 0,
            s.left ? 1 : 0, s.right ? 1 : 0, round3(s.steer), round3(s.pedal), s.lat, s.lon,
            round3(narrow(s.heading)), round3(narrow(s.ax))});
    }
    return QJsonObject{{"frames", qint64(frames)}, {"cols", cols}, {"rows", rows}};
}
