// The driver-assist half of TelemetryStore: span jobs on "zt.fsd" and the FSD test, both served
// from the clip's DriverAssistCache file when there is one.
#include "core/TelemetryStore.h"

#include "core/Core.h"
#include "core/DriverAssistCache.h"

#include <chrono>
#include <thread>

void TelemetryStore::ensureFSD(const QString& url, double clipLength) {
    std::int64_t generation = 0;
    {
        std::lock_guard lock(tables_->lock);
        if (tables_->spans.contains(url) || tables_->spanPending.contains(url)) return;
        tables_->spanPending.insert(url);
        generation = tables_->turn;
    }
    fsdQueue_.async([this, url, clipLength, generation] { spanJob(url, clipLength, generation); });
}

void TelemetryStore::spanJob(const QString& url, double clipLength, std::int64_t generation) {
    fsdSlots_.acquire();
    {
        std::lock_guard lock(tables_->lock);
        if (tables_->turn != generation) {  // drop() has forgotten this clip; asking again requeues it
            fsdSlots_.release();
            return;
        }
    }
    const std::optional<QString> path = DriverAssistCache::pathFor(url);
    std::optional<DriverAssistCache> cache = path ? DriverAssistCache::load(*path) : std::nullopt;
    if (!cache) {
        const auto reading = Telemetry::read(url);
        // A clip without driving data gets no cache, so it is read again in a later run.
        if (reading && !reading->samples.empty()) {
            cache = DriverAssistCache::of(*reading);
            if (path) cache->save(*path);
        }
    }
    std::vector<Span> spans = cache ? cache->spans(clipLength) : std::vector<Span>{};
    {
        std::lock_guard lock(tables_->lock);
        tables_->spans.insert(url, std::move(spans));
    }
    fsdSlots_.release();
}

std::optional<std::vector<TelemetryStore::Span>> TelemetryStore::spansFor(const QString& url) const {
    std::lock_guard lock(tables_->lock);
    const auto it = tables_->spans.constFind(url);
    if (it == tables_->spans.constEnd()) return std::nullopt;
    return *it;
}

bool TelemetryStore::usedFSD(const QString& url) {
    const std::optional<QString> path = DriverAssistCache::pathFor(url);
    if (!path) return false;
    if (const auto cache = DriverAssistCache::load(*path)) return cache->usedFSD();
    if (Core::isDataless(url)) return false;  // never downloaded for this test
    // Spaces out whole-file reads while a library is scanned.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto reading = Telemetry::read(url);
    if (!reading) return false;
    const DriverAssistCache cache = DriverAssistCache::of(*reading);
    cache.save(*path);
    return cache.usedFSD();
}
