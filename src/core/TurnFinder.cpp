#include "core/TurnFinder.h"

#include "core/Core.h"
#include "core/EventLoader.h"
#include "core/Telemetry.h"
#include "platform/CheckedFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace {
constexpr double kRunGap = 0.3;       // seconds; a longer break ends a signal run
constexpr double kTurnTail = 0.03;    // added to a turn's last point
constexpr double kEarly = 0.1;        // a point this far before its slot's start still counts
constexpr qint64 kCacheLimit = 32 * 1024 * 1024;

// One clip's driving data reduced to what the track needs: per sample [frame, side, fsd,
// heading, speed].
struct Clip {
    std::int64_t frames = 0;
    std::vector<std::array<double, 5>> rows;
};

QJsonValue number(double value) {
    // JSON has no NaN: a missing number is written as null and read back as NaN.
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue();
}

QByteArray encode(const Clip& clip) {
    QJsonArray rows;
    for (const auto& r : clip.rows)
        rows.append(QJsonArray{qint64(r[0]), qint64(r[1]), qint64(r[2]), number(r[3]), number(r[4])});
    return QJsonDocument(QJsonObject{{QStringLiteral("frames"), qint64(clip.frames)}, {QStringLiteral("rows"), rows}})
        .toJson(QJsonDocument::Compact);
}

// The cache as written by encode(); nullopt when any part of it is not, so the clip is read
// again rather than a damaged file trusted.
std::optional<Clip> decode(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject json = doc.object();
    const QJsonValue frames = json.value(QStringLiteral("frames"));
    const QJsonValue rows = json.value(QStringLiteral("rows"));
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    if (!frames.isDouble() || frames.toInteger(none) == none || !rows.isArray()) return std::nullopt;
    Clip clip;
    clip.frames = frames.toInteger();
    for (const QJsonValue& value : rows.toArray()) {
        const QJsonArray row = value.toArray();
        if (row.size() < 5) return std::nullopt;
        std::array<double, 5> r{};
        for (int i = 0; i < 5; ++i) {
            const bool measured = i >= 3;  // heading and speed may be missing (null)
            if (row[i].isDouble()) r[size_t(i)] = row[i].toDouble();
            else if (measured && row[i].isNull()) r[size_t(i)] = std::nan("");
            else return std::nullopt;
        }
        // A side and an FSD flag are what encode() writes; any other number is no cache of ours.
        const bool side = r[1] == -1 || r[1] == 0 || r[1] == 1, fsd = r[2] == 0 || r[2] == 1;
        if (!std::isfinite(r[0]) || !side || !fsd) return std::nullopt;
        clip.rows.push_back(r);
    }
    return clip;
}

std::optional<Clip> readClip(const QString& url) {
    const QString cache = TurnFinder::cachePath(url);
    if (const auto bytes = CheckedFile::readBytes(cache, kCacheLimit))
        if (auto clip = decode(*bytes)) return clip;
    const std::optional<Telemetry::Result> reading = Telemetry::read(url);
    if (!reading) return std::nullopt;
    Clip clip;
    clip.frames = reading->frames;
    for (const Telemetry::Sample& s : reading->samples) {
        const double side = s.left == s.right ? 0 : (s.left ? -1 : 1);
        clip.rows.push_back({double(s.frame), side, s.ap == 1 ? 1.0 : 0.0, s.heading, double(s.speed)});
    }
    // Whole or not at all: a half-written file never reads as a track.
    CheckedFile::write(cache, encode(clip));
    return clip;
}

std::vector<TurnFinder::P> pointsOf(const Slot& slot) {
    const auto url = slot.urls.find(Camera::front);
    const auto duration = slot.rawDuration.find(Camera::front);
    if (url == slot.urls.end() || duration == slot.rawDuration.end()) return {};
    const std::optional<Clip> clip = readClip(url->second);
    if (!clip || clip->frames <= 0 || clip->rows.empty()) return {};
    const double step = duration->second.seconds() / double(clip->frames);
    const double start = slot.startSec(), end = start + slot.lengthSec();
    const double skip = EventLoader::skip().seconds();
    std::vector<TurnFinder::P> points;
    for (const auto& r : clip->rows) {
        const double t = start + r[0] * step - skip;
        if (t < start - kEarly || t > end) continue;
        points.push_back({t, std::int64_t(r[1]), r[2] == 1, r[3], r[4]});
    }
    return points;
}
}  // namespace

QString TurnFinder::cachePath(const QString& clip) {
    return Core::shared().clipCache(QStringLiteral("turns-test2"), clip);
}

std::vector<int> TurnFinder::order(int n, int from) {
    if (n <= 0) return {};
    const int a = std::clamp(from, 0, n - 1);
    std::vector<int> visits;
    for (int i = a; i < n; ++i) visits.push_back(i);
    for (int i = a - 1; i >= 0; --i) visits.push_back(i);
    return visits;
}

std::vector<Turn> TurnFinder::turns(const std::vector<P>& p) {
    std::vector<Turn> found;
    const size_t m = p.size();
    size_t j = 0;
    while (j < m) {
        if (p[j].side == 0) {
            ++j;
            continue;
        }
        size_t d = j;
        while (d + 1 < m && p[d + 1].side == p[j].side && p[d + 1].t - p[d].t < kRunGap) ++d;
        std::optional<size_t> open;
        for (size_t k = j; k <= d; ++k) {
            if (p[k].fsd && !open) {
                open = k;
                if (k < d) continue;
            }
            // The first point without FSD ends a stretch, and so does the run's last point.
            if (open && (!p[k].fsd || k == d)) {
                found.push_back({p[*open].t, p[k].t + kTurnTail, p[j].side});
                open.reset();
            }
        }
        j = d + 1;
    }
    return found;
}

std::vector<Turn> TurnFinder::find(const std::vector<Slot>& slots, int from, const std::optional<std::set<int>>& only,
                                   const std::function<bool()>& stop, const Found& found) {
    std::map<int, std::vector<P>> perSlot;
    std::vector<Turn> result;
    for (const int i : order(int(slots.size()), from)) {
        if (only && !only->count(i)) continue;
        if (stop && stop()) return {};
        perSlot[i] = pointsOf(slots[size_t(i)]);
        std::vector<P> all;
        for (const auto& [index, points] : perSlot) all.insert(all.end(), points.begin(), points.end());
        result = turns(all);
        if (found) found(result, all);
    }
    return result;
}
