#pragma once
#include "DriveState.h"

#include <QString>
#include <optional>
#include <vector>

// Small front clips for the readout's tests: 64 x 48 at 10 pictures a second, so picture i lies
// at i / 10 s and the readout's keyframe i reads record i. Written once per test program.
namespace ReadoutClips {
// A clip whose picture i carries records[min(i, last)], `frames` pictures long (the records'
// count by default), named after `name` with "-front.mp4".
QString front(const QString& name, const std::vector<DriveState>& records, int frames = 0);
// A front clip without any driving data.
QString withoutData(const QString& name, int frames);
// A record of a car in D at `mph`, with a position (not 0, 0) and a heading.
DriveState driving(double mph, double heading = 90);
}  // namespace ReadoutClips

// A user default set for the scope, the earlier value restored after it.
class ScopedDefault {
public:
    ScopedDefault(const QString& key, const QString& value);
    ~ScopedDefault();

private:
    QString key_;
    std::optional<QString> old_;
};
