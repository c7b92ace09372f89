/*
 * Writes small clips for the readout's tests into one temporary folder that lives until the
 * program ends, and sets user defaults for the length of a scope. The clip functions fill in a
 * plan and pass it on to be written.
 */
#include "ReadoutClips.h"

#include "ClipWriter.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace ReadoutClips {
namespace {
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The name alone picks the file: a later call with the same name gets the first clip back,
// whatever its plan, so different records need different names.
QString write(const QString& name, ClipPlan plan) {
    const QString path = folder().filePath(name + "-front.mp4");
    if (QFile::exists(path)) return path;
    plan.width = 64;
    plan.height = 48;
    plan.fps = 10;
    const FootageResult written = ClipWriter::write(path, plan);
    EXPECT_TRUE(written.ok()) << written.error.toStdString();
    return path;
}
}  // namespace

QString front(const QString& name, const std::vector<DriveState>& records, int frames) {
    ClipPlan plan;
    plan.seconds = (frames > 0 ? frames : int(records.size())) / 10.0;
    // Holds a copy of the records and repeats the last one for later frames; the records must not
    // be empty.
    plan.record = [records](int64_t frame) { return records[size_t(std::min<int64_t>(frame, int64_t(records.size()) - 1))]; };
    return write(name, plan);
}

QString withoutData(const QString& name, int frames) {
    ClipPlan plan;
    plan.seconds = frames / 10.0;
    plan.drivingData = false;
    return write(name, plan);
}

DriveState driving(double mph, double heading) {
    DriveState d;
    d.gear = 1;
    d.speed = float(mph / 2.23694);
    d.lat = 37.77;
    d.lon = -122.42;
    d.heading = heading;
    return d;
}
}  // namespace ReadoutClips

ScopedDefault::ScopedDefault(const QString& key, const QString& value) : key_(key), old_(Defaults::standard().string(key)) {
    Defaults::standard().set(key, value);
}

ScopedDefault::~ScopedDefault() {
    // A key that had no value is removed again, not left with an empty one.
    if (old_) Defaults::standard().set(key_, *old_);
    else Defaults::standard().remove(key_);
}
