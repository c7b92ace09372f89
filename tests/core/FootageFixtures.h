#pragma once
#include "ClipWriter.h"

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

// Stretches of one seed's scripted drive with one driver-assist state, as a clip at 36 pictures
// a second records them: `first` is the first picture time with the state, `end` the first
// picture time after the stretch.
struct DriveRun {
    double first = 0;
    double end = 0;
    std::int64_t ap = 0;
};
std::vector<DriveRun> driveRuns(std::uint32_t seed);
// The first stretch with `ap` of at least `seconds`.
DriveRun runOf(std::int64_t ap, std::uint32_t seed, double seconds = 3);

// A support folder of the test's own (ZENTREL_SUPPORT), so cache files never meet another
// test's; restored on destruction.
class ScopedSupport {
public:
    ScopedSupport();
    ~ScopedSupport();
    ScopedSupport(const ScopedSupport&) = delete;
    ScopedSupport& operator=(const ScopedSupport&) = delete;

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Writes one generated clip (asserting success) and answers its path.
QString writeClip(const QString& path, const ClipPlan& plan);
