#pragma once
#include "core/Telemetry.h"
#include "platform/Queue.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <utility>
#include <vector>

// The driving data of the clips opened during the run, read in the background so the main
// thread never reads a camera file, and the driver-assist spans of each clip. Clips are keyed
// by their path exactly as given: two spellings of one file are two entries. Every operation
// may be called from any thread and returns at once, except `usedFSD`.
class TelemetryStore {
public:
    // Seconds from the start of the clip file.
    using Span = std::pair<double, double>;

    TelemetryStore();
    // Queued span work is abandoned; a clip being read for spans is finished first.
    ~TelemetryStore();
    TelemetryStore(const TelemetryStore&) = delete;
    TelemetryStore& operator=(const TelemetryStore&) = delete;

    // Starts reading the clip's driving data on the utility queue, once per run.
    void ensure(const QString& url);
    // The last sample whose frame is at or before round(time / clipLength x frames), or the
    // first when the target lies before it; nullopt while the clip is not read, when it holds
    // no samples, or when clipLength is not above 0 or the target is not finite.
    std::optional<Telemetry::Sample> sample(const QString& url, double time, double clipLength) const;
    // True once the clip is read and holds no samples (an unreadable clip included).
    bool hasNoData(const QString& url) const;
    // A new generation (another recording opened): span work still queued is abandoned and
    // forgotten, so asking again queues it anew. Loaded telemetry and known spans stay.
    void drop();

    // Queues the search for the clip's driver-assist spans on "zt.fsd" unless they are known
    // or queued in this generation. Served from the clip's cache file in Core::motionDir()
    // when there is one, else the clip is read and the cache written.
    void ensureFSD(const QString& url, double clipLength);
    // Where any driver-assist state was on, in increasing order, gaps of 0.6 s or less merged;
    // nullopt until computed.
    std::optional<std::vector<Span>> spansFor(const QString& url) const;
    // Whether FSD (state 1) occurs anywhere in the clip: from the cache file, else (unless the
    // clip is a cloud placeholder) by reading the clip after a 0.2 s pause and caching the
    // result. Blocks the calling thread; touches no table of the store.
    static bool usedFSD(const QString& url);

private:
    struct Tables {
        mutable std::mutex lock;  // guards every field below; held for lookups, never for reading
        QHash<QString, Telemetry::Result> data;  // read clips; an unreadable one is empty
        QSet<QString> pending;                   // loads started; never cleared
        QHash<QString, std::vector<Span>> spans;
        QSet<QString> spanPending;               // span jobs queued in generation `turn`
        std::int64_t turn = 0;                   // advanced by drop()
    };

    void spanJob(const QString& url, double clipLength, std::int64_t generation);

    // Shared with the loads on the global queue, which may still run after the store is gone.
    std::shared_ptr<Tables> tables_;
    std::binary_semaphore fsdSlots_{1};  // one span job at a time
    // Last, so it is joined before the fields its jobs use are destroyed.
    Queue::Serial fsdQueue_;
};
