/*
 * Collects the clips that opening a recording needs. gather passes each record through entry,
 * which drops those without a finite start, and for a saved or sentry event then searches the list
 * for the recording that follows. The count it keeps of added clips is the number afterNote can
 * word, while placeholders checks the files of finished clips. No state is shared between calls.
 */
#include "app/OpenClips.h"

#include "core/Core.h"

#include <cmath>

namespace {
bool isEvent(const QString& kind) { return kind == QLatin1String("Saved") || kind == QLatin1String("Sentry"); }
}  // namespace

std::optional<EventLoader::Clip> OpenClips::entry(const ClipRecord& record) {
    if (!std::isfinite(record.ts)) return std::nullopt;
    EventLoader::Clip clip;
    clip.start = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(record.ts)));
    for (const auto& [key, path] : record.files)
        if (const auto camera = Cameras::from(key)) clip.files[*camera] = path;
    return clip;
}

OpenClips::List OpenClips::gather(const EventRecord& event, const std::vector<EventRecord>& allEvents) {
    List list;
    for (const ClipRecord& record : event.clips)
        if (auto clip = entry(record)) list.clips.push_back(std::move(*clip));
    if (!isEvent(event.kind) || event.clips.empty() || !std::isfinite(event.clips.back().ts)) return list;

    const double last = event.clips.back().ts;
    for (const EventRecord& other : allEvents) {
        if (isEvent(other.kind) || other.clips.empty()) continue;
        const double first = other.clips.front().ts;
        // With the last clip starting at 1,000,000 ms, a recording starting at 1,080,000 still
        // qualifies; one at 1,080,001 or at exactly 1,000,000 doesn't.
        if (!std::isfinite(first) || !(last < first && first - last <= carryWindowMs)) continue;
        // The limit applies to the records looked at, so fewer clips are carried when entry
        // rejects some.
        const size_t count = std::min(other.clips.size(), size_t(carryLimit));
        for (size_t i = 0; i < count; ++i) {
            if (auto clip = entry(other.clips[i])) {
                list.clips.push_back(std::move(*clip));
                ++list.carried;
            }
        }
        // Only the first match in list order is used, even if a later one starts sooner.
        break;
    }
    return list;
}

QString OpenClips::afterNote(int carried) {
    if (carried <= 0) return QString();
    return QStringLiteral(" Then %1 more clip%2 of footage that carries on from it.")
        .arg(carried)
        .arg(carried == 1 ? QString() : QStringLiteral("s"));
}

QStringList OpenClips::placeholders(const std::vector<EventLoader::Clip>& clips) {
    QStringList files;
    for (const EventLoader::Clip& clip : clips)
        for (const auto& [camera, path] : clip.files)
            if (Core::isDataless(path)) files << path;
    return files;
}
