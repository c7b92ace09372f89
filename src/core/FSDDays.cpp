/*
 * Sorts front-camera files by day and recording, tests them one at a time on a background queue
 * and posts each find to the main thread. A turn number ties the steps together: start() raises
 * it, and a scan or report holding an older number gives up. The scan fills its own set of days
 * and posts copies, so the public sets change on the main thread alone and need no lock.
 */
#include "core/FSDDays.h"

#include "core/TelemetryStore.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <cstring>

FSDDays::FSDDays() : queue_(QStringLiteral("zt.fsddays"), Queue::Quality::background) {}

FSDDays::~FSDDays() {
    std::lock_guard lock(lock_);
    // The lock is released when this body ends, before queue_ joins the scan, which takes the same
    // lock to see the new turn.
    ++turn_;
}

FSDDays::Grouping FSDDays::group(const std::vector<EventRecord>& records) {
    Grouping grouping;
    for (const EventRecord& record : records) {
        if (record.kind == QStringLiteral("Sentry") || record.id.isEmpty()) continue;
        Entry entry{record.id, {}};
        for (const ClipRecord& clip : record.clips) {
            const auto front = clip.files.find(QStringLiteral("front"));
            if (clip.date.isEmpty() || front == clip.files.end()) continue;
            entry.clips.push_back({clip.date, front->second});
        }
        if (entry.clips.empty()) continue;
        // A recording running from 2024-03-01 into 2024-03-02 is filed under the first day, while
        // its clips keep their own dates.
        const QString day = entry.clips.front().day;
        grouping[day].push_back(std::move(entry));
    }
    return grouping;
}

std::uint64_t FSDDays::signatureOf(const Grouping& grouping) {
    // Length-prefixed fields, so no two groupings feed the same bytes.
    QByteArray fed;
    QDataStream out(&fed, QIODevice::WriteOnly);
    for (const auto& [day, entries] : grouping) {
        out << day;
        std::vector<const Entry*> byId;
        for (const Entry& entry : entries) byId.push_back(&entry);
        // Sorting by id keeps the signature the same when a day's recordings merely arrive in
        // another order.
        std::stable_sort(byId.begin(), byId.end(), [](const Entry* a, const Entry* b) { return a->id < b->id; });
        for (const Entry* entry : byId) {
            out << entry->id << quint64(entry->clips.size());
            for (const Entry::Clip& clip : entry->clips) out << clip.path;
        }
    }
    const QByteArray digest = QCryptographicHash::hash(fed, QCryptographicHash::Sha1);
    std::uint64_t signature = 0;
    std::memcpy(&signature, digest.constData(), sizeof signature);
    return signature;
}

void FSDDays::start(const std::vector<EventRecord>& records) {
    Grouping grouping = group(records);
    const std::uint64_t signature = signatureOf(grouping);
    std::int64_t generation = 0;
    {
        std::lock_guard lock(lock_);
        // signature_ is unset before the first call, so that call goes on even with no records.
        if (signature_ == signature) return;
        signature_ = signature;
        generation = ++turn_;
    }
    found.clear();
    foundEvents.clear();
    if (onChange) onChange(found, foundEvents);
    queue_.async([this, grouping = std::move(grouping), generation] { scan(grouping, generation); });
}

std::int64_t FSDDays::currentTurn() {
    std::lock_guard lock(lock_);
    return turn_;
}

void FSDDays::scan(const Grouping& grouping, std::int64_t generation) {
    QSet<QString> days;
    for (auto day = grouping.rbegin(); day != grouping.rend(); ++day) {  // newest first
        for (const Entry& entry : day->second) {
            bool entryFound = false;
            for (const Entry::Clip& clip : entry.clips) {
                if (currentTurn() != generation) return;
                // A recording already marked on this day needs no more of its clips there.
                if (entryFound && days.contains(clip.day)) continue;
                if (!TelemetryStore::usedFSD(clip.path)) continue;
                // The clip's own day, not the group's, so a recording that crosses midnight can
                // mark both days.
                days.insert(clip.day);
                entryFound = true;
                QMetaObject::invokeMethod(
                    &context_, [this, generation, days, id = entry.id] { report(generation, days, id); },
                    Qt::QueuedConnection);
            }
        }
    }
}

void FSDDays::report(std::int64_t generation, const QSet<QString>& days, const QString& id) {
    // Checked again here because a report may already be queued when start() empties the sets, and
    // would refill them with old finds.
    if (currentTurn() != generation) return;  // a newer scan has started
    // Replacing the set loses nothing, since a scan's days only grow.
    found = days;
    foundEvents.insert(id);
    if (onChange) onChange(found, foundEvents);
}
