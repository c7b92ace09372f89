#pragma once
#include "core/Telemetry.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// What one clip's driver-assist cache file in Core::motionDir() holds: the clip's picture
// count and the change points of the driver-assist state, {"frames": n, "ap": [[frame, ap],
// ...]}. Written once, when the clip is first read for its spans or its FSD test, and read
// instead of the clip from then on.
struct DriverAssistCache {
    struct Row {
        std::int64_t frame = 0;
        std::int64_t ap = 0;
    };

    std::int64_t frames = 0;
    std::vector<Row> rows;

    // key + "-t.json" in the motion folder, the key made from the path as given, the file's
    // size and modification time; nullopt when the file's attributes cannot be read.
    static std::optional<QString> pathFor(const QString& clip);
    // The cache at `path`; nullopt when it is missing, unreadable or not a JSON object. A
    // "frames" that is not an integer reads as 0; rows that are not two integers are left out.
    static std::optional<DriverAssistCache> load(const QString& path);
    // The change points of a reading: the first sample, then each whose ap differs from the
    // sample before it.
    static DriverAssistCache of(const Telemetry::Result& reading);
    // Writes the file, creating the motion folder first; a failure leaves no file and is ignored.
    void save(const QString& path) const;

    // Where any driver-assist state (FSD, Autosteer, TACC) is on, in seconds over a clip of
    // `clipLength`, spans that start at most 0.6 s after the previous one ends merged into it.
    // Empty without frames or rows, or when clipLength is not a positive number.
    std::vector<std::pair<double, double>> spans(double clipLength) const;
    // Whether some row has state 1 (FSD).
    bool usedFSD() const;
};
