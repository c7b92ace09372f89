// Core's motion readings: one series per camera file, cached in the motion folder.
#include "core/Core.h"
#include "core/MotionCache.h"
#include "core/MotionGrid.h"
#include "media/FrameReader.h"

#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <latch>

namespace {
constexpr int kAttempts = 24;        // start times tried, kStartStep apart, before a file gives up
constexpr double kStartStep = 0.5;   // seconds

// One decoder thread, so six players keep their cores. Deblocking is skipped: on the benchmark's
// deblocked footage that saves a few per cent and moves no reading by more than 0.36 of 255
// (bench/README.md), far below what scores as movement.
constexpr FrameReader::Options kReading{.threads = 1, .skipLoopFilter = true};

void report(const char* what, const QString& path) {
    std::fprintf(stderr, "[motion] %s%s\n", what, qPrintable(path));
}
}  // namespace

std::map<QString, Core::MotionSeries> Core::motion(const std::map<QString, QString>& files) {
    std::map<QString, MotionSeries> result;
    std::mutex lock;  // guards result while the reads run
    std::vector<std::pair<QString, QString>> reads;  // key, resolved path
    for (const auto& [key, path] : files) {
        result[key];
        const auto resolved = allowed(path);
        if (resolved && isClip(QFileInfo(*resolved).fileName())) reads.emplace_back(key, *resolved);
    }
    std::latch done(std::ptrdiff_t(reads.size()));
    for (const auto& read : reads) {
        motionQueue_.add([&result, &lock, &done, read] {
            MotionSeries series = motionDiffs(read.second);
            {
                std::lock_guard guard(lock);
                result[read.first] = std::move(series);
            }
            done.count_down();
        });
    }
    done.wait();
    return result;
}

Core::MotionSeries Core::motionDiffs(const QString& path) {
    const QString cache = MotionCache::pathFor(path);
    if (auto cached = MotionCache::load(cache)) return std::move(*cached);

    for (int i = 0; i < kAttempts; ++i) {
        const double start = i * kStartStep;
        FrameReader reader(path, start, kReading);
        if (!reader.hasVideo()) {
            if (i == 0) {
                report("no video track in ", path);
                return {};
            }
            break;
        }
        if (!reader.ok()) break;
        MotionSeries readings = readDiffs(reader, start);
        if (readings.empty()) {
            // Read to its end without a fault: a later start can only see fewer pictures.
            if (reader.error().isEmpty()) break;
            continue;
        }
        MotionSeries series(size_t(std::lround(start * 4)), 0.0);
        series.insert(series.end(), readings.begin(), readings.end());
        MotionCache::save(cache, series);
        return series;
    }
    report("no frames from ", path);
    return {};
}

Core::MotionSeries Core::readDiffs(FrameReader& reader, double start) {
    MotionSeries readings;
    QuarterSteps steps(start);
    LumaGrid grids[2];
    LumaGrid* current = &grids[0];
    LumaGrid* previous = &grids[1];
    bool hasPrevious = false;
    while (reader.next() == FrameReader::Result::frame) {
        if (!steps.take(reader.time())) continue;
        const auto luma = reader.luma();
        if (!luma) continue;  // a picture whose brightness cannot be read is passed over like a missing one
        current->fill(*luma);
        if (hasPrevious) readings.push_back(LumaGrid::change(*previous, *current));
        std::swap(current, previous);
        hasPrevious = true;
    }
    return readings;
}
