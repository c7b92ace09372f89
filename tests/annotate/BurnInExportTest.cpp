// Whole exports through the app core with the burn-in the workspace copies for the export dialog:
// a recording with an arrow and a spotlight after it in its first clip and a zoom
// inset in its second, all on the front camera, and frames taken back out with the ffmpeg tool.
// The arrow shows in its span only, above the spotlight's darkening as the workspace draws it;
// the inset shows the front picture of its moment magnified. Another recording's
// export, with that one on screen or this one, carries none of them.
#include "WorkspaceFixture.h"

#include "annotate/VellController.h"
#include "annotate/VellFile.h"
#include "annotate/VellRender.h"
#include "core/Core.h"
#include "core/EventLoader.h"
#include "platform/Defaults.h"
#include "player/PlaybackEngine.h"
#include "render/Renderer.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"
#include "support/VideoProbe.h"

#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {
const QString kFirst = "2024-05-01_12-00-00/first";
const QString kSecond = "2024-05-01_12-00-00/second";
constexpr double kClip = 2.95;  // each clip's length on the timeline, after the loader's skip
constexpr double kFps = 36;     // of the clips and so of the export

// Two 3 s clips of the front and back cameras at the front camera's own size.
TestRecording::Plan frontAndBack() {
    TestRecording::Plan plan;
    plan.slots = 2;
    plan.seconds = 3;
    plan.width = 1448;
    plan.height = 938;
    for (int slot = 0; slot < plan.slots; ++slot)
        for (Camera camera : Cameras::allCases)
            if (camera != Camera::front && camera != Camera::back) plan.missing.insert({slot, camera});
    return plan;
}

// An arrow across the picture in the first clip with a spotlight on the upper right listed after
// it, and in the second clip an inset magnifying the camera's label in the top-left corner.
VellDoc annotated() {
    VellDoc doc;
    doc.items = {
        {.id = 1, .kind = VellKind::arrow, .x = 300, .y = 500, .x2 = 700, .y2 = 500, .from = 0.8, .to = 2.2},
        {.id = 2, .kind = VellKind::zoom, .x = 10, .y = 60, .x2 = 230, .y2 = 105, .bx = 900, .by = 400, .from = 3.6, .to = 5.2},
        {.id = 3, .kind = VellKind::spot, .x = 1000, .y = 150, .x2 = 1200, .y2 = 300, .from = 0.8, .to = 2.2},
    };
    return doc;
}

class BurnInExport : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
        // The items alone: no path or chevrons beside them.
        Defaults::standard().set("chevrons", QString("off"));
        Defaults::standard().set("fsdpath", QString("off"));
        Renderer::install();
    }
    void TearDown() override {
        for (auto& engine : engines) engine->pause();
        Defaults::standard().remove("chevrons");
        Defaults::standard().remove("fsdpath");
        unsetenv("ZENTREL_SUPPORT");
    }

    // Puts `recording` on screen as the main window does, and ticks the workspace once.
    void show(const TestRecording& recording, const QString& id) {
        engines.push_back(readyEngine(recording));
        ASSERT_TRUE(engines.back());
        vell.hold();
        host.shown = engines.back();
        vell.open(id);
        vell.tick();
        ASSERT_EQ(vell.key(), VellHistory::clean(id));
    }

    // The recording's front clips end to end, with the burn-in the workspace gives for `id`,
    // rendered through the app core on a thread of its own while this one runs the event loop, as
    // the export dialog does.
    QString exported(const TestRecording& recording, const QString& id, const QString& name) {
        std::vector<Core::Piece> pieces;
        for (const Slot& slot : recording.timeline.slots)
            pieces.push_back({slot.urls.at(Camera::front), EventLoader::skip().seconds(), slot.lengthSec()});
        Core::RenderOptions options;
        options.name = name;
        options.wm = false;
        options.into = out.path();
        options.burnIn = vell.burnIn(id);
        Core::Job job;
        Core::Rendered rendered;
        std::atomic<bool> done{false};
        std::thread render([&] {
            rendered = Core::shared().render(pieces, options, job);
            done = true;
        });
        EXPECT_TRUE(spinUntil([&] { return done.load(); }, 180));
        render.join();
        EXPECT_TRUE(rendered.ok()) << rendered.error->text().toStdString();
        return rendered.path;
    }

    // The picture an export at `path` shows at output time `t` (its picture due then), and the
    // picture of `recording`'s front camera it was made from. Each is asked of the ffmpeg tool
    // half a picture early, which gives exactly that picture.
    QImage exportedAt(const QString& path, double t, const QString& png) {
        return ffmpegPicture(path, (std::lround(t * kFps) - 0.5) / kFps, png);
    }
    QImage source(const TestRecording& recording, double t) {
        const double due = std::lround(t * kFps) / kFps;
        const int slot = due < kClip ? 0 : 1;
        const QString file = recording.timeline.slots[size_t(slot)].urls.at(Camera::front);
        const double shown = std::floor((due - slot * kClip + EventLoader::skip().seconds()) * kFps + 1e-6);
        return ffmpegPicture(file, std::max(0.0, (shown - 0.5) / kFps), out.filePath("source.png"));
    }

    // Where the arrow and the inset lie in the exported pictures (1448 x 938: editor units).
    static constexpr QRect arrowShaft{500, 494, 100, 12};
    static constexpr QRect insetInside{790, 317, 280, 190};  // clear of its border, corners and badge

    // Whether the export at `path` shows `recording`'s pictures bare where the items would be.
    void expectBare(const QString& path, const TestRecording& recording) {
        for (const double t : {1.5, 4.4}) {
            const QImage picture = exportedAt(path, t, out.filePath("exported.png"));
            const QImage bare = source(recording, t);
            EXPECT_LT(difference(picture, bare, arrowShaft), 3) << t;
            EXPECT_LT(difference(picture, bare, insetInside), 3) << t;
        }
    }

    QTemporaryDir support, out;
    std::vector<std::shared_ptr<PlaybackEngine>> engines;
    TestHost host;
    VellController vell{host};
};
}  // namespace

TEST_F(BurnInExport, ItemsShowAtTheirTimesInTheirOwnRecordingsExportOnly) {
    const TestRecording first(frontAndBack()), second(frontAndBack());
    ASSERT_TRUE(VellFile::write(VellHistory::clean(kFirst), annotated(), false));
    show(first, kFirst);
    const QString path = exported(first, kFirst, "annotated");
    ASSERT_FALSE(path.isEmpty());

    // The arrow within its span, over the picture of that moment, and not outside it; the
    // spotlight listed after it darkens the picture beneath it but for its hole, not the arrow.
    const QImage arrow = exportedAt(path, 1.5, testOutputDir() + "/burn-export-arrow.png");
    ASSERT_EQ(arrow.size(), QSize(1448, 938));
    EXPECT_TRUE(pixelIs(arrow, 550, 500, VellRender::color(0), 24));
    const QImage under = source(first, 1.5);
    EXPECT_GT(difference(arrow, under, arrowShaft), 40);
    const QRect hole(1070, 205, 60, 40), dimmed(100, 700, 200, 100);
    EXPECT_LT(difference(arrow, under, hole), 4);
    EXPECT_LT(meanGray(arrow, dimmed), 0.5 * meanGray(under, dimmed));
    for (const double t : {0.5, 2.5}) EXPECT_LT(difference(exportedAt(path, t, out.filePath("a.png")), source(first, t), arrowShaft), 3) << t;

    // The inset in the second clip shows its source box of the front picture 1.8 times as large,
    // grabbed at the first key of its twelfth of a second (4 1/3 s of the recording for 4.4 s).
    const QImage zoomed = exportedAt(path, 4.4, testOutputDir() + "/burn-export-zoom.png");
    const QImage grabbed = source(first, 4.4);
    const QRectF box = VellRender::zoomSource(annotated().items[1]);
    ASSERT_NEAR(box.width(), 200, 1e-9);
    QImage magnified(zoomed.size(), QImage::Format_RGB32);
    magnified.fill(Qt::black);
    {
        QPainter p(&magnified);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(720, 285, 360, 230), grabbed, box);
    }
    const double near = difference(zoomed, magnified, insetInside);
    const double bare = difference(zoomed, source(first, 4.4), insetInside);
    EXPECT_LT(near, 4);  // a picture of another moment differs in its frame number and pattern
    EXPECT_GT(bare, 10 * near);
    EXPECT_LT(difference(exportedAt(path, 3.3, out.filePath("z.png")), source(first, 3.3), insetInside), 3);
    // Fading in: at 3.72 s the picture due is of the key at 3.7 s, 0.1 s into the span, at 0.4.
    const double fading = difference(exportedAt(path, 3.72, testOutputDir() + "/burn-export-zoom-fading.png"),
                                     source(first, 3.72), insetInside);
    EXPECT_GT(fading, 0.25 * bare);
    EXPECT_LT(fading, 0.6 * bare);

    // With the other recording on screen its export has no items of the first, and an export of
    // the first now burns nothing in either.
    show(second, kSecond);
    expectBare(exported(second, kSecond, "other"), second);
    expectBare(exported(first, kFirst, "not on screen"), first);
}
