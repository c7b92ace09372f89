// A whole export with the readout, path and chevrons through the app core: a generated front
// clip of a signalled turn under FSD, rendered with the readout on, and two of its frames taken
// back out with the ffmpeg tool: at 1 s and in the turn. The strip shows the speed of the clip's
// driving data at that frame, and the chevrons and the path light up in the turn.
#include "ClipWriter.h"
#include "DriveState.h"
#include "core/Core.h"
#include "core/EventLoader.h"
#include "core/Telemetry.h"
#include "render/ReadoutKit.h"
#include "render/Renderer.h"
#include "ReadoutClips.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"
#include "support/VideoProbe.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <thread>

namespace {
constexpr int kFps = 36;
constexpr uint32_t kSeed = 1;

// Seconds into the drive where the signalled left turn under FSD begins.
double leftTurnStart() {
    for (double t = 0; t < 200; t += 0.05) {
        const DriveState d = DriveState::at(t, kSeed);
        if (d.ap == 1 && d.left) return t;
    }
    return 0;
}
}  // namespace

TEST(ReadoutExport, TheStripShowsTheClipsSpeedAndTheChevronsTheTurn) {
    ScopedDefault car("car", "cybertruck");
    QTemporaryDir dir;
    const double driveStart = leftTurnStart() - 2;
    const QString front = dir.filePath("2024-05-01_10-00-00-front.mp4");
    ClipPlan plan;
    plan.width = 1448;
    plan.height = 938;
    plan.fps = kFps;
    plan.seconds = 8;
    plan.seed = kSeed;
    plan.driveStart = driveStart;
    ASSERT_TRUE(ClipWriter::write(front, plan).ok());

    // The burn-in of the recording, as the export dialog hands it over: its one clip, in which
    // the renderer finds the turn and the track.
    const auto built = EventLoader::build({{QDateTime(QDate(2024, 5, 1), QTime(10, 0)), {{Camera::front, front}}}});
    ASSERT_TRUE(built);
    auto burnIn = std::make_shared<BurnIn>();
    burnIn->slots = built->first.slots;
    const Burn::Source source = Burn::source(*burnIn, {front});
    ASSERT_EQ(source.turns.size(), 1u);
    const Turn turn = source.turns.front();
    EXPECT_EQ(turn.dir, -1);
    Renderer::Settings settings;
    settings.preparePitch = Renderer::measurePitch;
    Renderer::install(settings);

    Core::RenderOptions options;
    options.name = "readout";
    options.hud = true;
    options.car = "cybertruck";
    options.burnIn = burnIn;
    Core::Job job;
    Core::Rendered rendered;
    std::thread render([&] { rendered = Core::shared().render({{front, 0.05, 7.9}}, options, job); });
    spinUntil([&] { return job.pct > 0.98 || !rendered.path.isEmpty() || rendered.error; }, 120);
    render.join();
    Renderer::install();
    ASSERT_TRUE(rendered.ok()) << rendered.error->text().toStdString();

    // The strip's speed at 1 s of the export: the record of the picture shown then.
    const QImage atOne = ffmpegPicture(rendered.path, 1.0, testOutputDir() + "/readout-export-1s.png");
    ASSERT_EQ(atOne.size(), QSize(1448, 938));
    const std::optional<Telemetry::Result> data = Telemetry::read(front);
    ASSERT_TRUE(data);
    const int frame = int(std::floor((1.0 + 0.05) * kFps));  // the picture on screen at 1 s
    const Telemetry::Sample& sample = data->samples[size_t(frame)];
    ASSERT_EQ(sample.frame, frame);
    const qint64 mph = std::llround(sample.speed * 2.23694);
    // The speed's box in the picture (y down), and that box drawn with each nearby number over
    // the exported picture's own strip: the number drawn there matches best.
    const double u = 1448.0 / 1481, c = 23 * u, g = 1448 / 2.0 - 42.5 * u;
    const QRectF box(g, c - 16 * u, 50 * u, 32 * u);
    const QRect onPicture = QRectF(box.x(), 938 - box.bottom(), box.width(), box.height()).toAlignedRect();
    QImage background = atOne;
    {
        QPainter p(&background);
        p.fillRect(onPicture, atOne.pixelColor(onPicture.left() + 2, onPicture.bottom() - 2));
    }
    std::vector<std::pair<double, qint64>> scores;
    for (qint64 candidate = std::max<qint64>(0, mph - 6); candidate <= mph + 6; ++candidate) {
        QImage drawn = background;
        QPainter p(&drawn);
        const auto text = ReadoutKit::still(QString::number(candidate), 26 * u, ReadoutKit::textWhite(), box, Qt::AlignRight, true);
        Layer::draw(p, *text, 0, 938);
        p.end();
        scores.emplace_back(difference(drawn, atOne, onPicture), candidate);
    }
    std::sort(scores.begin(), scores.end());
    EXPECT_EQ(scores.front().second, mph) << "best " << scores.front().first << ", next " << scores[1].first;
    EXPECT_LT(2 * scores.front().first, scores[1].first);  // by a clear margin
    // The strip darkens the picture's bottom edge.
    const QColor band = atOne.pixelColor(300, 930), above = atOne.pixelColor(300, 800);
    EXPECT_LT(band.value(), above.value());

    // In the turn, 0.2 s into one of its seconds and with the road of the next seconds still in
    // the clip, the outermost left-turn chevron (right of the picture's middle) glows blue, and
    // the path lies golden on the road.
    const double inTurn = std::floor(std::min(turn.to, 7.9) - 3) + 0.2;
    ASSERT_GT(inTurn, turn.from + 2);
    const QImage turning = ffmpegPicture(rendered.path, inTurn, testOutputDir() + "/readout-export-turn.png");
    const QImage before = ffmpegPicture(front, inTurn + 0.05, dir.filePath("source.png"));
    const QColor lit = turning.pixelColor(1194 - 40, 434);
    EXPECT_GT(lit.blue() - lit.red(), 60);
    EXPECT_GT(difference(turning, before, QRect(1060, 350, 150, 150)), 20);
    int warmer = 0;
    for (int y = 760; y < 860; y += 4)
        for (int x = 660; x < 800; x += 4) warmer += turning.pixelColor(x, y).red() > before.pixelColor(x, y).red() + 40 ? 1 : 0;
    EXPECT_GT(warmer, 500);
    QFile::remove(rendered.path);
}
