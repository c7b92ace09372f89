// Exports a generated 60 s front clip (1448 x 938, 36 fps, at the car's bit rate) with colour
// balance and the product mark through the app core's render, and in the same run encodes the
// same file with the ffmpeg tool at the same x264 preset, quality and thread count (the encode
// floor), the two taking turns; then a six-piece export across clip boundaries of three clips;
// then, on a minute driven under FSD with two signalled turns, the export with the driving-data
// readout, the burned-in path and chevrons and the mark against the plain export (mark only),
// and the same with an arrow and a zoom inset over the whole minute besides, taking turns. Options: --preset NAME (the export's own by default), --threads N (8), --runs N (3).
#include "annotate/BurnItems.h"
#include "core/Core.h"
#include "core/EventLoader.h"
#include "core/PitchStore.h"
#include "media/Asset.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "render/Hud.h"
#include "render/Renderer.h"
#include "support/BenchData.h"
#include "support/BenchProcess.h"
#include "support/BenchWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineF>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>
#include <tuple>

namespace {
ClipPlan carClip(uint32_t seed, double driveStart) {
    ClipPlan plan;
    plan.width = 1448;
    plan.height = 938;
    plan.fps = 36;
    plan.seconds = 60;
    plan.seed = seed;
    plan.driveStart = driveStart;
    plan.bitrate = 4'500'000;  // as the car records
    plan.threads = 4;
    return plan;
}

struct Timed {
    double wall = 0;
    double cpu = 0;
    QString path;
    QString error;
};

// One render through the app core, on a thread of its own as the export dialog runs it, while
// the main thread turns the event loop.
Timed render(const std::vector<Core::Piece>& pieces, const QString& folder, bool hud = false,
             std::shared_ptr<const BurnIn> burnIn = nullptr) {
    Timed timed;
    const double cpu = processCpu(), start = HostClock::now();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Core::RenderOptions options;
        options.name = "bench";
        options.into = folder;
        options.hud = hud;
        options.car = "cybertruck";
        options.burnIn = burnIn;
        Core::Job job;
        const Core::Rendered rendered = Core::shared().render(pieces, options, job);
        timed.path = rendered.path;
        if (!rendered.ok()) timed.error = rendered.error->text();
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    worker.join();
    timed.wall = HostClock::now() - start;
    timed.cpu = processCpu() - cpu;
    return timed;
}

QString argument(const QStringList& args, const QString& flag, const QString& fallback) {
    const qsizetype i = args.indexOf(flag);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

double lengthOf(const QString& path) { return Asset::load(path).duration.seconds(); }

// An arrow and a zoom inset on the front camera over the whole recording.
VellDoc annotated() {
    const auto shown = [](std::int64_t id, VellKind kind, QLineF span) {
        VellItem item;
        item.id = id;
        item.kind = kind;
        std::tie(item.x, item.y, item.x2, item.y2) = std::tuple(span.x1(), span.y1(), span.x2(), span.y2());
        item.to = 60;
        return item;
    };
    VellDoc doc;
    doc.items = {shown(1, VellKind::arrow, {300, 500, 700, 500}), shown(2, VellKind::zoom, {600, 450, 800, 560})};
    doc.items[1].bx = 1000, doc.items[1].by = 300;  // the inset's box
    return doc;
}
}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    privateWindowEnvironment(home);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString preset = argument(args, "--preset", QString::fromLatin1(Renderer::kPreset));
    const int threads = argument(args, "--threads", "8").toInt();
    const int runs = argument(args, "--runs", "3").toInt();

    const QString clip = benchClip("export-front-60s.mp4", carClip(1, 0));
    const QString clips[] = {clip, benchClip("export-front-60s-b.mp4", carClip(1, 60)),
                             benchClip("export-front-60s-c.mp4", carClip(1, 120))};
    Defaults::standard().set("balance", "on");
    Renderer::Settings settings;
    settings.preset = preset;
    settings.crf = Renderer::kCrf;
    settings.threads = threads;
    settings.preparePitch = [](const QStringList& fronts) { PitchStore::shared().prepare(fronts); };
    Renderer::install(settings);
    const QString out = home.filePath("out");

    std::printf("export of 60 s, 1448x938 at 36 fps, colour balance on, product mark on; x264 %s, CRF %d, %d threads "
                "(%d cores of its affinity)\n",
                qPrintable(preset), Renderer::kCrf, threads, affinityCores());
    std::printf("run  load   export wall  cpu     floor wall  cpu     export/floor  cpu ratio  real time  sizes (MB)\n");
    std::vector<double> ratios, cpuRatios, exportWalls, floorWalls;
    for (int run = 1; run <= runs; ++run) {
        const QString load = loadAverage();
        const Timed ours = render({{clip, 0, 60}}, out);
        if (!ours.error.isEmpty()) {
            std::printf("export failed: %s\n", qPrintable(ours.error));
            return 1;
        }
        const QString floorFile = home.filePath("floor.mp4");
        const ToolRun floor = runTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", clip, "-an", "-c:v", "libx264",
                                       "-preset", preset, "-crf", QString::number(Renderer::kCrf), "-threads",
                                       QString::number(threads), "-pix_fmt", "yuv420p", "-movflags", "+faststart",
                                       floorFile});
        if (floor.wall < 0) {
            std::printf("ffmpeg failed\n");
            return 1;
        }
        ratios.push_back(ours.wall / floor.wall);
        cpuRatios.push_back(ours.cpu / floor.cpu);
        exportWalls.push_back(ours.wall);
        floorWalls.push_back(floor.wall);
        std::printf("%-4d %-6s %8.2f s %7.2f s %8.2f s %7.2f s %10.2f %10.2f %9.2fx   %.1f / %.1f (%.2f s)\n", run,
                    qPrintable(load), ours.wall, ours.cpu, floor.wall, floor.cpu, ours.wall / floor.wall, ours.cpu / floor.cpu,
                    60 / ours.wall,
                    QFileInfo(ours.path).size() / 1e6, QFileInfo(floorFile).size() / 1e6, lengthOf(ours.path));
        QFile::remove(ours.path);
    }
    std::printf("median: export %.2f s (%.2fx real time), floor %.2f s, export/floor %.2f, cpu ratio %.2f (target at most 1.2)\n",
                median(exportWalls), 60 / median(exportWalls), median(floorWalls), median(ratios), median(cpuRatios));

    // Six pieces of 10 s: the end of one clip, the start, middle and end of the next, and so on.
    const std::vector<Core::Piece> six{{clips[0], 50, 10},   {clips[1], 0.05, 10}, {clips[1], 25, 10},
                                       {clips[1], 50, 10},   {clips[2], 0.05, 10}, {clips[2], 30, 10}};
    std::vector<double> sixWalls;
    for (int run = 1; run <= runs; ++run) {
        const QString load = loadAverage();
        const Timed ours = render(six, out);
        if (!ours.error.isEmpty()) {
            std::printf("six-piece export failed: %s\n", qPrintable(ours.error));
            return 1;
        }
        sixWalls.push_back(ours.wall);
        std::printf("six pieces, run %d (load %s): %.2f s, cpu %.2f s, %.2fx real time, %.2f s long\n", run, qPrintable(load),
                    ours.wall, ours.cpu, 60 / ours.wall, lengthOf(ours.path));
        QFile::remove(ours.path);
    }
    std::printf("six pieces median: %.2f s (%.2fx real time)\n", median(sixWalls), 60 / median(sixWalls));

    // A minute under FSD from 45 s into the drive: both signalled turns, the path most of the way.
    const QString driven = benchClip("export-front-60s-fsd.mp4", carClip(1, 45));
    Defaults::standard().set("car", "cybertruck");
    const auto built = EventLoader::build({{QDateTime(QDate(2024, 5, 1), QTime(10, 0)), {{Camera::front, driven}}}});
    if (!built) {
        std::printf("the FSD clip could not be opened\n");
        return 1;
    }
    // The burn-in of the overlay runs' recording, bare and with the items.
    auto recording = std::make_shared<BurnIn>(), annotatedRecording = std::make_shared<BurnIn>();
    recording->slots = built->first.slots;
    *annotatedRecording = *recording;
    annotatedRecording->items = [](const PlacedPieces& placed) { return BurnItems::layers(placed, annotated()); };
    const Burn::Source source = Burn::source(*recording, {driven});
    const Burn::Source annotatedSource = Burn::source(*annotatedRecording, {driven});
    PitchStore::shared().prepare({driven});  // measured once, as any export after the first finds it
    std::printf("overlays on a minute under FSD (%zu turns): readout, path, chevrons and mark against the mark only; "
                "then with an arrow and a zoom inset besides\n",
                source.turns.size());
    std::printf("run  load   plain wall  cpu     overlays wall  cpu     overlays/plain  items wall  cpu     items/plain\n");
    std::vector<double> overlayRatios, itemRatios;
    for (int run = 1; run <= runs; ++run) {
        const QString load = loadAverage();
        const Timed plain = render({{driven, 0.05, 59.9}}, out);
        const Timed dressed = render({{driven, 0.05, 59.9}}, out, true, recording);
        const Timed items = render({{driven, 0.05, 59.9}}, out, true, annotatedRecording);
        if (!plain.error.isEmpty() || !dressed.error.isEmpty() || !items.error.isEmpty()) {
            std::printf("overlay export failed: %s%s%s\n", qPrintable(plain.error), qPrintable(dressed.error),
                        qPrintable(items.error));
            return 1;
        }
        overlayRatios.push_back(dressed.wall / plain.wall);
        itemRatios.push_back(items.wall / plain.wall);
        std::printf("%-4d %-6s %8.2f s %7.2f s %10.2f s %7.2f s %12.2f %11.2f s %7.2f s %10.2f\n", run, qPrintable(load),
                    plain.wall, plain.cpu, dressed.wall, dressed.cpu, dressed.wall / plain.wall, items.wall, items.cpu,
                    items.wall / plain.wall);
        QFile::remove(plain.path);
        QFile::remove(dressed.path);
        QFile::remove(items.path);
    }
    std::printf("overlays median: %.2f x the plain export; with the items %.2f x\n", median(overlayRatios),
                median(itemRatios));
    // What building the overlays costs before the pictures start: the readout, then the burn-in.
    const QSizeF frame(1448, 938);
    double at = HostClock::now();
    const bool readout = Hud::layer(frame, {{driven, 59.9, 0.05, 0}}, 59.9, "cybertruck", false, {}, true, true) != nullptr;
    const double readoutBuild = HostClock::now() - at;
    at = HostClock::now();
    const bool burned = Burn::layer(frame, {{driven, 0.05, 59.9}}, source) != nullptr;
    const double burnBuild = HostClock::now() - at;
    at = HostClock::now();
    const bool withTheItems = Burn::layer(frame, {{driven, 0.05, 59.9}}, annotatedSource) != nullptr;
    std::printf("building the overlays: readout %.2f s%s, burn-in %.2f s%s, with the items %.2f s%s\n", readoutBuild,
                readout ? "" : " (none)", burnBuild, burned ? "" : " (none)", HostClock::now() - at,
                withTheItems ? "" : " (none)");
    return 0;
}
