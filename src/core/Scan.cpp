// Core's folder scan members; the scan itself is FolderScan.
#include "core/Core.h"
#include "core/FolderScan.h"
#include "platform/Cloud.h"

#include <QFile>
#include <QJsonArray>
#include <fcntl.h>

ScanResult Core::scan(const QString& path) { return FolderScan(*this, path).run(); }

Core::ScanProgress Core::scanProgress() const {
    // Both counters are copied under one lock, so the pair belongs to the same moment.
    std::lock_guard guard(lock_);
    return {scanFound_, scanChecked_};
}

void Core::cancelScan() {
    std::lock_guard guard(lock_);
    ++scanGen_;
}

bool Core::isPlain(const QString& path) {
    // AT_FDCWD resolves a relative path against the working directory. The encoded name is a
    // temporary that lives until the call returns, so the pointer must not be kept.
    return FolderScan::startsWithFileTypeBox(AT_FDCWD, QFile::encodeName(path).constData());
}

bool Core::isDataless(const QString& path) { return Cloud::current()->isDataless(path); }

QJsonObject ScanResult::json() const {
    // A cancelled result carries no counts or events, even if those members were filled.
    if (cancelled) return {{"cancelled", true}};
    QJsonArray list;
    for (const EventRecord& event : events) list.append(event.json());
    return {{"events", list},
            {"encrypted", encrypted},
            {"plain", plain},
            {"cloud", cloud},
            {"cloudDir", QJsonArray::fromStringList(cloudDir)}};
}
