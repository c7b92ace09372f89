// The motion scan of a generated 10-minute recording (ten one-minute clips of six 1448 x 938
// cameras at 36 fps) as the window runs it, clip after clip through Core::motion, against
// decoding the same files with `ffmpeg -threads 1 -f null` one after another (the decode floor),
// clip by clip in turn so that the machine's changing load falls on both alike; what skipping
// H.264 deblocking would change and save; and the 60 s playback recording played on the real
// players alone and then while the scan runs beside it. Two recordings: the other benchmarks' footage
// (constant quality, x264's fastest preset, which codes no deblocking) and one closer to the
// car's files (4.5 Mbit/s, deblocked).
#include "support/BenchData.h"
#include "support/BenchProcess.h"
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
#include <thread>

namespace {
using Files = std::map<QString, QString>;              // one clip: camera key -> path
using Series = std::map<QString, Core::MotionSeries>;  // path -> series

QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

// A support folder of its own, so no cache of an earlier run answers.
void freshSupport(const QString& name) { qputenv("ZENTREL_SUPPORT", QFile::encodeName(home().filePath(name))); }

std::optional<std::vector<Files>> clipsOf(const QString& root) {
    const ScanResult scan = Core::shared().scan(root);
    if (scan.events.size() != 1 || scan.events.front().clips.size() != 10) {
        std::printf("unexpected scan of %s\n", qPrintable(root));
        return std::nullopt;
    }
    Core::shared().allow(root);
    std::vector<Files> clips;
    for (const ClipRecord& clip : scan.events.front().clips) clips.push_back(clip.files);
    return clips;
}

// Every clip through Core::motion in order, as the window's scan does, until `stop`.
void scanAll(const std::vector<Files>& clips, const std::atomic<bool>& stop, std::atomic<int>& done) {
    for (const Files& files : clips) {
        if (stop) return;
        Core::shared().motion(files);
        ++done;
    }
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

// The scan against the floor, then deblocking skipped against kept; false when ffmpeg fails.
bool measure(const char* title, const std::vector<Files>& clips, const QString& support) {
    std::printf("%s\n  load average before %s\n", title, qPrintable(loadAverage()));
    freshSupport(support);
    double scanCpu = 0, scanWall = 0, floorCpu = 0, floorWall = 0;
    Series scanned;
    std::vector<QString> paths;
    for (const Files& files : clips) {
        const double cpu = processCpu(), wall = HostClock::now();
        const auto result = Core::shared().motion(files);
        scanCpu += processCpu() - cpu;
        scanWall += HostClock::now() - wall;
        const double floorStart = HostClock::now();
        for (const auto& [key, path] : files) {
            const double c = ffmpegDecodeCpu(path);
            if (c < 0) {
                std::printf("ffmpeg failed on %s\n", qPrintable(path));
                return false;
            }
            floorCpu += c;
            scanned[path] = result.at(key);
            paths.push_back(path);
        }
        floorWall += HostClock::now() - floorStart;
    }
    long long readings = 0;
    for (const auto& [path, series] : scanned) readings += (long long)series.size();
    std::printf("  scan (Core::motion, three files at once)     CPU %6.2f s in %5.2f s, %lld readings of %zu files\n",
                scanCpu, scanWall, readings, scanned.size());
    std::printf("  floor (ffmpeg -threads 1, one after another) CPU %6.2f s in %5.2f s\n", floorCpu, floorWall);
    std::printf("  scan CPU / floor CPU                         %.3f\n", scanCpu / floorCpu);

    // Each file read both ways on one thread, in alternating order, three files at once.
    Series kept, skipped;
    double keptCpu = 0, skippedCpu = 0;
    std::mutex lock;  // guards the four above
    const double wall = HostClock::now();
    {
        Queue::Operations queue(QStringLiteral("bench.motion"), 3);
        for (size_t i = 0; i < paths.size(); ++i) {
            queue.add([&, path = paths[i], skipFirst = i % 2 == 1] {
                for (const bool skip : {skipFirst, !skipFirst}) {
                    const double cpu = threadCpu();
                    FrameReader reader(path, 0, {.threads = 1, .skipLoopFilter = skip});
                    Core::MotionSeries series = Core::readDiffs(reader, 0);
                    const double used = threadCpu() - cpu;
                    std::lock_guard guard(lock);
                    (skip ? skippedCpu : keptCpu) += used;
                    (skip ? skipped : kept)[path] = std::move(series);
                }
            });
        }
    }
    const Difference d = compare(kept, skipped);
    std::printf("  deblocking kept / skipped (both in %.1f s)   CPU %6.2f s / %6.2f s: skipping saves %.1f %%\n",
                HostClock::now() - wall, keptCpu, skippedCpu, 100 * (1 - skippedCpu / keptCpu));
    std::printf("  readings compared %lld: largest change %.2f, %lld above 0.5, %lld series of another length\n",
                d.readings, d.most, d.over, d.lengthMismatches);
    std::printf("  the scan's readings against those kept: largest change %.2f\n", compare(scanned, kept).most);
    std::printf("  load average after %s\n", qPrintable(loadAverage()));
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come, also into a file
    freshSupport("support");
    QApplication app(argc, argv);
    const auto constant = clipsOf(tenMinuteEvent());
    const auto carRate = clipsOf(tenMinuteEvent(QStringLiteral("motion-tree"), 4'500'000, QStringLiteral("veryfast")));
    const auto playback = playbackFootage(QCoreApplication::applicationDirPath() + "/footage-playback");
    if (!constant || !carRate || !playback) return 1;

    std::printf("motion scan of a 10-minute recording: ten clips of six cameras, 1448x938 at 36 fps (%d cores of its affinity)\n",
                affinityCores());

    // Playback alone, then with the scan beside it, as when a recording is opened with the scan on.
    std::printf("playback of the 60 s recording (six cameras 1448x938, 36 fps) alone\n");
    std::printf("  load average before %s\n", qPrintable(loadAverage()));
    const auto alone = measurePlayback(app, *playback);
    if (!alone) return 1;
    printPlayback(*alone);
    freshSupport("support-beside");
    std::atomic<bool> stop{false};
    std::atomic<int> scanned{0};
    std::printf("the same while the 4.5 Mbit/s recording is scanned\n");
    std::printf("  load average before %s\n", qPrintable(loadAverage()));
    std::thread scanner([&] { scanAll(*carRate, stop, scanned); });
    const auto beside = measurePlayback(app, *playback);
    const int during = scanned;
    stop = true;
    scanner.join();
    if (!beside) return 1;
    printPlayback(*beside);
    std::printf("  (CPU is the whole process's, the scan's included)\n");
    std::printf("  clips scanned meanwhile   %d of %zu\n", during, carRate->size());

    if (!measure("constant quality, x264 ultrafast (no deblocking coded)", *constant, "support-constant")) return 1;
    if (!measure("4.5 Mbit/s, x264 veryfast (deblocked)", *carRate, "support-car")) return 1;
    return 0;
}
