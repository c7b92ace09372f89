#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

// The user's settings: one typed JSON file. Strings, bools, numbers, lists and dictionaries keep
// their JSON type; binary data is kept apart as {"$data": base64}. Thread-safe. A change holds at
// once for every reader of this store and is written soon after on the store's own thread,
// several changes in one write, so a drag that changes a setting at every step never waits for
// the disk. Safe beside other copies of the program: a write re-reads the file under a lock file
// and writes back only the keys this store changed, taking in the others' changes, so no copy
// erases another's. A file that exists but cannot be read is never replaced: the store then
// lives in memory for the run.
class Defaults {
public:
    // The application's store: ~/.config/Zentrel/defaults.json (the Qt config location).
    static Defaults& standard();

    // From a change to its write, so the changes of a gesture share one write.
    static constexpr double writeDelay = 0.25;

    explicit Defaults(QString path);
    // Writes what is still pending.
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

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

    // Each change holds at once and is written within about writeDelay.
    void set(const QString& key, const QJsonValue& value);
    void setData(const QString& key, const QByteArray& bytes);
    void remove(const QString& key);
    void clear();
    // A change that depends on what the file holds: `change` is given the value stored under
    // `key` (Undefined when none) and answers the value to store (Undefined removes it). It is
    // applied to this store's value at once and, under the lock, to the file's value as read
    // again at the write, so a change another copy wrote meanwhile is built on, not lost.
    // Changes not yet written are applied in their order. The writer runs it: it keeps no
    // reference to anything that may go.
    void merge(const QString& key, std::function<QJsonValue(const QJsonValue& stored)> change);

    // Writes the pending changes now and waits for the write. False when they could not be saved
    // (a full disk, a file that cannot be read): the file then keeps what it held, the log says
    // why, and they are written with the next change that can be, or the next flush.
    bool flush();

    // Whether the file could not be read: it is left as it was and nothing is written to it.
    bool inMemoryOnly() const;

    QString path() const { return path_; }

private:
    // What a write takes of the pending changes.
    using Change = std::function<QJsonValue(const QJsonValue&)>;
    struct Pending {
        QHash<QString, QJsonValue> values;  // Undefined: removed
        std::map<QString, Change> merges;   // of keys in `values`: made to the file's value instead
        bool cleared = false;
        bool any() const { return cleared || !values.isEmpty(); }
    };

    void loadLocked() const;
    // Starts the writer on the first change and tells it there is something to write.
    void wakeWriterLocked();
    void writerLoop();
    // Holds writeMutex_. True when nothing was pending or all of it was written.
    bool writePending();
    Pending takePending();
    void restorePending(const Pending& pending);
    void goInMemoryLocked(const char* why) const;

    QString path_;

    mutable std::mutex mutex_;  // guards everything down to the writer's fields
    mutable bool loaded_ = false;
    mutable bool inMemory_ = false;           // the file could not be read: never written this run
    mutable QHash<QString, QJsonValue> values_;  // one value per key, none sharing another's storage
    QSet<QString> changed_;                    // keys set or removed since the last write took them
    std::map<QString, Change> merges_;         // of changed keys, merged rather than set
    bool cleared_ = false;                     // clear() since then
    // The writer thread, started by the first change.
    std::condition_variable wake_;
    bool dirty_ = false;     // a change since the writer last took the pending ones
    bool stopping_ = false;
    std::thread writer_;

    // writeMutex_ (held for a whole write, by the writer thread or a flush): the file as this
    // store last read or wrote it, to tell another copy's changes from its own. Set once by the
    // load under mutex_ before any write can run.
    std::mutex writeMutex_;
    mutable QJsonObject base_;
    mutable QByteArray baseBytes_;
};
