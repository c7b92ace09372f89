#include "browser/DurationProbe.h"

#include "core/Core.h"
#include "media/Asset.h"
#include "platform/Queue.h"

#include <QFileInfo>
#include <cmath>

namespace {
// The file measured for a clip: its front camera's, else any one of its files.
const QString* clipFile(const ClipRecord& clip) {
    const auto front = clip.files.find(QStringLiteral("front"));
    if (front != clip.files.end()) return &front->second;
    return clip.files.empty() ? nullptr : &clip.files.begin()->second;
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
        double seconds = 0;
        if (const QString* file = clipFile(clip)) {
            if (Core::isDataless(*file)) return std::nullopt;
            // Only regular files are opened: a pipe in a clip's place would block the worker.
            if (QFileInfo(*file).isFile()) {
                const Asset asset = Asset::load(*file);
                seconds = asset.duration.isNumeric() ? asset.duration.seconds() : 0;
                if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
            }
        }
        entry.clips.push_back(seconds);
        entry.total += seconds;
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
