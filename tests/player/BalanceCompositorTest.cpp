// The export's colour-balance compositor: placement over black, the curve on source pixels,
// its failures and calls from several threads at once.
#include "player/BalanceCompositor.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
// The three channels differ, so a swapped channel would show in the pixel checks, and 200 halves
// to exactly 100 in the curve test.
const QRgb kSource = qRgb(200, 100, 50);

// The 7 is the source track ID and must match the key under which request() stores its image;
// otherwise every render here would fail for want of a source.
BalanceInstruction instruction(QTransform transform, std::optional<Balance::Curve> curve = std::nullopt) {
    return BalanceInstruction({MediaTime(0, 600), MediaTime(600, 600)}, 7, transform, std::move(curve));
}

// The instruction goes in as a pointer, so each test keeps it in a named local that outlives the
// render call.
BalanceCompositor::Request request(const BalanceInstruction* instruction, QSize size = {200, 100}) {
    QImage source(200, 100, QImage::Format_RGB32);
    source.fill(kSource);
    return {instruction, {{7, source}}, size};
}

// A failure must carry no frame as well as the error. The order matters: ok() is tested first, so
// the error is read only when there is one.
bool isError(const BalanceCompositor::Result& r) {
    return !r.ok() && r.frame.isNull() && r.error->domain == "zt" && r.error->code == 5;
}
}  // namespace

TEST(BalanceCompositor, PlacesThePictureOverBlack) {
    // translate() on a scaled QTransform applies before the scale, so the shift of 200 is halved
    // too: x from 0 to 200 becomes 100 to 200.
    const BalanceInstruction half = instruction(QTransform::fromScale(0.5, 0.5).translate(200, 0));
    EXPECT_EQ(half.requiredSourceTrackIDs(), std::vector<int32_t>{7});
    const auto result = BalanceCompositor::render(request(&half));
    ASSERT_TRUE(result.ok());
    const QImage& out = result.frame;
    ASSERT_EQ(out.size(), QSize(200, 100));
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
    // The picture, shrunk to half the width, lies at (100, 0, 100, 50); the rest is black.
    EXPECT_EQ(out.pixel(150, 25), kSource);
    // The samples here and below keep a pixel or more away from the picture's edges, where
    // smoothing could blend it with the black.
    EXPECT_EQ(out.pixel(101, 1), kSource);
    for (QPoint p : {QPoint(50, 25), QPoint(98, 10), QPoint(150, 52), QPoint(150, 99), QPoint(10, 90)})
        EXPECT_EQ(out.pixel(p), qRgb(0, 0, 0)) << p.x() << "," << p.y();
}

TEST(BalanceCompositor, AppliesTheCurveToSourcePixels) {
    Balance::Curve curve = Balance::Curve::identity();
    // The three numbers are the constant, linear and square terms on a 0 to 1 scale: red 200 / 255
    // x 0.5 is 100 / 255, so 100 comes out.
    curve.c[0] = {0, 0.5, 0};  // red halved
    const BalanceInstruction balanced = instruction(QTransform(), curve);
    const auto result = BalanceCompositor::render(request(&balanced));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.frame.pixel(100, 50), qRgb(100, 100, 50));
    // No curve: colours unchanged.
    const BalanceInstruction plain = instruction(QTransform());
    EXPECT_EQ(BalanceCompositor::render(request(&plain)).frame.pixel(100, 50), kSource);
}

TEST(BalanceCompositor, FailsWithoutInstructionSourceOrFrame) {
    EXPECT_TRUE(isError(BalanceCompositor::render(request(nullptr))));
    const BalanceInstruction plain = instruction(QTransform());
    BalanceCompositor::Request missing = request(&plain);
    missing.sources.clear();
    // The sources are not empty here, so this fails only because track 7 is not among them.
    missing.sources.insert(3, QImage(10, 10, QImage::Format_RGB32));
    EXPECT_TRUE(isError(BalanceCompositor::render(missing)));
    EXPECT_TRUE(isError(BalanceCompositor::render(request(&plain, QSize(0, 100)))));
}

TEST(BalanceCompositor, RendersFromSeveralThreadsAtOnce) {
    Balance::Curve curve = Balance::Curve::identity();
    curve.c[1] = {0.1, 0.8, 0};
    const BalanceInstruction shared = instruction(QTransform::fromScale(0.75, 0.75).translate(20, 10), curve);
    const BalanceCompositor::Request one = request(&shared);
    // Rendered before any thread starts, this is the reference for every parallel result.
    const QImage expected = BalanceCompositor::render(one).frame;
    std::vector<QImage> results(8);
    std::vector<std::thread> threads;
    // The results are sized beforehand and each thread writes only its own element, so no lock is
    // needed; the request and its instruction are shared and only read.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) results[i] = BalanceCompositor::render(one).frame;
        });
    for (auto& t : threads) t.join();
    for (const QImage& image : results) EXPECT_EQ(image, expected);
}
