// The motion scan of a generated 10-minute recording (ten one-minute clips of six 1448 x 938
// cameras at 36 fps) as the window runs it, clip after clip through Core::motion, against
// decoding the same 60 files with `ffmpeg -threads 1 -f null` one after another (the decode
// floor); then what skipping H.264 deblocking would change and save; then the 60 s playback
// recording played on the real players while the scan runs beside it.
#include "support/BenchData.h"
#include "support/BenchMeasure.h"
#include "support/BenchPlayback.h"

#include "core/Core.h"
#include "core/ScanResult.h"
#include "media/FrameReader.h"
#include "platform/HostClock.h"

#include <QApplication>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <latch>
#include <thread>

namespace {
using Files = std::map<QString, QString>;  // one clip: camera key -> path
using Series = std::map<QString, Core::MotionSeries>;  // path -> series

// A support folder of its own, so no cache of an earlier phase answers.
void freshSupport(const QTemporaryDir& home, const char* name) {
    qputenv("ZENTREL_SUPPORT", QFile::encodeName(home.filePath(QString::fromLatin1(name))));
}

struct Timed {
    double cpu = 0, wall = 0;
};

// Every clip through Core::motion in order, as the window's scan does.
Timed scanAll(const std::vector<Files>& clips, Series* out, const std::atomic<bool>* stop = nullptr,
              std::atomic<int>* done = nullptr) {
    const double cpu = processCpu(), wall = HostClock::now();
    for (const Files& files : clips) {
        if (stop && *stop) break;
        const auto result = Core::shared().motion(files);
        if (out)
            for (const auto& [key, series] : result) (*out)[files.at(key)] = series;
        if (done) ++*done;
    }
    return {processCpu() - cpu, HostClock::now() - wall};
}

// Every file read with `options`, three at a time, without the cache.
Timed readAll(const std::vector<QString>& paths, FrameReader::Options options, Series* out) {
    const double cpu = processCpu(), wall = HostClock::now();
    std::mutex lock;
    {
        Queue::Operations queue(QStringLiteral("bench.motion"), 3);
        for (const QString& path : paths) {
            queue.add([&, path] {
                FrameReader reader(path, 0, options);
                Core::MotionSeries series = Core::readDiffs(reader, 0);
                std::lock_guard guard(lock);
                (*out)[path] = std::move(series);
            });
        }
    }
    return {processCpu() - cpu, HostClock::now() - wall};
}

struct Difference {
    double most = 0;
    long long over = 0, readings = 0, lengthMismatches = 0;
};

Difference compare(const Series& a, const Series& b) {
    Difference d;
    for (const auto& [path, x] : a) {
        const Core::MotionSeries& y = b.at(path);
        if (x.size() != y.size()) ++d.lengthMismatches;
        for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
            const double diff = std::abs(x[i] - y[i]);
            d.most = std::max(d.most, diff);
            d.over += diff > 0.5;
            ++d.readings;
        }
    }
    return d;
}
}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    freshSupport(home, "support-scan");
    QApplication app(argc, argv);
    const QString root = tenMinuteEvent();
    const auto playback = playbackFootage(QCoreApplication::applicationDirPath() + "/footage-playback");
    if (!playback) return 1;
    const ScanResult scan = Core::shared().scan(root);
    if (scan.events.size() != 1 || scan.events.front().clips.size() != 10) {
        std::printf("unexpected scan of %s\n", qPrintable(root));
        return 1;
    }
    Core::shared().allow(root);
    std::vector<Files> clips;
    std::vector<QString> paths;
    for (const ClipRecord& clip : scan.events.front().clips) {
        Files files;
        for (const auto& [key, path] : clip.files) {
            files[key] = path;
            paths.push_back(path);
        }
        clips.push_back(files);
    }

    std::printf("motion scan of a 10-minute recording: ten clips of six cameras, 1448x938 at 36 fps (%u hardware threads)\n",
                std::thread::hardware_concurrency());
    std::printf("load average before %s\n", qPrintable(loadAverage()));
    Series scanned;
    const Timed scanTime = scanAll(clips, &scanned);
    long long readings = 0;
    for (const auto& [path, series] : scanned) readings += (long long)series.size();
    std::printf("  scan (Core::motion, three files at once)   CPU %.2f s in %.2f s, %lld readings of %zu files\n",
                scanTime.cpu, scanTime.wall, readings, scanned.size());

    double floorCpu = 0;
    const double floorStart = HostClock::now();
    for (const QString& path : paths) {
        const double cpu = ffmpegDecodeCpu(path);
        if (cpu < 0) {
            std::printf("ffmpeg failed on %s\n", qPrintable(path));
            return 1;
        }
        floorCpu += cpu;
    }
    std::printf("  floor (ffmpeg -threads 1, one after another) CPU %.2f s in %.2f s\n", floorCpu, HostClock::now() - floorStart);
    std::printf("  scan CPU / floor CPU                        %.3f\n", scanTime.cpu / floorCpu);

    Series plain, skipped;
    const Timed plainTime = readAll(paths, {.threads = 1, .skipLoopFilter = false}, &plain);
    const Timed skipTime = readAll(paths, {.threads = 1, .skipLoopFilter = true}, &skipped);
    const Difference d = compare(plain, skipped);
    std::printf("skipping the loop filter (readings without the cache, three files at once)\n");
    std::printf("  with deblocking      CPU %.2f s in %.2f s\n", plainTime.cpu, plainTime.wall);
    std::printf("  without              CPU %.2f s in %.2f s  (saves %.1f %%)\n", skipTime.cpu, skipTime.wall,
                100 * (1 - skipTime.cpu / plainTime.cpu));
    std::printf("  readings compared %lld: largest change %.2f, %lld above 0.5, %lld series of another length\n",
                d.readings, d.most, d.over, d.lengthMismatches);
    std::printf("  scan's readings against these: largest change %.2f\n", compare(scanned, plain).most);

    // Playback with the scan beside it, as when a recording is opened with the scan on.
    freshSupport(home, "support-beside");
    std::atomic<bool> stop{false};
    std::atomic<int> scannedDuring{0};
    std::thread scanner([&] { scanAll(clips, nullptr, &stop, &scannedDuring); });
    std::printf("playback of the 60 s recording (six cameras 1448x938, 36 fps) while the scan runs\n");
    std::printf("  load average before %s\n", qPrintable(loadAverage()));
    const auto played = measurePlayback(app, *playback);
    const int during = scannedDuring;
    stop = true;
    scanner.join();
    if (!played) return 1;
    printPlayback(*played);
    std::printf("  clips scanned meanwhile   %d of %zu\n", during, clips.size());
    std::printf("load average after %s\n", qPrintable(loadAverage()));
    return 0;
}
