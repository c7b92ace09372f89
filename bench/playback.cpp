// Plays a generated 60 s recording of six 1448 x 938 cameras at 36 fps at rate 1 on the real
// players and reports late pictures, how far apart the cameras' pictures are at every 0.1 s
// tick, hard resynchronisations and the CPU time used; then decodes the same six files with
// the ffmpeg tool, one thread, one after another, as the floor to compare with.
#include "support/BenchProcess.h"
#include "support/BenchPlayback.h"

#include "platform/HostClock.h"

#include <QApplication>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto clips = playbackFootage(QCoreApplication::applicationDirPath() + "/footage-playback");
    if (!clips) return 1;
    const QString loadBefore = loadAverage();
    const auto played = measurePlayback(app, *clips);
    if (!played) return 1;

    double floorCpu = 0;
    const double floorStart = HostClock::now();
    for (const auto& [camera, file] : clips->front().files) {
        const double cpu = ffmpegDecodeCpu(file);
        if (cpu < 0) {
            std::printf("ffmpeg failed on %s\n", qPrintable(file));
            return 1;
        }
        floorCpu += cpu;
    }
    const double floorWall = HostClock::now() - floorStart;

    std::printf("playback of %.2f s, six cameras 1448x938 at 36 fps, rate 1 (%u hardware threads)\n", played->length,
                std::thread::hardware_concurrency());
    printPlayback(*played);
    std::printf("decode floor: ffmpeg -threads 1 -f null, six files one after another\n");
    std::printf("  CPU                       %.2f s in %.2f s\n", floorCpu, floorWall);
    std::printf("playback CPU / floor        %.2f\n", played->cpu / floorCpu);
    std::printf("load average before / after %s / %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
