#pragma once
#include <QString>
#include <optional>
#include <vector>

// The motion cache of one camera file: key + ".json" in Core::motionDir(), holding the file's
// motion series as one JSON array of numbers without spaces ([0,0,1.37,0.42]). Written once,
// when the series is first read from the video, and read instead of the video from then on.
namespace MotionCache {

// The cache path of `file` (the path as given): its key from the file's size and modification
// time, or from 0 and 0.0 when they cannot be read.
QString pathFor(const QString& file);

// The series the cache at `path` holds; nullopt when it is missing, unreadable, larger than any
// series of ours, or anything but a JSON array of numbers (a half-written file included).
std::optional<std::vector<double>> load(const QString& path);

// Writes the series whole or not at all (a crash mid-write leaves the old state), creating the
// motion folder; a failure is ignored.
void save(const QString& path, const std::vector<double>& series);

}  // namespace MotionCache
