/*
 * Opens the camera files of a recording on several threads, then places its clips one after
 * another on a single timeline. The measured durations decide each slot's length, so all files
 * must be loaded before the slots are made.
 */
#include "core/EventLoader.h"

#include <QSet>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

std::optional<std::pair<EventTimeline, AssetMap>> EventLoader::build(const std::vector<Clip>& clips) {
    std::vector<Clip> kept;
    for (const Clip& clip : clips)
        if (clip.files.count(Camera::front)) kept.push_back({clip.start, clip.files, false});
    if (kept.empty()) return std::nullopt;

    QStringList paths;
    for (const Clip& clip : kept)
        for (const auto& [camera, path] : clip.files) paths << path;
    AssetMap assets = loadAssets(paths, 24);

    auto [slots, total] = makeSlots(kept, assets);
    if (slots.empty()) return std::nullopt;
    EventTimeline timeline;
    timeline.slots = std::move(slots);
    timeline.total = total;
    return std::make_pair(std::move(timeline), std::move(assets));
}

AssetMap EventLoader::loadAssets(const QStringList& paths, int concurrency) {
    // Removing duplicates opens a shared path once. The set's order is arbitrary, which does no
    // harm because results are stored by path.
    const QStringList distinct = QSet<QString>(paths.begin(), paths.end()).values();
    AssetMap assets;
    std::mutex lock;  // guards assets
    std::atomic<qsizetype> next{0};
    auto worker = [&] {
        // The atomic increment hands each index to one worker alone, and a worker ends when the
        // indexes run out.
        for (qsizetype i; (i = next++) < distinct.size();) {
            // Loaded before the lock is taken, so that files open in parallel and only the
            // insertion waits.
            Asset asset = Asset::load(distinct[i]);
            std::lock_guard guard(lock);
            assets.insert(distinct[i], std::move(asset));
        }
    };
    // Six paths with a concurrency of 24 start six threads. No paths start none, and the direct
    // worker call below then returns at once.
    const int threads = int(std::min<qsizetype>(std::max(1, concurrency), distinct.size()));
    std::vector<std::thread> pool;
    try {
        for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones started share the work, or this thread does it.
    }
    if (pool.empty()) worker();
    // The workers use this function's local variables, so all must finish before it returns.
    for (auto& thread : pool) thread.join();
    return assets;
}

std::pair<std::vector<Slot>, MediaTime> EventLoader::makeSlots(const std::vector<Clip>& clips,
                                                              const AssetMap& assets) {
    std::vector<Slot> slots;
    MediaTime total = MediaTime::zero();
    for (const Clip& clip : clips) {
        Slot slot;
        slot.wallStart = clip.start;
        slot.urls = clip.files;
        slot.isRecent = clip.isRecent;
        std::optional<MediaTime> shortest;
        for (const auto& [camera, path] : clip.files) {
            const auto it = assets.constFind(path);
            // An unmeasured file stays in the slot's urls but gets no rawDuration and does not
            // affect the length.
            if (it == assets.constEnd() || !it->duration.isNumeric()) continue;
            slot.rawDuration[camera] = it->duration;
            shortest = shortest ? min(*shortest, it->duration) : it->duration;
        }
        // The shortest camera sets the length, so no measured file runs out early: 60 s and 59.5 s
        // give 59.45 s after the skip. A clip dropped here leaves no gap, since total has not
        // advanced.
        if (!shortest || *shortest <= skip()) continue;
        slot.length = *shortest - skip();
        slot.timelineStart = total;
        total = total + slot.length;
        slots.push_back(std::move(slot));
    }
    return {std::move(slots), total};
}
