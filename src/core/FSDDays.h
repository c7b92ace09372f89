#pragma once
#include "core/EventRecord.h"
#include "platform/Queue.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// Finds, in the background, the days ("yyyy-MM-dd", the clips' dates) and the recordings in
// which the car drove with FSD, testing each clip's front-camera file with
// TelemetryStore::usedFSD, newest day first, and reports every find at once. Sentry recordings
// are never tested. Made and used on the main thread.
class FSDDays {
public:
    using OnChange = std::function<void(const QSet<QString>& days, const QSet<QString>& eventIds)>;

    FSDDays();
    // A running scan stops after the clip it is testing; nothing is reported after this.
    ~FSDDays();
    FSDDays(const FSDDays&) = delete;
    FSDDays& operator=(const FSDDays&) = delete;

    // Unless the records group into the same days, recordings and front files as at the last
    // call: empties `found` and `foundEvents`, calls onChange with them at once, and starts a
    // new scan on "zt.fsddays" (the old one stops at its next clip and its reports are dropped).
    void start(const std::vector<EventRecord>& records);

    // Main thread only. After every find, onChange gets the days and recording ids so far.
    QSet<QString> found;
    QSet<QString> foundEvents;
    OnChange onChange;

private:
    struct Entry {
        struct Clip {
            QString day;
            QString path;  // front-camera file
        };
        QString id;
        std::vector<Clip> clips;
    };
    // Day text (the first clip's date) to its recordings, in the order given.
    using Grouping = std::map<QString, std::vector<Entry>>;

    static Grouping group(const std::vector<EventRecord>& records);
    static std::uint64_t signatureOf(const Grouping& grouping);
    std::int64_t currentTurn();
    void scan(const Grouping& grouping, std::int64_t generation);
    void report(std::int64_t generation, const QSet<QString>& days, const QString& id);

    std::mutex lock_;  // guards turn_ and signature_
    std::int64_t turn_ = 0;
    std::optional<std::uint64_t> signature_;
    QObject context_;  // reports posted to the main queue are dropped once it is gone
    // Last, so it is joined before the fields its scan uses are destroyed.
    Queue::Serial queue_;
};
