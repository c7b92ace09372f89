// A 6 s GIF of a generated 1448 x 938 front clip (36 fps, at the car's bit rate) as the export
// dialog makes one: the stretch rendered by the app core into a temporary folder (mark on, as
// a GIF export's video is), then Stills::make; against the ffmpeg tool making the same palette
// GIF (ten pictures a second, 480 wide, palettegen and paletteuse, looping) from the same
// rendered video, the two taking turns. Options: --runs N (3).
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

int main(int argc, char** argv) {
    QTemporaryDir home;
    privateWindowEnvironment(home);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf("--runs");
    const int runs = at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : 3;

    ClipPlan plan;
    plan.width = 1448;
    plan.height = 938;
    plan.fps = 36;
    plan.seconds = 12;
    plan.bitrate = 4'500'000;
    plan.threads = 4;
    const QString clip = benchClip("gif-front-12s.mp4", plan);
    Renderer::install();

    // The GIF's video, rendered once: the export renders it the same way before every GIF.
    QTemporaryDir work;
    Core::RenderOptions options;
    options.name = "gif";
    options.into = work.filePath("video");
    Core::Job job;
    const double renderStart = HostClock::now();
    const Core::Rendered video = Core::shared().render({{clip, 3, Stills::gifMax}}, options, job);
    if (!video.ok()) {
        std::printf("render failed: %s\n", qPrintable(video.error->text()));
        return 1;
    }
    std::printf("6 s of a 1448x938 36 fps front clip rendered in %.2f s (load %s)\n", HostClock::now() - renderStart,
                qPrintable(loadAverage()));
    const QSize size = Stills::gifSize({1448, 938});
    std::printf("GIF %dx%d at %d a second; estimate Stills::megabytes(6) = %d MB\n", size.width(), size.height(),
                Stills::gifRate, Stills::megabytes(Stills::gifMax));
    std::printf("run  load   ours wall  cpu     size      ffmpeg wall  cpu     size      ours/ffmpeg\n");
    std::vector<double> ratios, ours, tools;
    for (int run = 1; run <= runs; ++run) {
        const QString load = loadAverage();
        const double cpu = processCpu(), start = HostClock::now();
        const Stills::Made made = Stills::make(SaveKind::gif, video.path, QString("ours %1").arg(run), work.path(), {});
        const double wall = HostClock::now() - start, used = processCpu() - cpu;
        if (made.error) {
            std::printf("GIF failed: %s\n", qPrintable(made.error->text()));
            return 1;
        }
        const QString theirs = work.filePath(QString("ffmpeg %1.gif").arg(run));
        const ToolRun tool = runTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", video.path, "-vf",
                                      QString("fps=%1,scale=%2:%3,split[a][b];[a]palettegen[p];[b][p]paletteuse")
                                          .arg(Stills::gifRate)
                                          .arg(size.width())
                                          .arg(size.height()),
                                      "-loop", "0", theirs});
        if (tool.wall < 0) {
            std::printf("ffmpeg failed\n");
            return 1;
        }
        const double mine = QFileInfo(made.path).size() / 1e6, other = QFileInfo(theirs).size() / 1e6;
        std::printf("%-4d %-6s %7.2f s %7.2f s %6.2f MB %9.2f s %7.2f s %6.2f MB %10.2f\n", run, qPrintable(load), wall,
                    used, mine, tool.wall, tool.cpu, other, wall / tool.wall);
        ratios.push_back(wall / tool.wall);
        ours.push_back(wall);
        tools.push_back(tool.wall);
    }
    std::printf("median: ours %.2f s, ffmpeg %.2f s, ours/ffmpeg %.2f (target at most 1.3)\n", median(ours), median(tools),
                median(ratios));
    return 0;
}
