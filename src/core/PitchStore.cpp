/*
 * Answers pitch offsets from tracks held in memory, and fills that memory on one serial queue.
 * offset() marks an unknown clip as asked and queues measure(), which tries the cache file, then
 * the video, and stores the outcome in known_; prepare() runs the same measure() but waits for it.
 * Each job from offset() carries the turn it was asked in, so drop() only has to raise turn_ for
 * older jobs to give up.
 */
#include "core/PitchStore.h"

#include "core/Core.h"
#include "platform/CheckedFile.h"
#include "platform/Notify.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {
constexpr qint64 kCacheLimit = 32 * 1024 * 1024;

QByteArray encode(const PitchStore::Track& track) {
    QJsonArray t, off;
    for (double v : track.t) t.append(v);
    for (double v : track.off) off.append(v);
    return QJsonDocument(QJsonObject{{QStringLiteral("t"), t}, {QStringLiteral("off"), off}})
        .toJson(QJsonDocument::Compact);
}

std::optional<std::vector<double>> numbers(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    std::vector<double> out;
    for (const QJsonValue& v : value.toArray()) {
        // One wrong element rejects the whole list, since skipping it would pair later times with
        // the wrong offsets.
        if (!v.isDouble()) return std::nullopt;
        out.push_back(v.toDouble());
    }
    return out;
}

// A cache written by this store: both lists of numbers, equally long and not empty. Anything
// else is measured again.
std::optional<PitchStore::Track> decode(const QByteArray& bytes) {
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return std::nullopt;
    auto t = numbers(doc.object().value(QStringLiteral("t")));
    auto off = numbers(doc.object().value(QStringLiteral("off")));
    if (!t || !off || t->empty() || t->size() != off->size()) return std::nullopt;
    return PitchStore::Track{std::move(*t), std::move(*off)};
}
}  // namespace

double PitchStore::Track::at(double time) const {
    if (t.empty() || off.size() != t.size()) return 0;
    // The search needs ascending times. With t = {0, 0.5, 1}, time 0.2 gives off[1] and time 3
    // gives off[2].
    const auto it = std::lower_bound(t.begin(), t.end(), time);
    const size_t i = it == t.end() ? t.size() - 1 : size_t(it - t.begin());
    return off[i];
}

PitchStore& PitchStore::shared() {
    static PitchStore store;
    return store;
}

PitchStore::PitchStore() : queue_(QStringLiteral("zt.pitch"), Queue::Quality::userInitiated) {}

// Set before the members go: queue_ is destroyed first, and jobs still in it then see the flag at
// their first check.
PitchStore::~PitchStore() { closing_ = true; }

QString PitchStore::cachePath(const QString& clip) {
    return Core::shared().clipCache(QStringLiteral("pitch-test"), clip);
}

double PitchStore::offset(const QString& clip, double time) {
    std::shared_ptr<const Track> track;
    std::int64_t generation = 0;
    {
        std::lock_guard lock(lock_);
        // Copying the pointer keeps the track alive, so it can be searched after the lock is
        // released.
        if (const auto it = known_.constFind(clip); it != known_.constEnd()) track = *it;
        else if (asked_.contains(clip)) return 0;
        else {
            // Done under the same lock as the lookup, so two threads asking at once queue one job.
            asked_.insert(clip);
            generation = turn_;
        }
    }
    if (track) return track->at(time);
    queue_.async([this, clip, generation] {
        measure(clip, [this, generation] { return stale(generation); });
        Notify::post(QString::fromLatin1(changed));
    });
    return 0;
}

void PitchStore::prepare(const QStringList& clips) {
    for (const QString& clip : clips) {
        {
            std::lock_guard lock(lock_);
            // Marked as asked here too, so an offset() call during the measurement does not queue
            // the clip again.
            asked_.insert(clip);
            if (known_.contains(clip)) continue;
        }
        queue_.sync([this, &clip] { measure(clip, [this] { return closing_.load(); }); });
    }
}

void PitchStore::drop() {
    std::lock_guard lock(lock_);
    ++turn_;
    asked_.clear();
}

bool PitchStore::stale(std::int64_t generation) {
    if (closing_) return true;
    std::lock_guard lock(lock_);
    return turn_ != generation;
}

void PitchStore::measure(const QString& clip, const std::function<bool()>& stop) {
    if (stop()) return;
    {
        std::lock_guard lock(lock_);
        // Another job may have stored the clip while this one waited in the queue.
        if (known_.contains(clip)) return;
    }
    const QString cache = cachePath(clip);
    std::optional<Track> track;
    if (const auto bytes = CheckedFile::readBytes(cache, kCacheLimit)) track = decode(*bytes);
    if (!track) {
        track = read(clip, stop);
        if (track) CheckedFile::write(cache, encode(*track));  // whole or not at all
        else if (stop()) return;  // dropped: a later request measures it again
    }
    auto stored = std::make_shared<const Track>(track ? std::move(*track) : Track{});
    std::lock_guard lock(lock_);
    known_.insert(clip, std::move(stored));
}
