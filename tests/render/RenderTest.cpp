// Whole renders on generated footage through the app core: a piece from its start into the
// export folder under a free name, every picture the source's of its time across clip joins,
// cuts and switches, clips of two shapes in one frame, and ZT_NO_VC.
#include "core/Core.h"
#include "edit/EditModel.h"
#include "media/SegmentReader.h"
#include "render/Hud.h"
#include "render/Renderer.h"
#include "support/MediaClips.h"
#include "support/TestRecording.h"
#include "support/VideoProbe.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

namespace {
Core::Rendered renderNamed(const std::vector<Core::Piece>& pieces, const QString& name, std::optional<QString> into = {}) {
    Renderer::install();
    Core::RenderOptions options;
    options.name = name;
    options.into = std::move(into);
    Core::Job job;
    return Core::shared().render(pieces, options, job);
}

// The luma of the first picture of a file at (x, y).
int lumaAt(const QString& path, int x, int y) {
    SegmentReader reader(path, MediaTime::zero(), 1);
    const Picture picture = reader.at(MediaTime::zero()).picture;
    return picture ? picture->data[0][y * picture->linesize[0] + x] : -1;
}

// Sets an environment variable for a scope, empty values included.
struct ScopedEnv {
    const char* name;
    ScopedEnv(const char* n, const char* value) : name(n) { setenv(n, value, 1); }
    ~ScopedEnv() { unsetenv(name); }
};
}  // namespace

TEST(Render, WritesThePieceFromItsStartUnderAFreeName) {
    const QString clip = MediaClips::clip("front-14s.mp4", 36, 14);
    const Core::Rendered first = renderNamed({{clip, 10, 3}}, "exporttest");
    ASSERT_TRUE(first.ok()) << first.error->text().toStdString();
    EXPECT_EQ(first.path, Core::shared().outDir() + "/exporttest.mp4");
    const VideoProbe probe = VideoProbe::of(first.path);
    EXPECT_TRUE(isExport(probe, {320, 208}, 36, 3.0));
    std::vector<int> expected;
    for (int i = 360; i < 468; ++i) expected.push_back(i);  // the source's pictures from 10.0 s on
    EXPECT_EQ(probe.frames, expected);
    // A file whose first picture comes late counts from that picture, as the player does.
    const Core::Rendered late = renderNamed({{MediaClips::lateStart("front-late.mp4"), 0.05, 0.5}}, "late");
    ASSERT_TRUE(late.ok()) << late.error->text().toStdString();
    expected.clear();
    for (int i = 1; i <= 18; ++i) expected.push_back(i);
    EXPECT_EQ(VideoProbe::of(late.path).frames, expected);

    const Core::Rendered second = renderNamed({{clip, 10, 3}}, "exporttest");
    EXPECT_EQ(second.path, Core::shared().outDir() + "/exporttest 2.mp4");
}

TEST(Render, EveryPictureIsTheSourcesOfItsTimeAcrossJoinsCutsAndSwitches) {
    struct Edit {
        std::vector<TimeRange> kept;
        std::vector<EditState::Switch> switches;
    };
    for (auto [fps, bFrames] : {std::pair{36, 0}, std::pair{30, 2}}) {
        TestRecording::Plan plan;
        plan.slots = 3;
        plan.seconds = 2;
        plan.fps = fps;
        plan.bFrames = bFrames;
        const TestRecording recording(plan);
        const double total = recording.timeline.totalSec();
        // The recording time at which the player shows picture `k` of clip `slot`: where a cut or
        // a switch made at the paused playhead lies.
        const auto shows = [&](int slot, int k) {
            return recording.timeline.slots[size_t(slot)].startSec() + double(k) / fps - EventLoader::skip().seconds();
        };
        const std::vector<Edit> edits{
            {{{0, total}}, {{0, Camera::front}}},  // the whole recording: two joins
            // A cut over the first join, a switch to the back camera and back across the second.
            {{{0, 1.2}, {2.3, total}}, {{0, Camera::front}, {3.31, Camera::back}, {4.42, Camera::front}}},
            // Cuts and a switch on pictures' own times (38 and 44 of 36 a second fall between
            // two 600ths of a second).
            {{{shows(0, 38), shows(1, 20)}, {shows(2, 20), total}}, {{0, Camera::front}, {shows(2, 44), Camera::back}}},
        };
        for (const Edit& edit : edits) {
            const std::vector<Core::Piece> pieces = EditModel::pieces(recording.timeline, edit.switches, edit.kept, {});
            QTemporaryDir dir;
            const Core::Rendered rendered = renderNamed(pieces, "joined", dir.path());
            ASSERT_TRUE(rendered.ok()) << rendered.error->text().toStdString();
            const VideoProbe probe = VideoProbe::of(rendered.path);
            double kept = 0;
            for (const TimeRange& range : edit.kept) kept += range.second - range.first;
            ASSERT_EQ(probe.frames.size(), size_t(std::ceil(kept * fps - 1e-9))) << fps;
            // Picture i shows what the player shows at the recording time of i / fps.
            std::vector<int> expected;
            for (size_t i = 0; i < probe.frames.size(); ++i) {
                double t = double(i) / fps;
                size_t range = 0;
                while (range + 1 < edit.kept.size() && t >= edit.kept[range].second - edit.kept[range].first) {
                    t -= edit.kept[range].second - edit.kept[range].first;
                    ++range;
                }
                const double at = edit.kept[range].first + t + 1e-9;  // a picture on a join is the next clip's
                expected.push_back(recording.expectedFrame(EditState::camAt(edit.switches, at), at));
            }
            EXPECT_EQ(probe.frames, expected) << fps << " fps, " << edit.kept.size() << " kept ranges";
        }
    }
}

TEST(Render, ClipsOfTwoShapesShareOneFrame) {
    QTemporaryDir dir;
    const QString front = MediaClips::clip("front.mp4");                      // 320 x 208
    const QString back = MediaClips::clip("back-288.mp4", 36, 1, {288, 216});  // 4:3
    const Core::Rendered landscape = renderNamed({{front, 0.05, 1}, {back, 0.05, 1}}, "mixed", dir.path());
    ASSERT_TRUE(landscape.ok());
    const VideoProbe probe = VideoProbe::of(landscape.path);
    EXPECT_EQ(probe.size, QSize(320, 216));
    EXPECT_EQ(probe.frames.size(), 72u);
    // The front picture lies between black bands 4 rows high.
    EXPECT_NEAR(lumaAt(landscape.path, 160, 1), 16, 3);
    EXPECT_NEAR(lumaAt(landscape.path, 160, 213), 16, 3);

    const Core::Rendered portrait = [&] {
        Core::RenderOptions options;
        options.name = "tall";
        options.into = dir.path();
        options.vertical = true;
        Core::Job job;
        return Core::shared().render({{front, 0.05, 1}}, options, job);
    }();
    ASSERT_TRUE(portrait.ok());
    EXPECT_EQ(VideoProbe::of(portrait.path).size, QSize(116, 208));  // 9:16 of 208, made even
}

TEST(Render, WithoutTheVideoCompositionPicturesGoOutAsDecoded) {
    QTemporaryDir dir;
    const QString front = MediaClips::clip("front.mp4");
    const QString back = MediaClips::clip("back-288.mp4", 36, 1, {288, 216});
    // On a facet of the product mark's logo the picture differs from the source only when the
    // video composition is used.
    const QRectF mark = Hud::watermark(QSizeF(320, 208))->frame();
    const double s = 0.7;
    const int x = int(mark.x() + 22 * s), y = int(208 - mark.y() - 17 * s);
    const int source = lumaAt(front, x, y);
    const Core::Rendered marked = renderNamed({{front, 0, 1}}, "marked", dir.path());
    ASSERT_TRUE(marked.ok());
    EXPECT_GT(std::abs(lumaAt(marked.path, x, y) - source), 10);

    ScopedEnv off("ZT_NO_VC", "");  // set, even empty
    const Core::Rendered plain = renderNamed({{front, 0, 1}, {back, 0, 1}}, "plain", dir.path());
    ASSERT_TRUE(plain.ok());
    EXPECT_NEAR(lumaAt(plain.path, x, y), source, 3);
    EXPECT_EQ(VideoProbe::of(plain.path).size, QSize(320, 208));  // the first clip's, not the common frame
}
