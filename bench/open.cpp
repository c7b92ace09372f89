// Opening a recording in the window: from the pick (NativeApp::load) to every camera showing its
// first picture, on a generated 10-minute Saved event of six 1448 x 938 cameras (ten one-minute
// clips), with the phases on the way: the timeline built, every camera ready, playing at the
// start position (8 s before the trigger, which the car puts near the end).
#include "support/BenchData.h"
#include "support/BenchProcess.h"
#include "support/BenchWindow.h"

#include "app/NativeApp.h"
#include "core/Core.h"
#include "core/ScanResult.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Every visible camera's view (the big one for the main camera) has a picture.
bool allPainted(const NativeApp& app) {
    const CamGrid* wall = app.screen().grid();
    if (!wall) return false;
    const CamGrid& grid = *wall;
    for (Camera camera : grid.order()) {
        const size_t i = size_t(Cameras::raw(camera));
        const CamView* view = camera == grid.mainCamera() ? grid.bigViews[i] : grid.tileViews[i];
        if (!view->noFootage() && !view->playerLayer->readyForDisplay()) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // A settings store and support folder of its own: the window must not open the user's folder.
    QTemporaryDir home;
    privateWindowEnvironment(home);
    QApplication qapp(argc, argv);
    const QString root = tenMinuteEvent();
    const ScanResult scan = Core::shared().scan(root);
    if (scan.events.size() != 1 || scan.events.front().clips.size() != 10) {
        std::printf("unexpected scan of %s\n", qPrintable(root));
        return 1;
    }
    const EventRecord event = scan.events.front();

    Theme::registerFonts();
    Defaults::standard().set("intro", "never");  // the opens, not a first run's welcome over them
    NativeApp app;
    app.applicationDidFinishLaunching();
    // Listed as a scan would list it; its clip lengths are measured before the first pick.
    app.panel().setAllEvents(scan.events);
    const double measured = HostClock::now() + 30;
    while (!app.panel().allEvents().front().dur && HostClock::now() < measured)
        qapp.processEvents(QEventLoop::AllEvents, 10);

    const int runs = 7;
    const QString loadBefore = loadAverage();
    std::vector<double> built, ready, painted, playing;
    std::printf("open a 10-minute Saved event, six cameras 1448x938, ten clips (%d cores of its affinity)\n",
                affinityCores());
    std::printf("  run   built   ready  first pictures  playing   (seconds from the pick)\n");
    for (int run = 0; run < runs; ++run) {
        const PlaybackEngine* before = app.screen().engine().get();
        const double t0 = HostClock::now();
        app.load(event);
        double tBuilt = -1, tReady = -1, tPainted = -1, tPlaying = -1;
        while (tPlaying < 0 || tPainted < 0) {
            qapp.processEvents(QEventLoop::AllEvents, 1);
            const double now = HostClock::now() - t0;
            if (now > 60) {
                std::printf("gave up after 60 s: %s\n", qPrintable(app.chrome().status().text()));
                return 1;
            }
            if (tBuilt < 0 && app.screen().engine() && app.screen().engine().get() != before) tBuilt = now;
            if (tBuilt < 0) continue;
            if (tReady < 0 && app.chrome().status().text() != QLatin1String("Getting the cameras ready..."))
                tReady = now;
            if (tReady < 0) continue;
            if (tPainted < 0 && allPainted(app)) tPainted = now;
            if (tPlaying < 0 && app.screen().engine()->isPlaying()) tPlaying = now;
        }
        std::printf("  %3d  %6.3f  %6.3f  %14.3f  %7.3f%s\n", run + 1, tBuilt, tReady, tPainted, tPlaying,
                    run == 0 ? "   (under the loading view)" : "");
        built.push_back(tBuilt);
        ready.push_back(tReady);
        painted.push_back(tPainted);
        playing.push_back(tPlaying);
        app.screen().engine()->pause();
        const double rest = HostClock::now() + 0.5;
        while (HostClock::now() < rest) qapp.processEvents(QEventLoop::AllEvents, 10);
    }
    std::printf("  median %6.3f  %6.3f  %14.3f  %7.3f\n", median(built), median(ready), median(painted),
                median(playing));
    std::printf("  start position %.2f s of %.2f s\n", app.screen().engine()->currentTime(),
                app.screen().engine()->totalSec());
    std::printf("load average before / after %s / %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
