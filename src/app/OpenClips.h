#pragma once
#include "core/EventLoader.h"
#include "core/EventRecord.h"

#include <QString>
#include <QStringList>
#include <vector>

// What opening a recording hands to the build: its clips, and after a saved or sentry event
// the footage the car went on recording. Pure; any thread.
class OpenClips {
public:
    // At most this many clips of the following recording are carried over...
    static constexpr int carryLimit = 10;
    // ...when it begins after the start of the event's last clip and at most this long after.
    static constexpr double carryWindowMs = 80000;

    struct List {
        std::vector<EventLoader::Clip> clips;  // the recording's own, then the carried ones
        int carried = 0;
    };

    // A clip record as the build takes it; files of keys that name no camera are left out.
    // Nullopt for a record without a usable start.
    static std::optional<EventLoader::Clip> entry(const ClipRecord& record);
    // `event`'s clips, and for a "Saved" or "Sentry" event those of the first recording of
    // `allEvents` (in list order) of another kind that begins within the carry window.
    static List gather(const EventRecord& event, const std::vector<EventRecord>& allEvents);
    // The sentence the start message ends with: "" without carried clips, else
    // " Then N more clip(s) of footage that carries on from it."
    static QString afterNote(int carried);
    // The files of `clips` that are cloud placeholders, in clip and camera order.
    static QStringList placeholders(const std::vector<EventLoader::Clip>& clips);
};
