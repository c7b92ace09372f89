/*
 * Helpers for tests that need generated footage: they split one loop of a seed's scripted drive
 * into stretches of equal assist state, point ZENTREL_SUPPORT at a temporary folder, and write
 * clips to disk.
 */
#include "FootageFixtures.h"

#include "DriveScript.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <stdexcept>

std::vector<DriveRun> driveRuns(std::uint32_t seed) {
    const DriveScript script(seed);
    constexpr double fps = 36;
    std::vector<DriveRun> runs;
    for (int i = 0; i < int(script.loopLength() * fps); ++i) {
        const double t = i / fps;
        const std::int64_t ap = script.state(t).ap;
        if (runs.empty() || runs.back().ap != ap) runs.push_back({t, t, ap});
        // The end moves one picture past the latest match, so a stretch of a single picture at 1 s
        // runs from 1 to 1 + 1/36 s.
        runs.back().end = t + 1 / fps;
    }
    return runs;
}

DriveRun runOf(std::int64_t ap, std::uint32_t seed, double seconds) {
    for (const DriveRun& run : driveRuns(seed))
        if (run.ap == ap && run.end - run.first >= seconds) return run;
    throw std::logic_error("the drive has no such stretch");
}

ScopedSupport::ScopedSupport() { setenv("ZENTREL_SUPPORT", QFile::encodeName(dir_.path()).constData(), 1); }
ScopedSupport::~ScopedSupport() { unsetenv("ZENTREL_SUPPORT"); }

QString writeClip(const QString& path, const ClipPlan& plan) {
    const FootageResult written = ClipWriter::write(path, plan);
    EXPECT_TRUE(written.ok()) << written.error.toStdString();
    return path;
}
