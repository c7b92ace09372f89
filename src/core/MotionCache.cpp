/*
 * Maps a camera file to its cache path and moves its series between memory and JSON. load() and
 * save() take that path rather than the file, so a caller works out the key once and uses it for
 * both.
 */
#include "core/MotionCache.h"

#include "core/Core.h"
#include "platform/CheckedFile.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Ten hours of quarter seconds at a dozen bytes a value, with room to spare.
constexpr qint64 kLimit = 8ll << 20;
}  // namespace

QString MotionCache::pathFor(const QString& file) {
    const QString key = Core::cacheKeyOf(file).value_or(Core::cacheKey(file, 0, 0));
    return Core::shared().motionDir() + u'/' + key + QStringLiteral(".json");
}

std::optional<std::vector<double>> MotionCache::load(const QString& path) {
    const auto bytes = CheckedFile::readBytes(path, kLimit);
    if (!bytes) return std::nullopt;
    // Broken or cut-off JSON parses to a null document, which is no array, so the check below
    // covers syntax errors too.
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isArray()) return std::nullopt;
    const QJsonArray list = doc.array();
    std::vector<double> series;
    series.reserve(size_t(list.size()));
    for (const QJsonValue& v : list) {
        if (!v.isDouble()) return std::nullopt;
        series.push_back(v.toDouble());
    }
    return series;
}

void MotionCache::save(const QString& path, const std::vector<double>& series) {
    QJsonArray list;
    for (double v : series) list.append(v);
    CheckedFile::write(path, QJsonDocument(list).toJson(QJsonDocument::Compact));
}
