// A 6 s GIF of a generated 1448 x 938 front clip (36 fps, at the car's bit rate) as the user
// waits for it in the export dialog: the stretch's pictures composited with the product mark
// and handed straight to the GIF (Core::render into Stills::sink: ten a second, 480 x 311, one
// palette, looping); against the ffmpeg tool making the same palette GIF from the source clip
// (the same stretch, size and rate, palettegen and paletteuse, looping), the two taking turns.
// Then the photo of 0.2 s the dialog saves. Options: --runs N (5).
#include "core/Core.h"
#include "exporter/Stills.h"
#include "platform/HostClock.h"
#include "render/Renderer.h"
#include "support/BenchData.h"
#include "support/BenchProcess.h"
#include "support/BenchWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {
struct Made {
    double wall = 0;
    double cpu = 0;
    Core::Rendered rendered;
};

// One still through the app core, as the export dialog's run makes it.
Made still(SaveKind kind, const std::vector<Core::Piece>& pieces, const QString& name, const QString& folder) {
    Core::RenderOptions options;
    options.name = name;
    options.still = [kind, folder](const QString& stem) { return Stills::sink(kind, stem, folder); };
    Core::Job job;
    const double cpu = processCpu(), start = HostClock::now();
    Made made;
    made.rendered = Core::shared().render(pieces, options, job);
    made.wall = HostClock::now() - start;
    made.cpu = processCpu() - cpu;
    return made;
}
}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    privateWindowEnvironment(home);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--runs");
    const int runs = at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 5;

    ClipPlan plan;
    plan.width = 1448;
    plan.height = 938;
    plan.fps = 36;
    plan.seconds = 12;
    plan.bitrate = 4'500'000;
    plan.threads = 4;
    const QString clip = benchClip("gif-front-12s.mp4", plan);
    Renderer::install();

    const double from = 3;
    const QSize size = Stills::gifSize({1448, 938});
    std::printf("GIF of %.0f s from %.0f s into a 1448x938 36 fps front clip, %dx%d at %d a second, mark on; "
                "%d cores of its affinity; estimate Stills::megabytes(6) = %d MB\n",
                Stills::gifMax, from, size.width(), size.height(), Stills::gifRate, affinityCores(),
                Stills::megabytes(Stills::gifMax));
    std::printf("run  load   ours wall  cpu     size      ffmpeg wall  cpu     size      ours/ffmpeg\n");
    QTemporaryDir work;
    std::vector<double> ratios, ours, tools;
    for (int run = 1; run <= runs; ++run) {
        const QString load = loadAverage();
        const Made made = still(SaveKind::gif, {{clip, from, Stills::gifMax}}, QString("ours %1").arg(run), work.path());
        if (!made.rendered.ok()) {
            std::printf("GIF failed: %s\n", qPrintable(made.rendered.error->text()));
            return 1;
        }
        const QString theirs = work.filePath(QString("ffmpeg %1.gif").arg(run));
        const ToolRun tool = runTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-ss", QString::number(from), "-t",
                                      QString::number(Stills::gifMax), "-i", clip, "-vf",
                                      QString("fps=%1,scale=%2:%3,split[a][b];[a]palettegen[p];[b][p]paletteuse")
                                          .arg(Stills::gifRate)
                                          .arg(size.width())
                                          .arg(size.height()),
                                      "-loop", "0", theirs});
        if (tool.wall < 0) {
            std::printf("ffmpeg failed\n");
            return 1;
        }
        const double mine = QFileInfo(made.rendered.path).size() / 1e6, other = QFileInfo(theirs).size() / 1e6;
        std::printf("%-4d %-6s %7.2f s %7.2f s %6.2f MB %9.2f s %7.2f s %6.2f MB %10.2f\n", run, qPrintable(load),
                    made.wall, made.cpu, mine, tool.wall, tool.cpu, other, made.wall / tool.wall);
        ratios.push_back(made.wall / tool.wall);
        ours.push_back(made.wall);
        tools.push_back(tool.wall);
    }
    std::printf("median: ours %.2f s, ffmpeg %.2f s, ours/ffmpeg %.2f (target at most 1.3)\n", median(ours), median(tools),
                median(ratios));

    std::vector<double> photos;
    for (int run = 1; run <= runs; ++run) {
        const Made made = still(SaveKind::photo, {{clip, 5, 0.2}}, QString("photo %1").arg(run), work.path());
        if (!made.rendered.ok()) {
            std::printf("photo failed: %s\n", qPrintable(made.rendered.error->text()));
            return 1;
        }
        photos.push_back(made.wall);
    }
    std::printf("photo of 0.2 s at 5 s: median %.2f s (load %s)\n", median(photos), qPrintable(loadAverage()));
    return 0;
}
