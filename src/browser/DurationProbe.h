#pragma once
#include "core/EventRecord.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Measures the clips of recordings that have no length yet, off the main thread, and hands
// the lengths back in batches of 25 recordings on the main queue. Each start() begins a new
// generation (the list's `durToken`); a worker stops before its next record once a newer one
// has begun, and batches of an older generation are dropped. Start and flushes on the main
// thread; the worker reads only its own copy of the records, the files and the generation.
class DurationProbe {
public:
    static constexpr int batchSize = 25;

    // One measured recording: its index in the records the probe was given, the total and
    // one length per clip (0 for a clip the player leaves out: no front camera file, or none
    // of its files readable).
    struct Entry {
        size_t index = 0;
        double total = 0;
        std::vector<double> clips;
    };
    using Batch = std::vector<Entry>;

    DurationProbe();
    // Stops the worker at its next record; batches still on their way are dropped.
    ~DurationProbe();
    DurationProbe(const DurationProbe&) = delete;
    DurationProbe& operator=(const DurationProbe&) = delete;

    // Main thread, with each batch of the current generation.
    std::function<void(const Batch&)> onFlush;

    // Starts measuring every record without "dur"; returns at once.
    void start(std::vector<EventRecord> records);
    // The current generation: 0 before the first start.
    int generation() const;

    // Writes a batch's "dur" and "clipDurs" into the records it indexes (ignoring indexes
    // outside them).
    static void apply(std::vector<EventRecord>& records, const Batch& batch);
    // Measures one record, blocking: nothing when it has a length already, when a clip is a
    // cloud placeholder, or when every clip measured 0.
    static std::optional<Entry> measure(const EventRecord& record, size_t index);

private:
    // What a flush on the main queue may call while the probe lives; never shared with the
    // worker, so the callback is only ever destroyed on the main thread.
    struct Shared {
        std::function<void(const Batch&)>* onFlush = nullptr;
    };
    std::shared_ptr<std::atomic<int>> token_;  // the generation, also read by workers
    std::shared_ptr<Shared> shared_;
};
