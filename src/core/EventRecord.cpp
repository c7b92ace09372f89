#include "core/EventRecord.h"

#include "core/Core.h"
#include "platform/Calendar.h"
#include "platform/CheckedFile.h"
#include "platform/Cloud.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
constexpr double recentWindowMs = 72.0 * 3600.0 * 1000.0;
constexpr qint64 maxEventJsonBytes = 1 << 20;  // the car writes a few hundred bytes

int digits(QStringView text, qsizetype from, qsizetype count) {
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// "yyyy-MM-dd'T'HH:mm:ss" in local time, strictly: a date that does not exist fails.
std::optional<double> parseLocalStamp(QStringView text) {
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2), minute = digits(text, 14, 2), second = digits(text, 17, 2);
    if (!QDate::isValid(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return std::nullopt;
    return Calendar::localMs(year, month, day, hour, minute, second);
}

// A text value for one line of the window: line breaks and other control characters read as
// blanks, and direction overrides, which would turn the sentences they are shown in, are dropped.
QString textOr(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return QString();
    QString text;
    for (const QChar c : value.toString()) {
        const char16_t u = c.unicode();
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) continue;
        text += c.category() == QChar::Other_Control ? QChar(u' ') : c;
    }
    return text;
}

// The trigger in a folder's "event.json"; nullopt when it is absent, a placeholder, unreadable,
// not a JSON object or without a usable "timestamp".
std::optional<EventRecord::Trigger> readTrigger(const QString& folder) {
    const QString path = folder + QStringLiteral("/event.json");
    if (Cloud::current()->isDataless(path)) return std::nullopt;
    const auto bytes = CheckedFile::readBytes(path, maxEventJsonBytes);
    if (!bytes) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject event = doc.object();
    const QJsonValue stamp = event.value(QStringLiteral("timestamp"));
    if (!stamp.isString()) return std::nullopt;
    // Fractions and zone suffixes are ignored: the car writes its local time.
    const auto ts = parseLocalStamp(QStringView(stamp.toString()).left(19));
    if (!ts) return std::nullopt;
    return EventRecord::Trigger{*ts, textOr(event, "reason"), textOr(event, "city"),
                                textOr(event, "street")};
}

QString kindOf(const Clip& first) {
    if (first.folder.contains(QStringLiteral("SentryClips"))) return QStringLiteral("Sentry");
    if (first.folder.contains(QStringLiteral("SavedClips"))) return QStringLiteral("Saved");
    if (first.folder.contains(QStringLiteral("RecentClips")) &&
        double(QDateTime::currentMSecsSinceEpoch()) - first.ts < recentWindowMs)
        return QStringLiteral("Recent");
    return QStringLiteral("Clips");
}

QJsonObject filesJson(const std::map<QString, QString>& files) {
    QJsonObject object;
    for (const auto& [camera, path] : files) object.insert(camera, path);
    return object;
}
}  // namespace

QJsonObject ClipRecord::json() const {
    return {{"ts", ts}, {"date", date}, {"time", time}, {"files", filesJson(files)}};
}

QJsonObject EventRecord::json() const {
    QJsonArray clipList;
    for (const ClipRecord& clip : clips) clipList.append(clip.json());
    QJsonObject object{{"id", id},   {"folder", folder}, {"date", date},      {"time", time},
                       {"ts", ts},   {"kind", kind},     {"clips", clipList}};
    if (trigger)
        object.insert("trigger", QJsonObject{{"ts", trigger->ts},
                                             {"reason", trigger->reason},
                                             {"city", trigger->city},
                                             {"street", trigger->street}});
    if (dur) object.insert("dur", *dur);
    if (clipDurs) {
        QJsonArray list;
        for (double d : *clipDurs) list.append(d);
        object.insert("clipDurs", list);
    }
    return object;
}

EventRecord makeEvent(std::vector<Clip> clips) {
    const Clip& first = clips.front();
    EventRecord event;
    // The camera keys sort as text, so the id comes from the same file whatever else is present.
    event.id = sha1Hex(first.files.begin()->second).left(12);
    event.folder = first.folder;
    event.date = first.date;
    event.time = first.time;
    event.ts = first.ts;
    event.kind = kindOf(first);
    event.clips.reserve(clips.size());
    if (event.kind == QLatin1String("Saved") || event.kind == QLatin1String("Sentry"))
        event.trigger = readTrigger(first.folder);
    for (Clip& clip : clips)
        event.clips.push_back({clip.ts, std::move(clip.date), std::move(clip.time), std::move(clip.files)});
    return event;
}
