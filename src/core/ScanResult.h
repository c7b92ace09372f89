#pragma once
#include "core/EventRecord.h"

#include <QJsonObject>
#include <QStringList>
#include <vector>

// What a folder scan returns: the recordings and the counts of a completed scan, or only
// `cancelled`. `json()` is the keyed form: {"cancelled": true}, or "events", "encrypted",
// "plain", "cloud" and "cloudDir".
struct ScanResult {
    bool cancelled = false;
    std::vector<EventRecord> events;  // newest first
    int encrypted = 0;                // clip-named files that are neither MP4 nor placeholders
    int plain = 0;                    // clip-named files less the encrypted ones
    int cloud = 0;                    // placeholders among them, kept in the events
    QStringList cloudDir;             // car folders whose footage is only in the cloud
    int unopened = 0;                 // folders in the tree that could not be opened (not in json())

    QJsonObject json() const;
};
