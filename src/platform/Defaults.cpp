#include "platform/Defaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
const QString kDataKey = QStringLiteral("$data");

bool isData(const QJsonValue& v) {
    return v.isObject() && v.toObject().size() == 1 && v.toObject().contains(kDataKey);
}

// A name beside the settings file that no earlier broken copy holds.
QString brokenCopyPath(const QString& path) {
    const QFileInfo info(path);
    const QString stem = info.dir().filePath(info.completeBaseName() + QStringLiteral("-broken-") +
                                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString candidate = stem + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = stem + "-" + QString::number(n) + ".json";
    return candidate;
}
}  // namespace

Defaults& Defaults::standard() {
    static Defaults store(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/Zentrel/defaults.json"));
    return store;
}

Defaults::Defaults(QString path) : path_(std::move(path)) {}

void Defaults::loadLocked() const {
    if (loaded_) return;
    loaded_ = true;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (doc.isObject()) {
        values_ = doc.object();
        return;
    }
    // A broken file gives an empty store. It is kept beside the new one, so the next change
    // does not overwrite the edits and favourites it still holds.
    const QString aside = brokenCopyPath(path_);
    if (QFile::rename(path_, aside)) qWarning("settings file unreadable; kept as %s", qPrintable(aside));
    else qWarning("settings file unreadable: %s", qPrintable(path_));
}

void Defaults::saveLocked() const {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile file(path_);
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented)) >= 0 && file.commit();
    if (!saved) qWarning("settings not saved to %s: %s", qPrintable(path_), qPrintable(file.errorString()));
}

bool Defaults::has(const QString& key) const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return values_.contains(key);
}

QJsonValue Defaults::value(const QString& key) const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return values_.value(key);
}

std::optional<QString> Defaults::string(const QString& key) const {
    const QJsonValue v = value(key);
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

QString Defaults::string(const QString& key, const QString& fallback) const {
    return string(key).value_or(fallback);
}

std::optional<bool> Defaults::boolean(const QString& key) const {
    const QJsonValue v = value(key);
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::optional<double> Defaults::number(const QString& key) const {
    const QJsonValue v = value(key);
    if (!v.isDouble()) return std::nullopt;
    return v.toDouble();
}

std::optional<QStringList> Defaults::stringList(const QString& key) const {
    const QJsonValue v = value(key);
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : v.toArray()) {
        if (!item.isString()) return std::nullopt;
        out << item.toString();
    }
    return out;
}

std::optional<QJsonObject> Defaults::dictionary(const QString& key) const {
    const QJsonValue v = value(key);
    if (!v.isObject() || isData(v)) return std::nullopt;
    return v.toObject();
}

std::optional<QByteArray> Defaults::data(const QString& key) const {
    const QJsonValue v = value(key);
    if (!isData(v)) return std::nullopt;
    return QByteArray::fromBase64(v.toObject().value(kDataKey).toString().toLatin1());
}

void Defaults::set(const QString& key, const QJsonValue& value) {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (value.isUndefined()) values_.remove(key);
    else values_.insert(key, value);
    saveLocked();
}

void Defaults::setData(const QString& key, const QByteArray& bytes) {
    set(key, QJsonObject{{kDataKey, QString::fromLatin1(bytes.toBase64())}});
}

void Defaults::remove(const QString& key) { set(key, QJsonValue(QJsonValue::Undefined)); }

void Defaults::clear() {
    std::lock_guard lock(mutex_);
    loaded_ = true;
    values_ = {};
    saveLocked();
}
