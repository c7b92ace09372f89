#pragma once
#include "core/EventTimeline.h"
#include "media/Asset.h"

#include <QStringList>
#include <optional>
#include <utility>

// Opens every camera file of a recording and lays its clips out as a timeline.
class EventLoader {
public:
    // Every clip plays from this far into its files (0.05 s).
    static MediaTime skip() { return MediaTime(5, 100); }

    struct Clip {
        QDateTime start;
        std::map<Camera, QString> files;
        bool isRecent = false;  // build() always plays clips as not recent
    };

    // Blocks until every file is opened and measured; run it off the main thread. Clips without
    // a front file are dropped unopened. Nullopt when no slot results. The asset map also holds
    // the files that failed to load.
    static std::optional<std::pair<EventTimeline, AssetMap>> build(const std::vector<Clip>& clips);

    // One asset per distinct path, with at most `concurrency` opens in flight.
    static AssetMap loadAssets(const QStringList& paths, int concurrency = 24);

    // Slots for the clips whose measured files give a length above the skip.
    static std::pair<std::vector<Slot>, MediaTime> makeSlots(const std::vector<Clip>& clips,
                                                            const AssetMap& assets);
};
