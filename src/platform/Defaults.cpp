/*
 * Holds the settings in memory and carries changes to a JSON file in batches. A change updates
 * values_, marks its key in changed_ and wakes the writer thread, which waits out the delay and
 * calls writePending(); flush() and the destructor take the same path. A write takes the pending
 * changes, reads the file again under the lock file, applies them to what it finds, saves, and
 * brings other copies' changes back into values_. Where both mutexes are needed, writeMutex_ comes
 * first and mutex_ is held only briefly, so readers do not wait for a write's disk work.
 */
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

#include <chrono>
#include <pthread.h>

namespace {
const QString kDataKey = QStringLiteral("$data");
constexpr qint64 maxFileBytes = 64ll << 20;  // thousands of saved edits fit many times over

// An object with a second key beside "$data" is an ordinary dictionary, not binary data.
bool isData(const QJsonValue& v) {
    return v.isObject() && v.toObject().size() == 1 && v.toObject().contains(kDataKey);
}

// A name beside the settings file that no earlier broken copy holds.
QString brokenCopyPath(const QString& path) {
    const QFileInfo info(path);
    // The time is exact to the second, so two copies within one second collide; the loop below
    // then appends "-2", "-3" and so on before ".json".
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
    // For defaults.json this is .defaults.json.lock. The lock needs a file of its own, because
    // each save renames a new file over the settings file, and a lock on the replaced one would
    // guard nothing.
    return info.dir().filePath(u'.' + info.fileName() + QStringLiteral(".lock"));
}

// Callers handle ok and missing before they ask, so the default case speaks for unreadable alone.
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

Defaults::~Defaults() {
    {
        // The flag changes under the mutex, so the writer cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writer_.joinable()) writer_.join();
    // With the writer joined, this last write picks up whatever it left pending, including a
    // change still inside its delay.
    flush();
}

// Warns once per run, as nothing resets inMemory_. It is const because a getter's first load can
// lead here.
void Defaults::goInMemoryLocked(const char* why) const {
    if (!inMemory_)
        qWarning("settings file %s is left as it is (%s); settings changed in this run are not saved",
                 qPrintable(path_), why);
    inMemory_ = true;
}

// The caller holds mutex_. Every public access comes through here first, and loaded_ is set before
// any early return, so the file is loaded once even when it is missing or unreadable.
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
    if (!doc.isObject()) return keepAside(path_);
    base_ = doc.object();
    // The raw bytes let a later write tell by comparison alone whether another copy has changed
    // the file.
    baseBytes_ = std::move(read.bytes);
    for (auto it = base_.constBegin(); it != base_.constEnd(); ++it) values_.insert(it.key(), *it);
}

void Defaults::wakeWriterLocked() {
    dirty_ = true;
    if (!writer_.joinable())
        writer_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "zt-defaults");
            writerLoop();
        });
    wake_.notify_all();
}

void Defaults::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || dirty_; });
        // The destructor writes what is left.
        if (stopping_) return;
        // Only stopping_ ends this wait early, so further changes neither shorten nor prolong it:
        // changes at 0, 0.1 and 0.2 s share the write at 0.25 s, and a long drag is still saved
        // along the way.
        wake_.wait_for(lock, std::chrono::duration<double>(writeDelay), [this] { return stopping_; });
        if (stopping_) return;
        // Reset before the changes are taken, so one that arrives during the write sets it again
        // and gets a round of its own.
        dirty_ = false;
        // mutex_ must be free before writeMutex_ is taken: a flush holding writeMutex_ waits for
        // mutex_ in takePending(), and the two would block each other.
        lock.unlock();
        {
            std::lock_guard write(writeMutex_);
            writePending();
        }
        lock.lock();
    }
}

// Moves the pending changes out under mutex_, so that later ones gather for the next write. A
// store living in memory gives an empty result and keeps its marks.
Defaults::Pending Defaults::takePending() {
    std::lock_guard lock(mutex_);
    loadLocked();
    Pending pending;
    if (inMemory_) return pending;
    pending.cleared = std::exchange(cleared_, false);
    for (const QString& key : std::as_const(changed_)) {
        const auto it = values_.constFind(key);
        // A changed key without a value was removed; Undefined carries that to the write.
        pending.values.insert(key, it != values_.constEnd() ? *it : QJsonValue(QJsonValue::Undefined));
    }
    changed_.clear();
    pending.merges = std::exchange(merges_, {});
    return pending;
}

// Puts a failed write's changes back beneath those made since. It does not wake the writer, so
// they wait for the next change or flush. The caller holds writeMutex_, which keeps another write
// from taking changes in between.
void Defaults::restorePending(const Pending& pending) {
    std::lock_guard lock(mutex_);
    cleared_ = cleared_ || pending.cleared;
    for (auto it = pending.values.constBegin(); it != pending.values.constEnd(); ++it) {
        const auto merged = pending.merges.find(it.key());
        // A plain value becomes a function that ignores its argument, so it can stand under a
        // newer merge just as an older merge does.
        const Change older = merged != pending.merges.end() ? merged->second
                                                            : [value = *it](const QJsonValue&) { return value; };
        // A merge made since builds on what was not written; a value set since replaces it.
        if (const auto newer = merges_.find(it.key()); newer != merges_.end())
            newer->second = [older, later = std::move(newer->second)](const QJsonValue& stored) { return later(older(stored)); };
        else if (!changed_.contains(it.key()) && merged != pending.merges.end())
            merges_.emplace(it.key(), older);
        // For a plain value the mark is enough, since the next take reads the key's current value
        // from values_.
        changed_.insert(it.key());
    }
}

bool Defaults::writePending() {
    const Pending pending = takePending();
    // Nothing pending can also mean a store living in memory, for which the answer is false.
    if (!pending.any()) return !inMemoryOnly();
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const FileLock lock(lockPath(path_));
    // The file as it is now: what this store last saw, unless another copy has written since.
    QJsonObject file = base_;
    bool othersWrote = false;
    CheckedFile::ReadResult read = CheckedFile::read(path_, maxFileBytes);
    // Equal bytes mean that base_ still describes the file. A missing file enters neither branch
    // and is written anew from base_ with the changes applied.
    if (read.status == CheckedFile::ReadStatus::ok && read.bytes != baseBytes_) {
        const QJsonDocument doc = QJsonDocument::fromJson(read.bytes);
        othersWrote = doc.isObject();
        if (othersWrote) file = doc.object();
        else keepAside(path_);
    } else if (read.status != CheckedFile::ReadStatus::ok && read.status != CheckedFile::ReadStatus::missing) {
        {
            // The inner scope releases mutex_ before restorePending() locks it again; the mutex is
            // not recursive.
            std::lock_guard guard(mutex_);
            goInMemoryLocked(whyUnreadable(read.status));
        }
        restorePending(pending);
        return false;
    }
    // After a clear the write starts from nothing, which also drops keys that other copies stored;
    // changes made after the clear are then applied on top.
    QJsonObject merged = pending.cleared ? QJsonObject() : file;
    for (auto it = pending.values.constBegin(); it != pending.values.constEnd(); ++it) {
        const auto change = pending.merges.find(it.key());
        // A merge runs again on the file's value: if this store went from 3 to 4 by adding 1 while
        // another copy wrote 5, the file gets 6.
        const QJsonValue value = change != pending.merges.end() ? change->second(merged.value(it.key())) : *it;
        if (value.isUndefined()) merged.remove(it.key());
        else merged.insert(it.key(), value);
    }
    const QByteArray bytes = QJsonDocument(merged).toJson(QJsonDocument::Indented);
    QString error;
    // A settings folder the user moved away behind a link is followed.
    if (!CheckedFile::writeFollowing(path_, bytes, &error)) {
        qWarning("settings not saved to %s: %s", qPrintable(path_), qPrintable(error));
        restorePending(pending);
        return false;
    }
    // Another copy's changes since this store last looked, for the keys this store has not
    // changed again meanwhile.
    QSet<QString> others;
    // base_ must still hold the older state here. With a=1, b=2 in base_ and a=1, b=3 in the file,
    // only b counts as another copy's change; a key gone from the file counts too.
    if (othersWrote && !pending.cleared) {
        for (auto it = file.constBegin(); it != file.constEnd(); ++it)
            if (base_.value(it.key()) != *it) others.insert(it.key());
        for (auto it = base_.constBegin(); it != base_.constEnd(); ++it)
            if (!file.contains(it.key())) others.insert(it.key());
    }
    base_ = merged;
    baseBytes_ = bytes;
    std::lock_guard guard(mutex_);
    // And a merged key as it was written: built on the file, not on this store's older view.
    for (const auto& [key, change] : pending.merges) others.insert(key);
    for (const QString& key : std::as_const(others)) {
        // Left alone are keys changed again during the write, everything after a new clear, and
        // keys this write set outright, whose value is already in values_.
        if (changed_.contains(key) || cleared_ || (pending.values.contains(key) && !pending.merges.count(key))) continue;
        if (const auto it = merged.constFind(key); it != merged.constEnd()) values_.insert(key, *it);
        else values_.remove(key);
    }
    return true;
}

bool Defaults::flush() {
    // Waits for a write under way on the writer thread, then writes what has gathered since.
    std::lock_guard write(writeMutex_);
    return writePending();
}

bool Defaults::inMemoryOnly() const {
    std::lock_guard lock(mutex_);
    // Loading first makes the answer hold even when nothing has been read or set yet.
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
    const auto it = values_.constFind(key);
    // Undefined differs from a stored JSON null, which counts as a value: has() answers true for
    // it.
    return it != values_.constEnd() ? *it : QJsonValue(QJsonValue::Undefined);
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
        // One item that is not a string rejects the whole list, while an empty array gives an
        // empty list.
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
    // A "$data" entry that is not a string reads as empty bytes, not as nullopt.
    return QByteArray::fromBase64(v.toObject().value(kDataKey).toString().toLatin1());
}

void Defaults::set(const QString& key, const QJsonValue& value) {
    std::lock_guard lock(mutex_);
    loadLocked();
    if (value.isUndefined()) values_.remove(key);
    else values_.insert(key, value);
    changed_.insert(key);
    // The new value does not depend on the file, so a merge still waiting for this key must not
    // run over it.
    merges_.erase(key);
    wakeWriterLocked();
}

void Defaults::setData(const QString& key, const QByteArray& bytes) {
    set(key, QJsonObject{{kDataKey, QString::fromLatin1(bytes.toBase64())}});
}

void Defaults::remove(const QString& key) { set(key, QJsonValue(QJsonValue::Undefined)); }

void Defaults::clear() {
    std::lock_guard lock(mutex_);
    loadLocked();
    values_.clear();
    // The marks of earlier changes can go because cleared_ covers them; keys set from now on are
    // marked afresh and survive the clear.
    changed_.clear();
    merges_.clear();
    cleared_ = true;
    wakeWriterLocked();
}

// `change` runs here for this store's readers and again in the write, perhaps more than once if
// writes fail, so its result should rest on its argument alone. It is called here with mutex_ held
// and must not call back into this store, which would deadlock.
void Defaults::merge(const QString& key, Change change) {
    std::lock_guard lock(mutex_);
    loadLocked();
    const QJsonValue before = values_.value(key, QJsonValue(QJsonValue::Undefined));
    // A change of the key not written yet comes first: a merge of its own, or a value set.
    Change earlier;
    // A value set but not yet written replaces the file's: after setting 5, a merge adding 1
    // writes 6 whatever the file holds.
    if (const auto pending = merges_.find(key); pending != merges_.end()) earlier = std::move(pending->second);
    else if (changed_.contains(key)) earlier = [before](const QJsonValue&) { return before; };
    // Has to run before `change` is moved into the stored function below.
    const QJsonValue value = change(before);
    if (value.isUndefined()) values_.remove(key);
    else values_.insert(key, value);
    merges_[key] = earlier ? [earlier = std::move(earlier), change = std::move(change)](const QJsonValue& stored) {
        return change(earlier(stored));
    } : std::move(change);
    changed_.insert(key);
    wakeWriterLocked();
}
