// Plays a generated 60 s recording of six 1448 x 938 cameras at 36 fps at rate 1 on the real
// players and reports late pictures, how far apart the cameras' pictures are at every 0.1 s
// tick, hard resynchronisations and the CPU time used; then decodes the same six files with
// the ffmpeg tool, one thread, one after another, as the floor to compare with; then plays a
// minute in the window with every live overlay on, against the same without (OverlayRuns).
#include "FootageTree.h"
#include "FrameBarcode.h"
#include "core/EventLoader.h"
#include "media/Player.h"
#include "platform/HostClock.h"
#include "player/PlaybackEngine.h"
#include "support/BenchWindow.h"
#include "support/OverlayRuns.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {
double cpuSeconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double processCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return cpuSeconds(u);
}

// CPU seconds of `ffmpeg -threads 1 -i file -f null -`, or a negative number when it fails.
double ffmpegDecodeCpu(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    const char* argv[] = {"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", path.constData(), "-f", "null", "-", nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
    int status = 0;
    rusage u{};
    if (wait4(pid, &status, 0, &u) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return cpuSeconds(u);
}

int frameNumber(const AbstractPlayer& player) {
    const auto frame = player.currentFrame();
    if (!frame) return -1;
    const AVFrame* p = frame->picture.get();
    return FrameBarcode::read(p->data[0], p->width, p->height, p->linesize[0]);
}

// The recording, written once next to the program and reused by later runs.
std::optional<std::vector<EventLoader::Clip>> footage(const QString& folder) {
    FootageTree::Recording recording;
    recording.start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    recording.clip.width = 1448;
    recording.clip.height = 938;
    recording.clip.fps = 36;
    recording.clip.seconds = 60;
    EventLoader::Clip clip;
    clip.start = FootageTree::clipStart(recording, 0);
    bool complete = true;
    for (Camera camera : Cameras::allCases) {
        const QString path = QDir(folder).filePath(FootageTree::folderOf(recording) + "/" +
                                                   FootageTree::clipName(clip.start, Cameras::key(camera)));
        clip.files[camera] = path;
        complete = complete && QFileInfo::exists(path);
    }
    if (!complete) {
        std::printf("writing the footage into %s ...\n", qPrintable(folder));
        std::fflush(stdout);
        QDir(folder).removeRecursively();
        const FootageResult written = FootageTree::write(folder, {recording}, 6);
        if (!written.ok()) {
            std::printf("footage failed: %s\n", qPrintable(written.error));
            return std::nullopt;
        }
    }
    return std::vector<EventLoader::Clip>{clip};
}
}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window of the overlay runs keeps its settings and caches apart from the user's.
    QTemporaryDir home;
    privateWindowEnvironment(home);
    QApplication app(argc, argv);
    const auto clips = footage(QCoreApplication::applicationDirPath() + "/footage-playback");
    if (!clips) return 1;
    auto built = EventLoader::build(*clips);
    if (!built) {
        std::printf("the footage could not be loaded\n");
        return 1;
    }
    const double total = built->first.totalSec();
    auto engine = PlaybackEngine::make(built->first, built->second);
    int hardResyncs = 0;
    engine->log = [&](const QString& line) {
        ++hardResyncs;
        std::printf("  %s\n", qPrintable(line));
    };

    std::optional<std::optional<QString>> ready;
    engine->whenReady([&](std::optional<QString> error) { ready = error; });
    while (!ready) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (*ready) {
        std::printf("not ready: %s\n", qPrintable(**ready));
        return 1;
    }

    const double settle = 0.6;  // the engine leaves the players alone this long after a start
    double cpuStart = 0, wallStart = 0, hostStart = 0;
    int worstApart = 0, ticks = 0;
    std::map<int, int> apart;  // largest difference at a tick -> ticks
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!engine->isPlaying() || HostClock::now() < hostStart + settle) return;
        int lo = INT32_MAX, hi = INT32_MIN;
        for (Camera c : Cameras::allCases) {
            const int f = frameNumber(*engine->player(c));
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
        ++ticks;
        ++apart[hi - lo];
        worstApart = std::max(worstApart, hi - lo);
    });
    engine->onEnded = [&] { app.quit(); };
    const QString loadBefore = loadAverage();
    cpuStart = processCpu();
    wallStart = HostClock::now();
    engine->startSynchronized(0, 1, [&] {
        hostStart = HostClock::now() + 0.1;
        sampler.start(100);
    });
    app.exec();
    sampler.stop();  // the engine goes before the event loop runs again
    const double playCpu = processCpu() - cpuStart, playWall = HostClock::now() - wallStart;

    Player::Stats sum;
    for (const auto& p : engine->players()) {
        const Player::Stats s = static_cast<const Player&>(*p).stats();
        sum.presented += s.presented;
        sum.late += s.late;
        sum.dropped += s.dropped;
    }
    engine.reset();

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

    std::printf("playback of %.2f s, six cameras 1448x938 at 36 fps, rate 1 (%u hardware threads)\n", total,
                std::thread::hardware_concurrency());
    std::printf("  pictures presented        %lld\n", static_cast<long long>(sum.presented));
    std::printf("  late (> half a picture)   %lld\n", static_cast<long long>(sum.late));
    std::printf("  dropped                   %lld\n", static_cast<long long>(sum.dropped));
    std::printf("  ticks after settling      %d\n", ticks);
    std::printf("  most pictures apart       %d\n", worstApart);
    for (const auto& [d, n] : apart) std::printf("    %d apart at %d ticks\n", d, n);
    std::printf("  hard resynchronisations   %d\n", hardResyncs);
    std::printf("  CPU                       %.2f s in %.2f s\n", playCpu, playWall);
    std::printf("decode floor: ffmpeg -threads 1 -f null, six files one after another\n");
    std::printf("  CPU                       %.2f s in %.2f s\n", floorCpu, floorWall);
    std::printf("playback CPU / floor        %.2f\n", playCpu / floorCpu);
    std::printf("load average before / after %s / %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return overlayRuns(app);
}
