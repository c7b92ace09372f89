/*
 * Measures what the real window costs in CPU and memory while it plays generated six-camera
 * footage. For the CPU runs, one window opens the recording, and each round takes the decode floor
 * and then plays the same stretch in both layouts. Counters are read before and after each play,
 * and their differences are divided by the floor. The memory run opens three recordings in turn
 * and reads the resident size after each open.
 */
#include "support/WindowRuns.h"

#include "support/BenchApp.h"
#include "support/BenchData.h"
#include "support/BenchPlayback.h"
#include "support/BenchProcess.h"
#include "support/BenchWindow.h"

#include "app/NativeApp.h"
#include "app/WindowChrome.h"
#include "app/FolderOpener.h"
#include "app/RecordingsPanel.h"
#include "core/EventRecord.h"
#include "media/Player.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace {
constexpr QSize kWindow(1920, 1080);

// The footage tree of the playback recording, at the generator's constant quality or at the
// car's bit rate; written once.
QString footage(bool carRate) {
    if (!carRate) {
        const QString folder = QCoreApplication::applicationDirPath() + "/footage-playback";
        // An empty path tells the caller that the footage could not be made.
        return playbackFootage(folder) ? folder : QString();
    }
    return benchTree(
        QStringLiteral("playback-car"),
        [] {
            FootageTree::Recording recording = playbackRecording();
            recording.clip.bitrate = 4'500'000;
            recording.clip.preset = QStringLiteral("veryfast");
            recording.clip.threads = 2;
            return QList<FootageTree::Recording>{recording};
        },
        6);
}

// Settings of a user past the welcome, who picked a Cybertruck there.
bool returningUser() {
    // Answers true only so that it can run from a member initialiser of `Window`.
    Defaults::standard().set(QStringLiteral("intro"), QStringLiteral("never"));
    Defaults::standard().set(QStringLiteral("car"), QStringLiteral("cybertruck"));
    return true;
}

// The window made, shown at 1920 x 1080, with the folder `root` opened as the user opens one;
// `events` is empty when its scan lists nothing within a minute.
struct Window {
    explicit Window(const QString& root) : returning(returningUser()) {
        app.applicationDidFinishLaunching();
        app.chrome().window()->setGeometry(QRect(QPoint(), kWindow));
        app.folders().openFolder(root);
        // Ends as soon as the list has an entry, or after 60 s with the list still empty, which
        // the callers catch by counting the events.
        runUntil([&] { return !app.panel().allEvents().empty(); }, 60);
        events = app.panel().allEvents();
        // A condition that is never true turns the wait into a fixed one, here of a second.
        runUntil([] { return false; }, 1);
    }
    // Must stay ahead of `app`: members are built in the order they are declared, so the settings
    // are written before NativeApp is constructed. Below it, they would come too late for anything
    // its constructor reads.
    bool returning;
    NativeApp app;
    std::vector<EventRecord> events;
};

// The second field of statm is the resident size in pages: 51200 pages of 4096 bytes make 200 MB.
// Answers 0 when the file cannot be opened.
double residentMB() {
    QFile file("/proc/self/statm");
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// What one play cost, as differences over the run: CPU seconds of the process, of the X server and
// of each thread name, wall seconds, and the picture counters. `lowestShare` starts at 1 and can
// only fall, so it ends as the share of the worst surface.
struct Figures {
    double cpu = 0, xCpu = 0, wall = 0;
    std::map<QString, double> threads;
    long long late = 0, dropped = 0;
    double lowestShare = 1;
};

// Adds up the counters of the engine's players. With `presented` given it also notes each player's
// own count under its address, so that a surface can later be matched with the player behind it.
// The cast holds only while the engine's players are `Player` objects.
Player::Stats sum(const PlaybackEngine& engine, std::map<const AbstractPlayer*, int64_t>* presented = nullptr) {
    Player::Stats total;
    for (const auto& p : engine.players()) {
        const Player::Stats s = static_cast<const Player&>(*p).stats();
        total.presented += s.presented;
        total.late += s.late;
        total.dropped += s.dropped;
        if (presented) (*presented)[p.get()] = s.presented;
    }
    return total;
}

// Plays `seconds` from the start in the layout asked for; nullopt when it does not play.
std::optional<Figures> play(NativeApp& app, bool quad, double seconds, int xServer) {
    // Holding a share of the engine keeps it alive for the whole run, whatever the screen does
    // with its own.
    const std::shared_ptr<PlaybackEngine> engine = app.screen().engine();
    // The layout change and the seek are made while paused, so that their cost falls before the
    // first reading.
    engine->pause();
    app.screen().setFour(quad);
    if (!quad) app.setMainCamera(Camera::front);
    bool there = false;
    engine->seek(0, [&] { there = true; });
    runUntil([&] { return there; }, 20);
    runUntil([] { return false; }, 0.5);  // the layout settles, the paused pictures are shown
    const CamGrid& wall = *app.screen().grid();
    // Listed after the layout has settled, since the layout decides which surfaces are shown; the
    // same list is judged after the run.
    const std::vector<const VideoSurface*> surfaces = shownSurfaces(wall);
    std::map<const VideoSurface*, int64_t> shown0;
    for (const VideoSurface* s : surfaces) shown0[s] = s->picturesShown();
    std::map<const AbstractPlayer*, int64_t> presented0, presented1;
    const Player::Stats stats0 = sum(*engine, &presented0);
    const std::map<QString, double> threads0 = threadCpuByName();
    // The clocks are read last before the play and first after the pause, which keeps the
    // gathering of the other counters out of the CPU and wall figures.
    const double cpu0 = processCpu(), x0 = xServer ? processCpuOf(xServer) : 0, wall0 = HostClock::now();

    engine->play();
    // The limit is 20 s more than the stretch, so a 40 s run that stalls is given up after 60 s
    // and answers nullopt instead of hanging.
    runUntil([&] { return engine->isPlaying() && engine->currentTime() >= seconds; }, seconds + 20);
    const bool played = engine->currentTime() >= seconds;
    engine->pause();
    if (!played) return std::nullopt;

    Figures f;
    f.cpu = processCpu() - cpu0;
    f.xCpu = xServer ? processCpuOf(xServer) - x0 : 0;
    f.wall = HostClock::now() - wall0;
    for (const auto& [name, cpu] : threadCpuByName()) {
        // A thread name first seen during the run has no earlier reading, so its whole CPU counts.
        const auto before = threads0.find(name);
        f.threads[name] = cpu - (before == threads0.end() ? 0 : before->second);
    }
    const Player::Stats stats1 = sum(*engine, &presented1);
    f.late = stats1.late - stats0.late;
    f.dropped = stats1.dropped - stats0.dropped;
    for (const VideoSurface* s : surfaces) {
        const int64_t pictures = presented1[s->player()] - presented0[s->player()];
        // Pictures the surface painted over those its player presented during the run: 1140 of
        // 1200 give 0.95. The divisor is at least 1, so a player that presented nothing causes no
        // division by zero.
        const double share = double(s->picturesShown() - shown0[s]) / double(std::max<int64_t>(1, pictures));
        f.lowestShare = std::min(f.lowestShare, share);
    }
    return f;
}

// The decode floor of the same stretch: the six files one after another, at once, and at once
// at the pictures' own pace.
struct Floor {
    // CPU seconds; -1 stands for a measure that was not obtained.
    double serial = -1, together = -1, paced = -1;
};
Floor floorCpu(const EventRecord& event, double seconds) {
    QStringList files;
    for (const ClipRecord& clip : event.clips)
        for (const auto& [camera, file] : clip.files) files << file;
    // `serial` starts at 0, not at its default of -1, because the loop below adds to it.
    Floor floor{0, ffmpegDecodeCpuTogether(files, seconds),
                ffmpegDecodeCpuTogether(files, seconds, DecodePace::ownTime)};
    for (const QString& file : files) {
        const double cpu = ffmpegDecodeCpu(file, seconds);
        // One unreadable file voids all three measures, even if the two taken at once succeeded:
        // the caller needs every one as a divisor.
        if (cpu < 0) return {};
        floor.serial += cpu;
    }
    return floor;
}

// The CPU of the threads that matter, the rest summed.
QString byThread(const std::map<QString, double>& threads) {
    std::map<QString, double> groups;
    for (const auto& [name, cpu] : threads) {
        // `main` and names starting with `zt` keep entries of their own. Qt's pooled threads are
        // gathered as `pool`, and whatever is left as `other`.
        const bool named = name == QLatin1String("main") || name.startsWith(QLatin1String("zt"));
        groups[named ? name : name == QLatin1String("Thread (pooled)") ? QStringLiteral("pool") : QStringLiteral("other")] += cpu;
    }
    QStringList parts;
    // Smaller groups are left out because they would print as 0.0: 0.04 does, 0.05 shows as 0.1.
    for (const auto& [name, cpu] : groups)
        if (cpu >= 0.05) parts << QStringLiteral("%1 %2").arg(name).arg(cpu, 0, 'f', 1);
    return parts.join(QStringLiteral(", "));
}

void saveScreen(const QString& name) {
    // Window 0 stands for the whole screen. Without a primary screen no picture is saved, and the
    // run goes on.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(benchDataDir() + u'/' + name);
}
}  // namespace

int windowRuns(const WindowRunsOptions& options) {
    const QString root = footage(options.carRate);
    if (root.isEmpty()) return 1;
    Window w(root);
    // The tree holds one recording, so another count means that the scan went wrong or listed
    // nothing in time.
    if (w.events.size() != 1) {
        std::printf("unexpected scan of %s\n", qPrintable(root));
        return 1;
    }
    const EventRecord& event = w.events.front();
    if (!openPlaying(w.app, event)) {
        std::printf("the recording did not play: %s\n", qPrintable(w.app.chrome().status().text()));
        return 1;
    }
    runUntil([] { return false; }, 3);  // the first open's loading view dissolves
    const char* kind = options.carRate ? "car-rate" : "bench";
    std::printf("== window-%s: the window at %dx%d (%s), %.0f s of the six-camera recording at 1x from its start, "
                "%s footage, %d cores of its affinity\n",
                kind, kWindow.width(), kWindow.height(), qPrintable(QGuiApplication::platformName()), options.seconds,
                options.carRate ? "4.5 Mbit/s deblocked" : "constant-quality", affinityCores());
    std::printf("  %s\n", options.xServer ? "the X server's CPU counted beside the process's" : "no X server counted");
    // The floors: the tool's usual measure, one that shares the processor as the six players do
    // (the load of other work moves the first by a fifth or more between rounds), and one that
    // also keeps to the pictures' time, as playing does (on an idle machine it costs the most).
    std::map<bool, std::vector<double>> ratios, ratiosWithX, ratiosTogether, ratiosPaced;
    // The floor is taken afresh in each round, right before the two plays it is compared with, so
    // a slow drift in the machine's load touches both sides of the ratio.
    for (int round = 1; round <= options.rounds; ++round) {
        const QString load = loadAverage();
        const Floor floor = floorCpu(event, options.seconds);
        // Zero is refused along with the -1 of a failure, since each figure is a divisor below.
        if (floor.serial <= 0 || floor.together <= 0 || floor.paced <= 0) {
            std::printf("the ffmpeg tool failed on the recording's files\n");
            return 1;
        }
        for (const bool quad : {true, false}) {
            const std::optional<Figures> f = play(w.app, quad, options.seconds, options.xServer);
            if (!f) {
                std::printf("round %d did not play\n", round);
                return 1;
            }
            // Taken after `play` has made its last reading, so the grab and the saving are not
            // part of this run's figures.
            if (round == 1) saveScreen(QStringLiteral("window-%1-%2.png").arg(kind, quad ? "quad" : "single"));
            const double all = f->cpu + f->xCpu;
            // With 30 s of process CPU, 5 s of the X server's and a serial floor of 25 s, this
            // ratio is 1.20 and the next one 1.40.
            ratios[quad].push_back(f->cpu / floor.serial);
            ratiosWithX[quad].push_back(all / floor.serial);
            ratiosTogether[quad].push_back(all / floor.together);
            ratiosPaced[quad].push_back(all / floor.paced);
            std::printf("  round %d %-6s CPU %6.2f s in %5.2f s (%s), X %5.2f s; floor %6.2f s one file after "
                        "another, %6.2f s at once, %6.2f s at once at their own pace; ratio %.2f, with X %.2f, "
                        "with X to the floor at once %.2f, to the paced floor %.2f; lowest share painted %.3f; "
                        "late %lld, dropped %lld; load %s / %s\n",
                        round, quad ? "quad" : "single", f->cpu, f->wall, qPrintable(byThread(f->threads)), f->xCpu,
                        floor.serial, floor.together, floor.paced, f->cpu / floor.serial, all / floor.serial,
                        all / floor.together, all / floor.paced, f->lowestShare, f->late, f->dropped,
                        qPrintable(load), qPrintable(loadAverage()));
            // Flushed after each play, so that finished rounds can be read while later ones run,
            // even through a pipe.
            std::fflush(stdout);
        }
    }
    // The median keeps one disturbed round among three from pulling the result far.
    for (const bool quad : {true, false})
        std::printf("  %-6s median ratio %.2f, %.2f with the X server, %.2f with it to the floor at once, %.2f to "
                    "the paced floor\n",
                    quad ? "quad" : "single", median(ratios[quad]), median(ratiosWithX[quad]),
                    median(ratiosTogether[quad]), median(ratiosPaced[quad]));
    return 0;
}

int windowMemory() {
    const QString root = benchTree(
        QStringLiteral("memory-tree"),
        [] {
            QList<FootageTree::Recording> recordings;
            // Three starts an hour apart, so that the scan lists three events; the count below
            // relies on it.
            for (int hour : {12, 13, 14}) {
                FootageTree::Recording recording = playbackRecording();
                recording.start = QDateTime(QDate(2024, 5, 1), QTime(hour, 0));
                recording.clip.seconds = 20;
                recording.clip.threads = 2;
                recordings << recording;
            }
            return recordings;
        },
        6);
    // Read once the footage exists and before the window is made, so the rise to `shown` covers
    // the window and its scanned list.
    const double before = residentMB();
    Window w(root);
    if (w.events.size() != 3) {
        std::printf("unexpected scan of %s\n", qPrintable(root));
        return 1;
    }
    const double shown = residentMB();
    std::vector<double> after;
    for (int i = 0; i < 10; ++i) {
        // The recordings take turns, and the tenth open (i = 9, 9 % 3 = 0) shows the same one as
        // the first. The difference printed at the end therefore compares like with like.
        const EventRecord& event = w.events[size_t(i) % w.events.size()];
        if (!openPlaying(w.app, event)) {
            std::printf("open %d did not play\n", i + 1);
            return 1;
        }
        runUntil([] { return false; }, 2.5);
        after.push_back(residentMB());
    }
    std::printf("== memory: the window (%s) opening three recordings of six cameras in turn, ten opens, each "
                "played 2.5 s\n  resident MB before the window %.0f, with it shown %.0f, after each open:",
                qPrintable(QGuiApplication::platformName()), before, shown);
    for (double mb : after) std::printf(" %.0f", mb);
    std::printf("\n  after ten less after one  %.0f MB\n", after.back() - after.front());
    return 0;
}
