// Plays a generated 60 s recording of six cameras at 36 fps on the real players, from a
// synchronized start to the end, and reports late and dropped pictures, how far apart the
// cameras' pictures are at every 0.1 s tick, hard resynchronisations and the CPU time used; then
// decodes the same six files with the ffmpeg tool, one thread, one after another, as the floor
// to compare with (at rate 1 also the six at once at their own pace). Runs, by name (all when none is given; --seconds=N and --rounds=N shorten them):
//   engine          six 1448 x 938 cameras, the players alone, rate 1
//   wall            the same on the camera wall as the window lays it out at 1920 x 1080 (its
//                   camera holder, quad mode with the strip and the four-camera tile), offscreen;
//                   the frame numbers are read from the pictures the strip tiles painted
//   newer-wall      the newer car's sizes (a 2896 x 1876 front, five 1448 x 938) on the wall
//   newer-wall-2x   the same at rate 2, and newer-wall-4x at rate 4; each starts at rate 1
//                   and changes rate after 3 s, timing the first new picture painted after it
//   window          the real window (NativeApp) at 1920 x 1080 on an X server of its own (Xvfb),
//                   40 s in quad mode and 40 s with the front big, three rounds in turns with the
//                   floor of the same 40 s; the X server's CPU counted (WindowRuns)
//   window-car      the same on the recording at the car's bit rate (4.5 Mbit/s, deblocked)
//   memory          ten opens of recordings in the window, each played 2.5 s: what it keeps
//   overlays        a minute in the window, its wall shown with the front camera big, with every
//                   live overlay on against the same pictures without driving data (OverlayRuns)
#include "FrameBarcode.h"
#include "core/EventLoader.h"
#include "media/Player.h"
#include "platform/HostClock.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/FourTile.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "support/BenchPlayback.h"
#include "support/BenchProcess.h"
#include "support/BenchWindow.h"
#include "support/OverlayRuns.h"
#include "support/WindowRuns.h"
#include "support/XServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {
struct Run {
    QString name;
    bool wall = false;
    bool newer = false;
    float rate = 1;
};

double playFor = 0;  // --seconds=N: stop after N seconds of playing (a quick look); 0: to the end
int rounds = 0;      // --rounds=N: rounds of the window runs; 0: their default

// How many ticks saw each value of a figure.
struct Tally {
    std::map<int, int> ticks;
    int total = 0;
    void add(int value) {
        ++ticks[value];
        ++total;
    }
    // The least value that `share` of the ticks stay at or below.
    int within(double share) const {
        int seen = 0;
        for (const auto& [value, n] : ticks)
            if ((seen += n) >= share * total) return value;
        return 0;
    }
};

// The camera wall in the window's camera holder at 1920 x 1080 (timeline box closed).
struct Wall {
    explicit Wall(const PlaybackEngine& engine) {
        host.resize(1592, 946);
        grid = new CamGrid(engine.players(), &host);
        grid->setGeometry(host.rect());
        grid->setFourOffered(true);
        grid->setQuad(true);
        host.show();
    }
    QWidget host;
    CamGrid* grid = nullptr;
};

void spin(QApplication& app, double seconds) {
    const double until = HostClock::now() + seconds;
    while (HostClock::now() < until) app.processEvents(QEventLoop::AllEvents, 20);
}

int play(QApplication& app, const Run& run) {
    const auto clips = playbackFootage(playbackFolder(run.newer), run.newer);
    if (!clips) return 1;
    auto engine = readyEngine(app, *clips);
    if (!engine) return 1;
    const double total = engine->totalSec();
    int hardResyncs = 0;
    engine->log = [&](const QString& line) {
        ++hardResyncs;
        std::printf("  %s\n", qPrintable(line));
    };
    std::unique_ptr<Wall> wall;
    if (run.wall) {
        wall = std::make_unique<Wall>(*engine);
        spin(app, 0.2);
    }

    const double settle = 0.6;  // the engine leaves the players alone this long after a start
    const bool changesRate = run.rate != 1;
    double cpuStart = 0, wallStart = 0, hostStart = 0;
    int worstApart = 0, ticks = 0, unread = 0;
    std::map<int, int> apart;  // largest difference at a tick -> ticks
    Tally playersApart, behind, paintedApart, shownApart;
    // The footage has a key picture every second: decoding key pictures only, the cameras show
    // one picture a second, and frame numbers that far apart are one shown picture.
    const int keyInterval = int(std::lround(1 / engine->frameDuration()));
    QEventLoop loop;  // not the application's: its quit closes the windows
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    // The frame each camera shows: its strip tile's painted picture on the wall, else its player's.
    auto shownFrame = [&](Camera c) {
        if (!wall) return frameNumber(*engine->player(c));
        return FrameBarcode::read(wall->grid->tileViews[size_t(Cameras::raw(c))]->playerLayer->shownPicture());
    };
    double changedAt = 0;
    std::vector<double> rateDelays;
    int64_t shownBefore = 0;
    const VideoSurface* mainSurface = wall ? wall->grid->bigViews[0]->playerLayer : nullptr;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const double now = HostClock::now();
        if (changesRate && changedAt == 0 && now > hostStart + 3) {
            engine->setRate(run.rate);
            changedAt = HostClock::now();
            shownBefore = mainSurface ? mainSurface->picturesShown() : 0;
        }
        if (playFor > 0 && now > hostStart + playFor) loop.quit();
        if (!engine->isPlaying() || now < hostStart + settle || (changedAt > 0 && now < changedAt + settle)) return;
        int lo = INT32_MAX, hi = INT32_MIN;
        for (Camera c : Cameras::allCases) {
            const int f = shownFrame(c);
            if (f < 0) {
                ++unread;
                continue;
            }
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
        if (lo > hi) return;
        ++ticks;
        ++apart[hi - lo];
        worstApart = std::max(worstApart, hi - lo);
        paintedApart.add(hi - lo);
        const int step = engine->decoding() == Decoding::keys ? keyInterval : 1;
        shownApart.add((hi - lo + step - 1) / step);
        // The players' own pictures: how far apart (the engine's sync) and how far behind the
        // picture due at the playhead the oldest of them is.
        const int due = int(std::floor((engine->currentTime() + EventLoader::skip().seconds()) / engine->frameDuration() + 1e-6));
        int oldest = INT32_MAX, newest = INT32_MIN;
        for (Camera c : Cameras::allCases) {
            const int f = frameNumber(*engine->player(c));
            oldest = std::min(oldest, f);
            newest = std::max(newest, f);
        }
        playersApart.add(newest - oldest);
        behind.add(due - oldest);
    });
    // The first new picture painted on the main camera's big view after the rate change.
    QTimer watcher;
    watcher.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (changedAt > 0 && rateDelays.empty() && mainSurface && mainSurface->picturesShown() > shownBefore)
            rateDelays.push_back(HostClock::now() - changedAt);
    });
    engine->onEnded = [&] { loop.quit(); };
    std::map<const VideoSurface*, int64_t> shownAtStart;
    const QString loadBefore = loadAverage();
    cpuStart = processCpu();
    wallStart = HostClock::now();
    engine->startSynchronized(0, 1, [&] {
        hostStart = HostClock::now() + 0.1;
        sampler.start(100);
        watcher.start(1);
        if (wall)
            for (const VideoSurface* s : shownSurfaces(*wall->grid)) shownAtStart[s] = s->picturesShown();
    });
    loop.exec();
    const double playCpu = processCpu() - cpuStart, playWall = HostClock::now() - wallStart;

    Player::Stats sum;
    std::map<const AbstractPlayer*, int64_t> presented;
    for (const auto& p : engine->players()) {
        const Player::Stats s = static_cast<const Player&>(*p).stats();
        presented[p.get()] = s.presented;
        sum.presented += s.presented;
        sum.late += s.late;
        sum.dropped += s.dropped;
    }
    // How many of its player's pictures each shown surface painted.
    double reachLow = 1, reachSum = 0;
    int surfaces = 0;
    if (wall) {
        for (const VideoSurface* s : shownSurfaces(*wall->grid)) {
            const int64_t painted = s->picturesShown() - shownAtStart[s];
            const double reach = double(painted) / double(std::max<int64_t>(1, presented[s->player()]));
            reachLow = std::min(reachLow, reach);
            reachSum += reach;
            ++surfaces;
        }
    }
    wall.reset();
    engine.reset();

    QStringList files;
    for (const auto& [camera, file] : clips->front().files) files << file;
    double floorCpu = 0;
    const double floorStart = HostClock::now();
    for (const QString& file : files) {
        const double cpu = ffmpegDecodeCpu(file);
        if (cpu < 0) {
            std::printf("ffmpeg failed on %s\n", qPrintable(file));
            return 1;
        }
        floorCpu += cpu;
    }
    const double floorWall = HostClock::now() - floorStart;
    // At 1x, also the six at once at their own pace: what the same pictures cost decoded in time.
    const double pacedCpu = run.rate == 1 ? ffmpegDecodeCpuTogether(files, 0, DecodePace::ownTime) : -1;

    std::printf("== %s: %.2f s, %s, rate %.0f%s (%d cores of its affinity)\n", qPrintable(run.name), total,
                run.newer ? "front 2896x1876 and five 1448x938" : "six 1448x938", double(run.rate),
                run.wall ? ", wall shown" : "", affinityCores());
    std::printf("  pictures presented        %lld\n", static_cast<long long>(sum.presented));
    std::printf("  late (> half a picture)   %lld\n", static_cast<long long>(sum.late));
    std::printf("  dropped                   %lld\n", static_cast<long long>(sum.dropped));
    if (surfaces) std::printf("  surfaces' share painted   %.3f lowest, %.3f mean of %d\n", reachLow, reachSum / surfaces, surfaces);
    if (!rateDelays.empty()) std::printf("  rate change to picture    %.1f ms\n", rateDelays.front() * 1000);
    std::printf("  ticks after settling      %d (%d unread pictures)\n", ticks, unread);
    std::printf("  most pictures apart       %d\n", worstApart);
    for (const auto& [d, n] : apart) std::printf("    %d apart at %d ticks\n", d, n);
    std::printf("  pictures apart            %d at 99 %% of ticks, %d at most\n", paintedApart.within(0.99), paintedApart.within(1));
    std::printf("  shown pictures apart      %d at 99 %% of ticks, %d at most (key pictures only: one a second)\n",
                shownApart.within(0.99), shownApart.within(1));
    std::printf("  players' pictures apart   %d at 99 %% of ticks, %d at most\n", playersApart.within(0.99), playersApart.within(1));
    std::printf("  oldest behind the due one %d at 99 %% of ticks, %d at most\n", behind.within(0.99), behind.within(1));
    std::printf("  hard resynchronisations   %d\n", hardResyncs);
    std::printf("  CPU                       %.2f s in %.2f s\n", playCpu, playWall);
    std::printf("  decode floor CPU          %.2f s in %.2f s (ffmpeg -threads 1, one file after another)\n", floorCpu, floorWall);
    std::printf("  playback CPU / floor      %.2f\n", playCpu / floorCpu);
    if (pacedCpu > 0)
        std::printf("  paced floor CPU           %.2f s (the six at once at their own pace, ffmpeg -re), playback / it %.2f\n",
                    pacedCpu, playCpu / pacedCpu);
    std::printf("  load average before/after %s / %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    std::fflush(stdout);
    return 0;
}

// A run of the real window, in a child process of this program drawing on an X server of its
// own when there is Xvfb (the same run offscreen when there is none), so that the X server's CPU
// is counted and this process's platform stays offscreen.
int inWindow(const QString& run) {
    const std::unique_ptr<XServer> x = XServer::start(QSize(1920, 1080));
    if (x) {
        qputenv("DISPLAY", x->display().toUtf8());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("ZT_BENCH_XSERVER", QByteArray::number(x->pid()));
    } else {
        std::printf("no Xvfb: the window runs offscreen, without an X server\n");
    }
    QStringList argv{QCoreApplication::applicationFilePath(), QStringLiteral("--in-window"), run};
    if (playFor > 0) argv << QStringLiteral("--seconds=%1").arg(playFor);
    if (rounds > 0) argv << QStringLiteral("--rounds=%1").arg(rounds);
    std::fflush(stdout);
    const bool ok = runTool(argv).cpu >= 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("ZT_BENCH_XSERVER");
    return ok ? 0 : 1;
}

// The run named, in the child that `inWindow` starts.
int windowRun(const QString& run) {
    if (run == QLatin1String("memory")) return windowMemory();
    WindowRunsOptions options;
    options.carRate = run == QLatin1String("window-car");
    if (playFor > 0) options.seconds = playFor;
    if (rounds > 0) options.rounds = rounds;
    options.xServer = qEnvironmentVariableIntValue("ZT_BENCH_XSERVER");
    return windowRuns(options);
}
}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window keeps its settings and caches apart from the user's.
    QTemporaryDir home;
    privateWindowEnvironment(home);
    QApplication app(argc, argv);
    const std::vector<Run> runs{{"engine"},
                                {"wall", true},
                                {"newer-wall", true, true},
                                {"newer-wall-2x", true, true, 2},
                                {"newer-wall-4x", true, true, 4}};
    const QStringList inWindowRuns{"window", "window-car", "memory"};
    QStringList wanted;
    QString child;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(QLatin1String("--seconds="))) playFor = argument.mid(10).toDouble();
        else if (argument.startsWith(QLatin1String("--rounds="))) rounds = argument.mid(9).toInt();
        else if (argument == QLatin1String("--in-window") && i + 1 < arguments.size()) child = arguments[++i];
        else wanted << argument;
    }
    if (!child.isEmpty()) return windowRun(child);
    if (wanted.isEmpty()) {
        for (const Run& run : runs) wanted << run.name;
        wanted << inWindowRuns << "overlays";
    }
    for (const QString& name : wanted) {
        if (inWindowRuns.contains(name)) {
            if (inWindow(name)) return 1;
            continue;
        }
        if (name == QLatin1String("overlays")) {
            if (overlayRuns()) return 1;
            continue;
        }
        const auto run = std::find_if(runs.begin(), runs.end(), [&](const Run& r) { return r.name == name; });
        if (run == runs.end()) {
            std::printf("no run named %s\n", qPrintable(name));
            return 1;
        }
        if (play(app, *run)) return 1;
    }
    return 0;
}
