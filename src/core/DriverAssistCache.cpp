/*
 * Reduces a clip's telemetry to the pictures where the driver-assist state changes, stores that as
 * a small JSON file, and turns it back into time spans. Rows hold picture numbers rather than
 * seconds, so the clip's length is needed only when spans are asked for.
 */
#include "core/DriverAssistCache.h"

#include "core/Core.h"
#include "platform/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kMergeGap = 0.6;  // seconds; shorter breaks in driver assist are bridged

// A JSON number with a whole value in the 64-bit range.
std::optional<std::int64_t> integer(const QJsonValue& value) {
    // The smallest 64-bit number marks a value that is not an integer, so a file holding exactly
    // that number is refused too.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const qint64 n = value.toInteger(none);
    if (n == none) return std::nullopt;
    return n;
}
}  // namespace

std::optional<QString> DriverAssistCache::pathFor(const QString& clip) {
    const auto key = Core::cacheKeyOf(clip);
    if (!key) return std::nullopt;
    return Core::shared().motionDir() + u'/' + *key + QStringLiteral("-t.json");
}

std::optional<DriverAssistCache> DriverAssistCache::load(const QString& path) {
    const auto json = Core::readJSON(path);
    if (!json) return std::nullopt;
    DriverAssistCache cache;
    cache.frames = integer(json->value(QStringLiteral("frames"))).value_or(0);
    for (const QJsonValue& row : json->value(QStringLiteral("ap")).toArray()) {
        const QJsonArray pair = row.toArray();
        const auto frame = pair.size() == 2 ? integer(pair[0]) : std::nullopt;
        const auto ap = pair.size() == 2 ? integer(pair[1]) : std::nullopt;
        if (frame && ap) cache.rows.push_back({*frame, *ap});
    }
    return cache;
}

DriverAssistCache DriverAssistCache::of(const Telemetry::Result& reading) {
    DriverAssistCache cache;
    cache.frames = reading.frames;
    for (const Telemetry::Sample& s : reading.samples) {
        // States 0, 0, 1, 1, 0 at frames 0 to 4 become the rows (0, 0), (2, 1) and (4, 0).
        if (cache.rows.empty() || cache.rows.back().ap != s.ap) cache.rows.push_back({s.frame, s.ap});
    }
    return cache;
}

void DriverAssistCache::save(const QString& path) const {
    QDir().mkpath(Core::shared().motionDir());
    QJsonArray list;
    for (const Row& row : rows) list.append(QJsonArray{qint64(row.frame), qint64(row.ap)});
    const QJsonObject json{{QStringLiteral("frames"), qint64(frames)}, {QStringLiteral("ap"), list}};
    // Written whole or not at all, so a reader never meets half a file.
    CheckedFile::write(path, QJsonDocument(json).toJson(QJsonDocument::Compact));
}

std::vector<std::pair<double, double>> DriverAssistCache::spans(double clipLength) const {
    // The negated comparison also turns away NaN, which a plain test for zero or less would let
    // through.
    if (frames < 1 || rows.empty() || !(clipLength > 0) || !std::isfinite(clipLength)) return {};
    // Pictures are taken as evenly spaced: 1800 frames over 60 s put frame 900 at 30 s.
    const double step = clipLength / double(frames);  // seconds per picture
    std::vector<std::pair<double, double>> raw;
    bool open = false;
    double start = 0;
    for (const Row& row : rows) {
        const double t = double(row.frame) * step;
        // A change between two positive states, such as 1 to 2, neither closes the span nor starts
        // another.
        if (row.ap > 0 && !open) {
            open = true;
            start = t;
        } else if (row.ap <= 0 && open) {
            open = false;
            raw.emplace_back(start, t);
        }
    }
    // No row marks the clip's end, so a state still on at the last row lasts until clipLength.
    if (open) raw.emplace_back(start, clipLength);

    std::vector<std::pair<double, double>> merged;
    for (const auto& span : raw) {
        // With 10 to 12 s already held, a span from 12.5 to 15 s extends it to 15, while one
        // starting at 12.7 s stays separate. Comparing only with the last merged span relies on
        // the rows being in frame order.
        if (!merged.empty() && merged.back().second + kMergeGap >= span.first)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

bool DriverAssistCache::usedFSD() const {
    return std::any_of(rows.begin(), rows.end(), [](const Row& row) { return row.ap == 1; });
}
