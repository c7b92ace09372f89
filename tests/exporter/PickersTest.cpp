// The range bar's pointer rules, the GIF picker's first stretch, its text and its looping
// preview with the pictures it paints while playing and while an end is dragged, and where the
// preview view lays an overlay over the picture.
#include "exporter/GifTrim.h"
#include "exporter/PreviewPlayer.h"
#include "exporter/PreviewView.h"
#include "exporter/RangeBar.h"

#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/MediaClips.h"

#include "FrameBarcode.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <limits>

namespace {
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A bar 216 wide: the track runs from x 8 to 208.
std::unique_ptr<RangeBar> bar(double winA, double winB, double a, double b, double maxSpan) {
    auto made = std::make_unique<RangeBar>();
    made->resize(216, 34);
    made->winA = winA;
    made->winB = winB;
    made->maxSpan = maxSpan;
    made->setA(a);
    made->setB(b);
    return made;
}
}  // namespace

TEST(RangeBar, PointerRules) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double winA, winB, a, b, maxSpan;
        double press, drag;  // x of the press, and of one drag step (kNone: none)
        double wantA, wantB;
    };
    const std::vector<Case> cases{
        {"halfway picks the start", 0, 100, 20, 80, inf, 108, kNone, 50, 80},
        {"start stops 1 s before the end", 0, 100, 20, 80, inf, 48, 200, 79, 80},
        {"end stops 1 s after the start", 0, 100, 20, 80, inf, 168, 10, 20, 21},
        {"left of the track is winA", 0, 100, 20, 80, inf, 48, -50, 0, 80},
        {"right of the track is winB", 0, 100, 20, 80, inf, 168, 400, 20, 100},
        {"unlimited: inside moves a handle", 0, 100, 20, 80, inf, 100, 120, 56, 80},
        {"the end drags the start along", 0, 30, 10, 14, 6, 8 + 200 * 14.0 / 30, 8 + 200 * 20.0 / 30, 14, 20},
        {"the whole stretch stops at winB", 0, 30, 10, 14, 6, 8 + 200 * 12.0 / 30, 400, 26, 30},
        {"the whole stretch stops at winA", 0, 30, 10, 14, 6, 8 + 200 * 12.0 / 30, -100, 0, 4},
        {"times are tenths", 0, 7, 0, 7, inf, 79, kNone, 2.5, 7},  // 2.485 s under the pointer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = bar(c.winA, c.winB, c.a, c.b, c.maxSpan);
        int changes = 0, dones = 0;
        view->onChange = [&](double, double) { ++changes; };
        view->onDone = [&](double, double) { ++dones; };
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(int(std::lround(c.press)), 17));
        if (!std::isnan(c.drag)) QTest::mouseMove(view.get(), QPoint(int(std::lround(c.drag)), 17));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(0, 17));
        if (std::isnan(c.drag)) {
            EXPECT_EQ(changes, 1);  // the press alone
            EXPECT_EQ(dones, 1);
        }
        EXPECT_NEAR(view->a(), c.wantA, 1e-9);
        EXPECT_NEAR(view->b(), c.wantB, 1e-9);
    }
    // A window of no length maps every pointer to winA; a release without a press does nothing.
    auto flat = bar(5, 5, 5, 5, inf);
    EXPECT_DOUBLE_EQ(flat->timeAt(150), 5);
    int dones = 0;
    flat->onDone = [&](double, double) { ++dones; };
    QTest::mouseRelease(flat.get(), Qt::LeftButton, {}, QPoint(10, 17));
    EXPECT_EQ(dones, 0);
}

TEST(GifTrim, FirstStretchAndText) {
    const QString clip = MediaClips::clip("trim-30.mp4", 30, 30);
    struct Case {
        double total, base, at, a, b;
        QString info;
    };
    for (const Case& c : std::vector<Case>{
             {30, 0, 15, 15, 19, "4.0 seconds from 0:15.0, about 3 MB. Drag the ends, up to 6 seconds."},
             {30, 60, 15.3, 15.3, 19.3, "4.0 seconds from 1:15.3, about 3 MB. Drag the ends, up to 6 seconds."},
             {30, 0, 28, 26, 30, "4.0 seconds from 0:26.0, about 3 MB. Drag the ends, up to 6 seconds."},
             {3, 0, 1, 0, 3, "3.0 seconds from 0:00.0, about 2 MB. Drag the ends, up to 6 seconds."},
             {0, 0, 0, 0, 0, "0.0 seconds from 0:00.0, about 1 MB. Drag the ends, up to 6 seconds."}}) {
        SCOPED_TRACE(c.total);
        std::vector<Core::Piece> pieces;
        if (c.total > 0) pieces = {{clip, 0.05, c.total}};
        GifTrim trim(pieces, c.base, c.at);
        EXPECT_NEAR(trim.bar()->a(), c.a, 1e-9);
        EXPECT_NEAR(trim.bar()->b(), c.b, 1e-9);
        EXPECT_DOUBLE_EQ(trim.bar()->winB, std::max(c.total, 1.0));
        EXPECT_EQ(trim.info(), c.info);
        trim.stop();
    }
}

TEST(GifTrim, LoopsTheStretchAndPausesWhileAnEndIsDragged) {
    auto host = hostWindow({520, 400});
    // Two pieces of one clip: the first stretch, 1 to 5 s, crosses from the first into the second.
    const QString clip = MediaClips::clip("trim-loop.mp4", 30, 8);
    auto* trim = new GifTrim({{clip, 0.05, 3}, {clip, 4, 3}}, 0, 1, host.get());
    trim->show();
    ASSERT_TRUE(spinUntil([&] { return trim->player()->player() != nullptr; }, 20));
    // It plays the stretch and comes back to its start.
    double latest = 0;
    bool wrapped = false;
    ASSERT_TRUE(spinUntil([&] {
        const double t = trim->player()->time();
        if (latest > 4.5 && t < 1.5) wrapped = true;
        latest = t;
        return wrapped;
    }, 20));
    std::vector<Core::Piece> chosen = trim->pieces();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_NEAR(chosen[0].ss, 1.05, 1e-9);
    EXPECT_NEAR(chosen[0].dur, 2, 1e-9);
    EXPECT_NEAR(chosen[1].ss, 4, 1e-9);
    EXPECT_NEAR(chosen[1].dur, 2, 1e-9);
    // Dragging the end pauses on the end's picture; the release plays from the start again.
    RangeBar* bar = trim->bar();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(int(bar->xOf(5)), 17));
    EXPECT_TRUE(trim->held());
    EXPECT_FALSE(trim->player()->playing());
    ASSERT_TRUE(spinUntil([&] { return !trim->seeking(); }, 10));  // landed: the next change seeks again
    EXPECT_LT(std::abs(trim->player()->time() - bar->b()), 0.15);
    QTest::mouseMove(bar, QPoint(int(bar->xOf(4)), 17));
    ASSERT_TRUE(spinUntil([&] { return std::abs(trim->player()->time() - bar->b()) < 0.15; }, 10));
    EXPECT_NEAR(bar->b(), 4, 0.1);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(int(bar->xOf(4)), 17));
    EXPECT_FALSE(trim->held());
    ASSERT_TRUE(spinUntil([&] { return trim->player()->playing(); }, 10));
    EXPECT_LT(trim->player()->time(), 1.6);
    trim->stop();
    spinFor(0.2);  // a negative check: it does not play on meanwhile
    EXPECT_FALSE(trim->player()->playing());
}

// What the preview paints, by the pictures' frame numbers: one clip of 12 s at 30 fps in two
// pieces, so that source time x shows the clip's picture at x + 0.05 s.
TEST(GifTrim, PaintsTheStretchAndHoldsOnTheDraggedEnd) {
    auto host = hostWindow({520, 400});
    const QString clip = MediaClips::clip("trim-pictures.mp4", 30, 12);
    auto* trim = new GifTrim({{clip, 0.05, 6}, {clip, 6.05, 5.9}}, 0, 5, host.get());
    trim->show();
    RangeBar* bar = trim->bar();
    const auto frameAt = [](double x) { return int(std::floor((x + 0.05) * 30 + 1e-6)); };
    const auto painted = [&] { return FrameBarcode::read(trim->picture()->surface()->shownPicture()); };
    // A seek within 0.1 s of `x` may land on any of these.
    const auto near = [&](int frame, double x) { return frame >= frameAt(x - 0.1) && frame <= frameAt(x + 0.1); };
    const auto drag = [&](double from, double to) {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(int(std::lround(bar->xOf(from))), 17));
        const double step = to < from ? -0.5 : 0.5;
        for (double x = from + step; step < 0 ? x >= to : x <= to; x += step)
            QTest::mouseMove(bar, QPoint(int(std::lround(bar->xOf(x))), 17));
    };

    // The stretch 5 to 9 plays from its start, crossing into the second piece, never showing a
    // picture outside it, and comes round again.
    int first = -1, latest = -1;
    bool wrapped = false;
    ASSERT_TRUE(spinUntil([&] {
        const int f = painted();
        if (f < 0) return false;
        if (first < 0) first = f;
        EXPECT_GE(f, frameAt(5));
        EXPECT_LE(f, frameAt(9));
        if (latest >= frameAt(8.5) && f <= frameAt(5.5)) wrapped = true;
        latest = f;
        return wrapped;
    }, 30));
    EXPECT_LE(first, frameAt(5.5));

    // A quick drag, all its changes in one go and then held still: the picture ends on the
    // dragged handle, not where the first of its seeks went. The start first (the end follows
    // it, 6 s at most), then the end back.
    drag(5, 0.5);
    ASSERT_NEAR(bar->a(), 0.5, 0.1);
    ASSERT_NEAR(bar->b(), bar->a() + 6, 1e-9);
    EXPECT_TRUE(spinUntil([&] { return near(painted(), bar->a()); }, 10)) << painted() << " for " << bar->a();
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(int(std::lround(bar->xOf(bar->a()))), 17));
    drag(bar->b(), 3);
    ASSERT_NEAR(bar->b(), 3, 0.1);
    EXPECT_TRUE(trim->held());
    EXPECT_TRUE(spinUntil([&] { return near(painted(), bar->b()); }, 10)) << painted() << " for " << bar->b();

    // The release plays the new stretch from its start.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(int(std::lround(bar->xOf(3))), 17));
    EXPECT_FALSE(trim->held());
    EXPECT_TRUE(spinUntil([&] { return painted() >= frameAt(bar->a()) && painted() <= frameAt(bar->a() + 0.5); }, 10))
        << painted() << " for " << bar->a();
    // The start's picture shows as soon as its seek lands, before the player has started.
    EXPECT_TRUE(spinUntil([&] { return trim->player()->playing(); }, 10));
    trim->stop();
}

TEST(PreviewView, OverlayLandsOnTheFittedPicture) {
    PreviewView view;
    auto layer = std::make_shared<Layer>();
    struct Case {
        QSize view;
        QSizeF picture;
        QRectF place;
    };
    for (const Case& c : std::vector<Case>{{{480, 270}, {1920, 1080}, {0, 0, 480, 270}},
                                           {{480, 300}, {1920, 1080}, {0, 15, 480, 270}},
                                           {{152, 270}, {526, 938}, {(152 - 526 * 270.0 / 938) / 2, 0, 526 * 270.0 / 938, 270}},
                                           {{480, 270}, {0, 1080}, {}}}) {
        view.resize(c.view);
        view.show(layer, c.picture);
        EXPECT_EQ(view.overlayRect(), c.place) << c.view.height();
    }
    view.show(nullptr, {1920, 1080});
    EXPECT_TRUE(view.overlayRect().isEmpty());
}

// A piece whose file gives no video keeps its length as a black stretch, so what follows plays
// (and its overlays run) at the time the export gives it; a piece from 0 s is read from 0.05 s.
TEST(PreviewPlayer, APieceWithoutVideoLeavesAGapOfItsLength) {
    const QString clip = MediaClips::clip("gap.mp4", 30, 3);
    const Composition made = PreviewPlayer::composition(
        {{clip, 0, 1}, {"/nonexistent/a-front.mp4", 0.05, 1.5}, {MediaClips::withoutVideo("gap-text.mp4"), 0.05, 0.5},
         {clip, 1, 1}});
    EXPECT_NEAR(made.duration().seconds(), 4, 1e-6);
    const std::vector<Composition::Segment>& parts = made.segments();
    ASSERT_GE(parts.size(), 3u);
    EXPECT_EQ(parts.front().path, clip);
    EXPECT_NEAR(parts.front().sourceStart.seconds(), 0.05, 1e-3);
    EXPECT_EQ(parts.back().path, clip);
    EXPECT_NEAR(parts.back().timelineStart.seconds(), 3, 1e-6);
}
