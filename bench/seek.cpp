// Exact seeks of the six players of a generated 60 s recording (36 fps, a key picture every
// second) on the camera wall as the window lays it out at 1920 x 1080 (quad mode, the strip and
// the four-camera tile, Qt's offscreen platform). Each seek is timed from the call through its
// stages: the first player and every player showing the picture at the target, the engine's
// completion (playing: the start's seeks and prerolls done, the shared start a lead later) and
// every shown surface painting it (read from the pictures' barcodes); paused seeks must show
// exactly that picture everywhere, seeks while playing the picture at the target or one of the
// next two. In the same run, between the seeks, the floors: plain FFmpeg on one thread seeking the
// largest camera file to the same time and decoding up to its picture there, and the same for
// the six files at once, a thread each (the slowest). Runs, by name (all when none is given):
//   paused          six 1448 x 938 cameras, paused
//   playing         the same while playing at rate 1 (a seek restarts with the 0.1 s start lead)
//   newer-paused    the newer car's sizes (a 2896 x 1876 front, five 1448 x 938), paused
//   newer-playing   the same while playing
// --seeks=N sets the number of seeks of a run (default 24).
#include "FrameBarcode.h"
#include "core/EventLoader.h"
#include "platform/HostClock.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "support/BenchPlayback.h"
#include "support/BenchProcess.h"
#include "support/BenchWindow.h"
#include "support/SeekFloor.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
struct Run {
    QString name;
    bool newer = false;
    bool playing = false;
};

int seeks = 24;

// Runs the event loop until `done` holds, at most `limit` seconds; false on the time-out. It
// looks every millisecond and sleeps in between, so the wait costs no CPU of its own.
template <typename Done>
bool spinUntil(QApplication& app, Done done, double limit) {
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.start(1);
    const double until = HostClock::now() + limit;
    while (!done()) {
        if (HostClock::now() > until) return false;
        app.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void spinFor(QApplication& app, double seconds) {
    const double until = HostClock::now() + seconds;
    spinUntil(app, [&] { return HostClock::now() >= until; }, seconds + 1);
}

// Every surface of the wall that shows a picture, with the frame number it painted last.
class Surfaces {
public:
    explicit Surfaces(const CamGrid& grid) {
        for (const VideoSurface* s : shownSurfaces(grid)) surfaces_.push_back({s});
    }
    size_t count() const { return surfaces_.size(); }
    // Every surface's last painted picture carries a number `wanted` accepts.
    template <typename Wanted>
    bool allPainted(Wanted wanted) {
        bool all = true;
        for (Shown& s : surfaces_) {
            if (s.surface->picturesShown() != s.painted) {
                s.painted = s.surface->picturesShown();
                s.frame = FrameBarcode::read(s.surface->shownPicture());
                // The four-camera tile's cells crop the barcode: what its player shows then.
                if (s.frame < 0) s.frame = frameNumber(*s.surface->player());
            }
            all = all && wanted(s.frame);
        }
        return all;
    }

private:
    struct Shown {
        const VideoSurface* surface;
        int64_t painted = -1;
        int frame = -1;
    };
    std::vector<Shown> surfaces_;
};

struct Timing {
    std::vector<double> first, done, landed, painted, floor, floorAll, cpu;
    int exact = 0, missed = 0;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::lround(p * double(v.size() - 1)))];
}

void printFigure(const char* name, const std::vector<double>& v) {
    std::printf("  %-30s median %6.1f ms, 90 %% %6.1f ms, worst %6.1f ms\n", name, median(v) * 1000,
                percentile(v, 0.9) * 1000, percentile(v, 1) * 1000);
}

int seekRun(QApplication& app, const Run& run) {
    const auto clips = playbackFootage(playbackFolder(run.newer), run.newer);
    const auto engine = clips ? readyEngine(app, *clips) : nullptr;
    if (!engine) return 1;
    const EventLoader::Clip& clip = clips->front();
    // The file with the most to decode: the largest picture.
    QString largest;
    QStringList files;
    for (const auto& [camera, file] : clip.files) {
        files << file;
        if (largest.isEmpty() || QFileInfo(file).size() > QFileInfo(largest).size()) largest = file;
    }
    const double fps = 1 / engine->frameDuration();
    auto frameAt = [&](double t) { return int(std::floor((t + EventLoader::skip().seconds()) * fps + 1e-6)); };

    QWidget host;
    host.resize(1592, 946);
    auto* grid = new CamGrid(engine->players(), &host);
    grid->setGeometry(host.rect());
    grid->setFourOffered(true);
    grid->setQuad(true);
    host.show();
    spinFor(app, 0.3);
    Surfaces surfaces(*grid);

    if (run.playing) {
        bool started = false;
        engine->startSynchronized(0, 1, [&] { started = true; });
        if (!spinUntil(app, [&] { return started; }, 10)) return 1;
    }
    Timing timing;
    const QString loadBefore = loadAverage();
    for (int i = 0; i < seeks; ++i) {
        // Far apart, everywhere in the minute, and one on the time the issue named.
        const double t = i == 0 ? 41.3 : 1 + std::fmod(7.31 + i * 23.77, 57.0);
        spinFor(app, run.playing ? 1.2 : 0.3);
        const int frame = frameAt(t);
        const double cpu = processCpu(), start = HostClock::now();
        double done = -1;
        engine->seek(t, [&] { done = HostClock::now() - start; });
        // Playing, the picture at the target shows through the start's lead; one a little later
        // counts too, for a surface that missed it.
        const auto atTarget = [&](int shown) { return run.playing ? shown >= frame && shown <= frame + 2 : shown == frame; };
        double first = -1, landed = -1;  // the first player and every player show it
        const bool painted = spinUntil(app, [&] {
            const auto shows = [&](const auto& p) { return atTarget(frameNumber(*p)); };
            const auto& players = engine->players();
            if (first < 0 && std::any_of(players.begin(), players.end(), shows)) first = HostClock::now() - start;
            if (landed < 0 && std::all_of(players.begin(), players.end(), shows)) landed = HostClock::now() - start;
            return surfaces.allPainted(atTarget);
        }, 5);
        const double paintedAt = HostClock::now() - start;
        if (!spinUntil(app, [&] { return done >= 0; }, 5) || !painted) {
            ++timing.missed;
            std::printf("  seek to %.3f s: %s\n", t, painted ? "no completion" : "the target not painted everywhere");
            continue;
        }
        timing.cpu.push_back(processCpu() - cpu);
        timing.first.push_back(first);
        timing.done.push_back(done);
        timing.landed.push_back(landed);
        timing.painted.push_back(paintedAt);
        bool exact = surfaces.allPainted([&](int shown) { return shown == frame; });
        for (const auto& p : engine->players()) exact = exact && frameNumber(*p) == frame;
        if (!run.playing && exact) ++timing.exact;
        timing.floor.push_back(exactSeekFloor(largest, t + EventLoader::skip().seconds()));
        timing.floorAll.push_back(exactSeekFloor(files, t + EventLoader::skip().seconds()));
    }
    engine->pause();

    std::printf("== %s: %d seeks, %s, %s, wall of %zu surfaces (%d cores of its affinity)\n", qPrintable(run.name), seeks,
                run.newer ? "front 2896x1876 and five 1448x938" : "six 1448x938", run.playing ? "playing" : "paused",
                surfaces.count(), affinityCores());
    printFigure("to the first player showing it", timing.first);
    printFigure("to every player showing it", timing.landed);
    printFigure("to completion", timing.done);
    if (run.playing) {
        // The players start together at the completion's host time plus the lead.
        std::vector<double> moving;
        for (double d : timing.done) moving.push_back(d + 0.1);
        printFigure("to the shared start", moving);
    }
    printFigure("to every surface", timing.painted);
    printFigure("floor (largest file)", timing.floor);
    printFigure("floor (all files at once)", timing.floorAll);
    printFigure("process CPU per seek", timing.cpu);
    if (!run.playing) std::printf("  exactly the target             %d of %zu\n", timing.exact, timing.done.size());
    if (timing.missed) std::printf("  failed                         %d\n", timing.missed);
    std::printf("  load average before/after      %s / %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    std::fflush(stdout);
    return timing.missed ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList known{"paused", "playing", "newer-paused", "newer-playing"};
    QStringList wanted;
    for (const QString& argument : app.arguments().mid(1)) {
        if (argument.startsWith(QLatin1String("--seeks="))) seeks = std::max(1, argument.mid(8).toInt());
        else wanted << argument;
    }
    for (const QString& name : wanted.isEmpty() ? known : wanted) {
        if (!known.contains(name)) {
            std::printf("no run named %s\n", qPrintable(name));
            return 1;
        }
        if (seekRun(app, {name, name.startsWith(QLatin1String("newer-")), name.endsWith(QLatin1String("playing"))})) return 1;
    }
    return 0;
}
