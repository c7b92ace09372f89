// Whole renders on generated footage through the app core: a piece from its start into the
// export folder under a free name, clips of two shapes in one frame, and ZT_NO_VC.
#include "core/Core.h"
#include "media/SegmentReader.h"
#include "render/Hud.h"
#include "render/Renderer.h"
#include "support/MediaClips.h"
#include "support/VideoProbe.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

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

    const Core::Rendered second = renderNamed({{clip, 10, 3}}, "exporttest");
    EXPECT_EQ(second.path, Core::shared().outDir() + "/exporttest 2.mp4");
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
