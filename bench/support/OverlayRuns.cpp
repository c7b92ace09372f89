#include "support/OverlayRuns.h"

#include "FootageTree.h"
#include "support/BenchApp.h"
#include "support/BenchData.h"
#include "support/BenchPlayback.h"
#include "support/BenchProcess.h"

#include "app/NativeApp.h"
#include "core/Core.h"
#include "core/EventLoader.h"
#include "core/PitchStore.h"
#include "core/ScanResult.h"
#include "core/TurnFinder.h"
#include "media/Player.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/ChevronView.h"
#include "player/HudView.h"
#include "player/OverlayPicture.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <cstdio>
#include <functional>
#include <map>

namespace {
// One minute of a drive under FSD with both signalled turns (45 s into the generator's drive),
// and the same pictures without driving data an hour later; written once.
QString footage() {
    return benchTree(
        QStringLiteral("overlay-tree"),
        [] {
            FootageTree::Recording drive = playbackRecording();
            drive.clip.driveStart = 45;
            drive.clip.threads = 2;
            FootageTree::Recording plain = drive;
            plain.start = QDateTime(QDate(2024, 5, 1), QTime(13, 0));
            plain.clip.drivingData = false;
            return QList<FootageTree::Recording>{drive, plain};
        },
        6);
}

std::vector<EventLoader::Clip> clipsOf(const EventRecord& event) {
    std::vector<EventLoader::Clip> clips;
    for (const ClipRecord& record : event.clips) {
        EventLoader::Clip clip;
        clip.start = QDateTime::fromMSecsSinceEpoch(qint64(record.ts));
        for (const auto& [key, path] : record.files)
            if (const auto camera = Cameras::from(key)) clip.files[*camera] = path;
        clips.push_back(clip);
    }
    return clips;
}

// Counts the pictures the views it watches paint: a repaint of the picture already shown (an
// overlay above it drew again) does not count.
class ShownPictures : public QObject {
public:
    explicit ShownPictures(const CamGrid& wall) {
        watch(wall.bigViews[size_t(Cameras::raw(Camera::front))]->playerLayer);
        for (const CamView* tile : wall.tileViews) watch(tile->playerLayer);
    }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        const auto* surface = static_cast<const VideoSurface*>(watched);
        const auto frame = surface->player() ? surface->player()->currentFrame() : nullptr;
        const std::uint64_t id = frame ? frame->id : 0;
        if (id != last_[surface]) ++count_;
        last_[surface] = id;
        return false;
    }

private:
    void watch(VideoSurface* surface) { surface->installEventFilter(this); }
    std::map<const VideoSurface*, std::uint64_t> last_;
    int count_ = 0;
};

struct Run {
    double cpu = 0, mainCpu = 0, wall = 0;
    Player::Stats stats;
    int shown = 0;  // pictures painted by the front camera's big view and the strip
    int pathDraws = 0, chevronDraws = 0, cardDraws = 0;
    QString load;
};

// Opens the recording and shows the front camera big once it plays.
bool open(NativeApp& app, const EventRecord& event) {
    if (!openPlaying(app, event)) return false;
    app.screen().setFour(false);
    app.setMainCamera(Camera::front);
    return true;
}

// Opens the recording and plays it to its end.
std::optional<Run> play(NativeApp& app, const EventRecord& event) {
    if (!open(app, event)) return std::nullopt;
    const std::shared_ptr<PlaybackEngine> engine = app.screen().engine();
    const CamGrid& wall = *app.screen().grid();
    Run run;
    run.load = loadAverage();
    const int path0 = wall.fsdPath->picture().draws(), chevrons0 = wall.chevrons->picture().draws(),
              card0 = wall.hud->picture().draws();
    const ShownPictures shown(wall);
    const double cpu0 = processCpu(), main0 = threadCpu(), wall0 = HostClock::now();
    const double end = engine->totalSec() - 0.5;
    runUntil([&] { return !engine->isPlaying() && engine->currentTime() >= end; }, 120);
    run.cpu = processCpu() - cpu0;
    run.mainCpu = threadCpu() - main0;
    run.wall = HostClock::now() - wall0;
    run.shown = shown.count();
    run.pathDraws = wall.fsdPath->picture().draws() - path0;
    run.chevronDraws = wall.chevrons->picture().draws() - chevrons0;
    run.cardDraws = wall.hud->picture().draws() - card0;
    for (const auto& p : engine->players()) {
        const Player::Stats s = static_cast<const Player&>(*p).stats();
        run.stats.presented += s.presented;
        run.stats.late += s.late;
        run.stats.dropped += s.dropped;
    }
    return run;
}
// Two pairs of runs, without and with overlays, in a window of that content size.
bool compare(NativeApp& app, const EventRecord& drive, const EventRecord& plain, QSize content) {
    QWidget& window = *app.chrome().window();
    window.resize(content + (window.size() - app.chrome().contentView()->size()));
    runUntil([] { return false; }, 1);
    std::printf("  window %dx%d, wall %dx%d\n", content.width(), content.height(), app.screen().grid()->width(),
                app.screen().grid()->height());
    std::printf("  run  overlays  CPU       main thread  presented  late  dropped  painted  drawn path/chevrons/card  load\n");
    struct Sum {
        double cpu = 0, mainCpu = 0;
        int shown = 0;
    } off, on;
    int late = 0;
    const int pairs = 2;
    for (int i = 0; i < 2 * pairs; ++i) {
        const bool overlays = i % 2 == 1;
        const std::optional<Run> run = play(app, overlays ? drive : plain);
        if (!run) {
            std::printf("run %d did not play: %s\n", i + 1, qPrintable(app.chrome().status().text()));
            return false;
        }
        std::printf("  %3d  %-8s  %6.2f s  %8.2f s  %9lld  %4lld  %7lld  %7d  %6d / %d / %d  %s\n", i + 1,
                    overlays ? "on" : "off", run->cpu, run->mainCpu, static_cast<long long>(run->stats.presented),
                    static_cast<long long>(run->stats.late), static_cast<long long>(run->stats.dropped), run->shown,
                    run->pathDraws, run->chevronDraws, run->cardDraws, qPrintable(run->load));
        Sum& sum = overlays ? on : off;
        sum.cpu += run->cpu / run->wall;
        sum.mainCpu += run->mainCpu / run->wall;
        sum.shown += run->shown;
        late += int(run->stats.late);
    }
    std::printf("  CPU per second of playback: %.3f without overlays, %.3f with (%+.1f %%)\n", off.cpu / pairs,
                on.cpu / pairs, 100 * (on.cpu - off.cpu) / off.cpu);
    std::printf("  main thread per second: %.3f and %.3f; pictures painted %d and %d (%+.1f %%)\n", off.mainCpu / pairs,
                on.mainCpu / pairs, off.shown, on.shown, 100.0 * (on.shown - off.shown) / off.shown);
    std::printf("  late pictures: %d\n", late);
    return true;
}
}  // namespace

int overlayRuns() {
    const QString root = footage();
    const ScanResult scan = Core::shared().scan(root);
    const EventRecord* drive = nullptr;
    const EventRecord* plain = nullptr;
    for (const EventRecord& e : scan.events) (e.time == QLatin1String("12:00:00") ? drive : plain) = &e;
    if (scan.events.size() != 2 || !drive || !plain) {
        std::printf("unexpected scan of %s\n", qPrintable(root));
        return 1;
    }

    // Every overlay on; the path is drawn for a Cybertruck only. The colour balance is a picture
    // correction, not an overlay: off in every run.
    Defaults& settings = Defaults::standard();
    const std::vector<std::pair<QString, QString>> everything{{"car", "cybertruck"}, {"fsdpath", "on"}, {"chevrons", "on"},
                                                              {"heading", "on"},     {"trend", "on"},   {"loc", "view"},
                                                              {"balance", "off"}};
    for (const auto& [key, value] : everything) settings.set(key, value);
    qputenv("ZENTREL_REDUCE_MOTION", "1");

    // The turn and pitch caches of the drive's front clip are made once per clip; made here first,
    // so every run finds them.
    const double warm0 = processCpu();
    const auto built = EventLoader::build(clipsOf(*drive));
    if (!built) {
        std::printf("the drive could not be loaded\n");
        return 1;
    }
    TurnFinder::find(built->first.slots, 0);
    const double turnsCpu = processCpu() - warm0;
    PitchStore::shared().prepare({built->first.slots.front().urls.at(Camera::front)});
    const double pitchCpu = processCpu() - warm0 - turnsCpu;

    NativeApp app;
    app.applicationDidFinishLaunching();
    app.panel().setAllEvents(scan.events);
    // A first open takes the loading view away and reads the drive's driving data and spans.
    if (!open(app, *drive)) {
        std::printf("the drive did not play: %s\n", qPrintable(app.chrome().status().text()));
        return 1;
    }
    runUntil([] { return false; }, 4);

    std::printf("overlays on the wall: a minute of six cameras 1448x938 at 36 fps, front big, "
                "overlays off and on in turns\n");
    // The window's usual size, then its smallest.
    for (const QSize content : {QSize(1480, 900), QSize(1000, 620)})
        if (!compare(app, *drive, *plain, content)) return 1;
    std::printf("  made once per clip before the runs (cached): turns %.2f s CPU, camera pitch %.2f s CPU\n", turnsCpu,
                pitchCpu);
    return 0;
}
