#include "browser/DurationProbe.h"

#include "core/Core.h"
#include "media/Asset.h"
#include "platform/Queue.h"

#include <QFileInfo>
#include <cmath>

namespace {
// The seconds of a file, 0 when it cannot be measured; nullopt for a cloud placeholder.
std::optional<double> fileSeconds(const QString& file) {
    if (Core::isDataless(file)) return std::nullopt;
    // Only regular files are opened: a pipe in a clip's place would block the worker.
    if (!QFileInfo(file).isFile()) return 0.0;
    const Asset asset = Asset::load(file);
    const double seconds = asset.duration.isNumeric() ? asset.duration.seconds() : 0;
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// A clip's length as the player takes it: the player leaves out a clip without a front camera
// file (0 here), and plays one whose front file cannot be read from its other files. Nullopt
// when a file measured is a cloud placeholder.
std::optional<double> clipSeconds(const ClipRecord& clip) {
    const auto front = clip.files.find(QStringLiteral("front"));
    if (front == clip.files.end()) return 0.0;
    std::optional<double> seconds = fileSeconds(front->second);
    for (auto it = clip.files.begin(); it != clip.files.end() && seconds == 0.0; ++it)
        if (it != front) seconds = fileSeconds(it->second);
    return seconds;
}
}  // namespace

DurationProbe::DurationProbe() : token_(std::make_shared<std::atomic<int>>(0)), shared_(std::make_shared<Shared>()) {
    shared_->onFlush = &onFlush;
}

DurationProbe::~DurationProbe() { ++*token_; }

int DurationProbe::generation() const { return token_->load(); }

std::optional<DurationProbe::Entry> DurationProbe::measure(const EventRecord& record, size_t index) {
    if (record.dur) return std::nullopt;
    Entry entry;
    entry.index = index;
    for (const ClipRecord& clip : record.clips) {
        const std::optional<double> seconds = clipSeconds(clip);
        if (!seconds) return std::nullopt;
        entry.clips.push_back(*seconds);
        entry.total += *seconds;
    }
    if (!(entry.total > 0)) return std::nullopt;
    return entry;
}

void DurationProbe::apply(std::vector<EventRecord>& records, const Batch& batch) {
    for (const Entry& entry : batch) {
        if (entry.index >= records.size()) continue;
        records[entry.index].dur = entry.total;
        records[entry.index].clipDurs = entry.clips;
    }
}

void DurationProbe::start(std::vector<EventRecord> records) {
    const int generation = ++*token_;
    std::weak_ptr<Shared> alive = shared_;
    auto send = [alive, token = token_, generation](Batch batch) {
        Queue::main([alive, token, generation, batch = std::move(batch)] {
            const auto shared = alive.lock();
            if (!shared || token->load() != generation) return;
            if (*shared->onFlush) (*shared->onFlush)(batch);
        });
    };
    Queue::global(Queue::Quality::utility, [records = std::move(records), token = token_, generation, send] {
        Batch batch;
        for (size_t i = 0; i < records.size(); ++i) {
            if (token->load() != generation) return;
            if (auto entry = measure(records[i], i)) batch.push_back(std::move(*entry));
            if (int(batch.size()) >= batchSize) {
                send(std::move(batch));
                batch.clear();
            }
        }
        if (!batch.empty()) send(std::move(batch));
    });
}
