/*
 * Hands each clip's file read to a global queue and answers lookups from the tables that read
 * fills. `ensure` marks the path pending first; until the result lands, `sample` gives nullopt and
 * `hasNoData` false. `drop` and the destructor advance a generation number that queued span jobs
 * compare with their own.
 */
#include "core/TelemetryStore.h"

#include <cmath>

TelemetryStore::TelemetryStore()
    : tables_(std::make_shared<Tables>()),
      fsdQueue_(QStringLiteral("zt.fsd"), Queue::Quality::background) {}

TelemetryStore::~TelemetryStore() {
    std::lock_guard lock(tables_->lock);
    ++tables_->turn;  // what waits on fsdQueue_ now stops at its generation check
}

void TelemetryStore::ensure(const QString& url) {
    {
        std::lock_guard lock(tables_->lock);
        if (tables_->data.contains(url) || tables_->pending.contains(url)) return;
        tables_->pending.insert(url);
    }
    Queue::global(Queue::Quality::utility, [weak = std::weak_ptr<Tables>(tables_), url] {
        // The job holds no share of the tables until it starts, so a load still queued when the
        // store goes ends here without reading.
        const std::shared_ptr<Tables> tables = weak.lock();
        if (!tables) return;
        // A failed read is stored as an empty result, so `hasNoData` turns true and the clip is
        // not tried again.
        Telemetry::Result result = Telemetry::read(url).value_or(Telemetry::Result{});
        std::lock_guard lock(tables->lock);
        tables->data.insert(url, std::move(result));
    });
}

std::optional<Telemetry::Sample> TelemetryStore::sample(const QString& url, double time,
                                                        double clipLength) const {
    // Negated so that a NaN length is refused too.
    if (!(clipLength > 0)) return std::nullopt;
    std::lock_guard lock(tables_->lock);
    const auto it = tables_->data.constFind(url);
    if (it == tables_->data.constEnd() || it->samples.empty()) return std::nullopt;
    const std::vector<Telemetry::Sample>& samples = it->samples;
    // Compared as doubles, so a target beyond the 64-bit range still finds the last sample.
    const double target = std::round(time / clipLength * double(it->frames));
    if (!std::isfinite(target)) return std::nullopt;
    size_t lo = 0, hi = samples.size() - 1;
    while (lo < hi) {
        // Rounded up because `lo = mid` must advance: with lo 0 and hi 1, a mid of 0 could loop
        // forever.
        const size_t mid = (lo + hi + 1) / 2;
        if (double(samples[mid].frame) <= target) lo = mid;
        else hi = mid - 1;
    }
    return samples[lo];
}

bool TelemetryStore::hasNoData(const QString& url) const {
    std::lock_guard lock(tables_->lock);
    const auto it = tables_->data.constFind(url);
    return it != tables_->data.constEnd() && it->samples.empty();
}

void TelemetryStore::drop() {
    std::lock_guard lock(tables_->lock);
    ++tables_->turn;
    tables_->spanPending.clear();
}
