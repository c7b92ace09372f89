#include "platform/Defaults.h"

#include "platform/CheckedFile.h"
#include "platform/FileLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {
const QString kDataKey = QStringLiteral("$data");
constexpr qint64 maxFileBytes = 64ll << 20;  // thousands of saved edits fit many times over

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

// A file that parsed to no object gives an empty store. It is kept beside the new one, so the
// next change does not overwrite the edits and favourites it still holds.
void keepAside(const QString& path) {
    const QString aside = brokenCopyPath(path);
    if (QFile::rename(path, aside)) qWarning("settings file unreadable; kept as %s", qPrintable(aside));
    else qWarning("settings file unreadable: %s", qPrintable(path));
}

// The lock every copy of the program holds while it reads and writes the settings file.
QString lockPath(const QString& settings) {
    const QFileInfo info(settings);
    return info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".lock"));
}

const char* whyUnreadable(CheckedFile::ReadStatus status) {
    switch (status) {
    case CheckedFile::ReadStatus::notRegular: return "it is not a regular file";
    case CheckedFile::ReadStatus::tooLarge: return "it is far too large";
    default: return "it cannot be opened or read";
    }
}
}  // namespace

Defaults& Defaults::standard() {
    static Defaults store(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/Zentrel/defaults.json"));
    return store;
}

Defaults::Defaults(QString path) : path_(std::move(path)) {}

void Defaults::goInMemoryLocked(const char* why) const {
    if (!inMemory_)
        qWarning("settings file %s is left as it is (%s); settings changed in this run are not saved",
                 qPrintable(path_), why);
    inMemory_ = true;
}

void Defaults::loadLocked() const {
    if (loaded_) return;
    loaded_ = true;
    const FileLock lock(lockPath(path_));
    // The settings folder holds this file alone, and with the lock held no other copy is
    // half-way through writing it: any temporary file there is an interrupted write's.
    if (lock.held()) CheckedFile::removeLeftovers(QFileInfo(path_).absolutePath(), 0);
    CheckedFile::ReadResult read = CheckedFile::read(path_, maxFileBytes);
    if (read.status == CheckedFile::ReadStatus::missing) return;
    if (read.status != CheckedFile::ReadStatus::ok) return goInMemoryLocked(whyUnreadable(read.status));
    const QJsonDocument doc = QJsonDocument::fromJson(read.bytes);
    if (doc.isObject()) values_ = doc.object();
    else keepAside(path_);
}

std::optional<QJsonObject> Defaults::rereadLocked() {
    CheckedFile::ReadResult read = CheckedFile::read(path_, maxFileBytes);
    switch (read.status) {
    case CheckedFile::ReadStatus::ok: {
        const QJsonDocument doc = QJsonDocument::fromJson(read.bytes);
        if (doc.isObject()) return doc.object();
        keepAside(path_);
        return values_;
    }
    case CheckedFile::ReadStatus::missing:
        return values_;  // nothing to merge with: our whole view is all there is
    default:
        goInMemoryLocked(whyUnreadable(read.status));
        return std::nullopt;
    }
}

bool Defaults::saveLocked() {
    if (inMemory_) return false;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const FileLock lock(lockPath(path_));
    std::optional<QJsonObject> merged = rereadLocked();
    if (!merged) return false;
    if (cleared_) *merged = {};
    for (const QString& key : changed_) {
        QJsonValue value = values_.value(key);
        if (const auto merge = merges_.find(key); merge != merges_.end()) value = merge->second(merged->value(key));
        if (value.isUndefined()) merged->remove(key);
        else merged->insert(key, value);
    }
    QString error;
    // A settings folder the user moved away behind a link is followed.
    if (!CheckedFile::writeFollowing(path_, QJsonDocument(*merged).toJson(QJsonDocument::Indented), &error)) {
        qWarning("settings not saved to %s: %s", qPrintable(path_), qPrintable(error));
        return false;
    }
    values_ = std::move(*merged);
    changed_.clear();
    merges_.clear();
    cleared_ = false;
    return true;
}

bool Defaults::inMemoryOnly() const {
    std::lock_guard lock(mutex_);
    loadLocked();
    return inMemory_;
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

bool Defaults::set(const QString& key, const QJsonValue& value) {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (value.isUndefined()) values_.remove(key);
    else values_.insert(key, value);
    changed_.insert(key);
    merges_.erase(key);
    return saveLocked();
}

bool Defaults::merge(const QString& key, std::function<QJsonValue(const QJsonValue& stored)> change) {
    std::lock_guard lock(mutex_);
    loadLocked();
    const QJsonValue before = values_.value(key);
    // A change of the key not saved yet comes first: a merge of its own, or a value set.
    std::function<QJsonValue(const QJsonValue&)> earlier;
    if (const auto pending = merges_.find(key); pending != merges_.end()) earlier = std::move(pending->second);
    else if (changed_.contains(key)) earlier = [before](const QJsonValue&) { return before; };
    const QJsonValue value = change(before);
    if (value.isUndefined()) values_.remove(key);
    else values_.insert(key, value);
    merges_[key] = earlier ? [earlier = std::move(earlier), change = std::move(change)](const QJsonValue& stored) {
        return change(earlier(stored));
    } : std::move(change);
    changed_.insert(key);
    return saveLocked();
}

bool Defaults::setData(const QString& key, const QByteArray& bytes) {
    return set(key, QJsonObject{{kDataKey, QString::fromLatin1(bytes.toBase64())}});
}

bool Defaults::remove(const QString& key) { return set(key, QJsonValue(QJsonValue::Undefined)); }

bool Defaults::clear() {
    std::lock_guard lock(mutex_);
    loadLocked();
    values_ = {};
    changed_.clear();
    merges_.clear();
    cleared_ = true;
    return saveLocked();
}
