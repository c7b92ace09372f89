// Dragging the item duration dial of the annotation workspace in the window while the watermark
// holds the largest logo allowed (just under 10 MiB, so the remembered watermark "vellMark" is
// about 14 MB of Base64 in the settings file): what each step of the drag and its release cost
// the main thread, and what a settings write costs on the store's own thread.
#include "support/BenchData.h"
#include "support/BenchProcess.h"
#include "support/BenchWindow.h"

#include "annotate/VellController.h"
#include "annotate/VellControls.h"
#include "annotate/VellFile.h"
#include "annotate/VellJson.h"
#include "app/NativeApp.h"
#include "core/Core.h"
#include "core/ScanResult.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "player/PlaybackEngine.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

namespace {
constexpr qint64 logoLimit = 10ll << 20;  // the largest logo the workspace takes
constexpr int steps = 120;                // one drag, 6 points (a tenth of a second) a step

QString recordingTree() {
    return benchTree(QStringLiteral("settings-tree"), [] {
               FootageTree::Recording saved;
               saved.kind = FootageTree::Kind::Saved;
               saved.start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
               saved.clip.width = 1448;
               saved.clip.height = 938;
               saved.clip.seconds = 20;
               return QList<FootageTree::Recording>{saved};
           }) +
           QStringLiteral("/TeslaCam");
}

// A PNG of noise (it does not compress) just under the limit.
QByteArray largestLogo() {
    for (int side = int(std::sqrt(double(logoLimit) / 3)); side > 16; side -= 8) {
        QImage image(side, side, QImage::Format_RGB888);
        QRandomGenerator random(7);
        for (int y = 0; y < side; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < side * 3; ++x) row[x] = uchar(random.bounded(256));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 0);
        if (bytes.size() <= logoLimit) return bytes;
    }
    return {};
}

bool spinUntil(QApplication& qapp, const std::function<bool()>& done, double limit = 60) {
    const double end = HostClock::now() + limit;
    while (!done() && HostClock::now() < end) qapp.processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct Cost {
    double wall = 0;   // ms
    double cpu = 0;    // ms of the main thread
    double event = 0;  // of it, ms handling the event itself; the rest is the repaint it asks for
};

// `fn` and the work it leaves the event loop (paints, posted events), on the main thread.
Cost measured(QApplication& qapp, const std::function<void()>& fn) {
    const double t = HostClock::now(), c = threadCpu();
    fn();
    const double handled = threadCpu();
    qapp.sendPostedEvents();
    qapp.processEvents();
    return {(HostClock::now() - t) * 1000, (threadCpu() - c) * 1000, (handled - c) * 1000};
}

void mouse(VellDial* dial, QEvent::Type type, int dx) {
    const QPointF local(dial->width() / 2.0 + dx, dial->height() / 2.0);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, dial->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(dial, &event);
}

// Drags the dial by `steps` steps; `afterStep` runs after each, inside the measured time.
std::vector<Cost> drag(QApplication& qapp, VellDial* dial, int direction, const std::function<void()>& afterStep = {}) {
    mouse(dial, QEvent::MouseButtonPress, 0);
    std::vector<Cost> costs;
    for (int step = 1; step <= steps; ++step)
        costs.push_back(measured(qapp, [&] {
            mouse(dial, QEvent::MouseMove, direction * 6 * step);
            if (afterStep) afterStep();
        }));
    return costs;
}

void report(const char* what, const std::vector<Cost>& costs) {
    std::vector<double> wall, cpu, event;
    for (const Cost& c : costs) {
        wall.push_back(c.wall);
        cpu.push_back(c.cpu);
        event.push_back(c.event);
    }
    std::sort(wall.begin(), wall.end());
    std::printf("  %-52s median %7.2f ms (main thread CPU %6.2f ms, the event %5.2f ms), slowest %7.2f ms\n", what,
                median(wall), median(cpu), median(event), wall.back());
}
}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    privateWindowEnvironment(home);
    QApplication qapp(argc, argv);
    qputenv("ZENTREL_REDUCE_MOTION", "1");  // the window's chrome shows at once
    const ScanResult scan = Core::shared().scan(recordingTree());
    if (scan.events.size() != 1) {
        std::printf("unexpected scan of %s\n", qPrintable(recordingTree()));
        return 1;
    }
    const EventRecord event = scan.events.front();
    const QByteArray logo = largestLogo();

    // The recording's document: one frame on the front camera from 1 to 4 s, and the watermark
    // with the logo, remembered in the settings as the workspace leaves it.
    VellDoc doc;
    VellItem frame;
    frame.id = 1;
    frame.kind = VellKind::frame;
    frame.x = 300, frame.y = 300, frame.x2 = 600, frame.y2 = 500;
    frame.from = 1, frame.to = 4;
    doc.items.push_back(frame);
    doc.mark.mode = QStringLiteral("img");
    doc.mark.logo = logo;
    Defaults::standard().set("intro", "never");
    Defaults::standard().setData("vellMark", *VellJson::encode(doc.mark));
    Defaults::standard().flush();
    const qint64 settingsBytes = QFileInfo(Defaults::standard().path()).size();

    Theme::registerFonts();
    NativeApp app;
    app.applicationDidFinishLaunching();
    app.panel().setAllEvents(scan.events);
    VellFile::write(VellHistory::clean(event.id), doc, false);
    app.load(event);
    if (!spinUntil(qapp, [&] { return app.screen().engine() && app.screen().engine()->isPlaying(); })) {
        std::printf("the recording did not play: %s\n", qPrintable(app.chrome().status().text()));
        return 1;
    }
    app.screen().togglePlay();
    spinUntil(qapp, [&] { return !app.screen().engine()->isPlaying() && !app.screen().engine()->isStarting(); });
    app.screen().engine()->seek(2);
    spinUntil(qapp, [&] { return !app.screen().engine()->isStarting(); });
    VellController& vell = app.workspace().controller();
    spinUntil(qapp, [&] { return vell.key() == VellHistory::clean(event.id) && vell.doc().mark.logo == logo; });
    vell.reveal(1);
    VellDial* dial = nullptr;
    spinUntil(qapp, [&] {
        const auto dials = app.chrome().window()->findChildren<VellDial*>();
        dial = dials.isEmpty() ? nullptr : dials.front();
        return dial && dial->isVisible();
    });
    if (!dial) {
        std::printf("no item strip with its duration dial\n");
        return 1;
    }

    const QString loadBefore = loadAverage();
    std::printf("item duration dial, the watermark's logo %.2f MB, settings file %.2f MB (%u hardware threads)\n",
                logo.size() / 1e6, settingsBytes / 1e6, std::thread::hardware_concurrency());
    for (int run = 0; run < 3; ++run) {
        report("a step of the drag (target < 5 ms)", drag(qapp, dial, run % 2 ? -1 : 1));
        const Cost release = measured(qapp, [&] { mouse(dial, QEvent::MouseButtonRelease, 0); });
        std::printf("  %-52s        %7.2f ms (main thread CPU %6.2f ms)\n", "the release (one undo step, the document written)",
                    release.wall, release.cpu);
    }
    // As the store was: every change written before the step returns.
    report("a step waiting for its settings write (the old way)", drag(qapp, dial, 1, [] { Defaults::standard().flush(); }));
    mouse(dial, QEvent::MouseButtonRelease, 0);

    std::vector<double> writes;
    for (int run = 0; run < 5; ++run) {
        Defaults::standard().set("vellLasts", 1.0 + run);
        const double t = HostClock::now();
        Defaults::standard().flush();
        writes.push_back((HostClock::now() - t) * 1000);
    }
    std::printf("  %-52s median %7.2f ms\n", "one settings write, on the store's thread", median(writes));
    std::printf("load average before / after %s / %s\n", qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
