#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

// The user's settings: one typed JSON file, read once and written atomically on every change.
// Strings, bools, numbers, lists and dictionaries keep their JSON type; binary data is kept
// apart as {"$data": base64}. Thread-safe, and safe beside other copies of the program: a
// change re-reads the file under a lock file and writes back only the keys this store changed,
// so no copy erases another's changes. A file that exists but cannot be read is never replaced:
// the store then lives in memory for the run.
class Defaults {
public:
    // The application's store: ~/.config/Zentrel/defaults.json (the Qt config location).
    static Defaults& standard();

    explicit Defaults(QString path);

    bool has(const QString& key) const;
    QJsonValue value(const QString& key) const;  // Undefined when unset

    // Each typed getter answers nullopt when the key is unset or holds another type.
    std::optional<QString> string(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QStringList> stringList(const QString& key) const;
    std::optional<QJsonObject> dictionary(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

    // The stored string, or `fallback` when unset or not a string.
    QString string(const QString& key, const QString& fallback) const;

    // Each change holds at once for this store and is saved at once. The answer is false when
    // it could not be saved (a full disk, a file that cannot be read): the file then keeps what
    // it held, the log says why, and the change is saved with the next one that can be.
    bool set(const QString& key, const QJsonValue& value);
    bool setData(const QString& key, const QByteArray& bytes);
    bool remove(const QString& key);
    bool clear();
    // A change that depends on what the file holds: `change` is given the value stored under
    // `key` (Undefined when none) and answers the value to store (Undefined removes it). It is
    // applied to this store's value at once and, under the lock, to the file's value as read
    // again at the save, so a change another copy saved meanwhile is built on, not lost.
    // Changes not yet saved are applied in their order. Any thread runs it; it keeps no
    // reference to anything that may go.
    bool merge(const QString& key, std::function<QJsonValue(const QJsonValue& stored)> change);

    // Whether the file could not be read: it is left as it was and nothing is written to it.
    bool inMemoryOnly() const;

    QString path() const { return path_; }

private:
    void loadLocked() const;
    bool saveLocked();
    // The file's object, for a merge; nullopt when the file must not be replaced.
    std::optional<QJsonObject> rereadLocked();
    void goInMemoryLocked(const char* why) const;

    QString path_;
    mutable std::mutex mutex_;       // guards everything below
    mutable bool loaded_ = false;
    mutable bool inMemory_ = false;  // the file could not be read: never written this run
    mutable QJsonObject values_;
    QSet<QString> changed_;          // keys set or removed since the last save
    std::map<QString, std::function<QJsonValue(const QJsonValue&)>> merges_;  // of changed keys
    bool cleared_ = false;           // clear() since the last save
};
