// The camera tile and the four-camera tile: chips, masks, bars, outline, dimming, balance and
// the tooltip's timing and lifetime.
#include "WallFixture.h"

#include "kit/Theme.h"
#include "kit/Tip.h"
#include "platform/Defaults.h"
#include "platform/Notify.h"
#include "player/CamView.h"
#include "player/ChipLabel.h"
#include "player/FourTile.h"
#include "player/TileDecor.h"
#include "player/VideoSurface.h"
#include "support/EventLoop.h"

#define QTEST_QPA_MOUSE_HANDLING
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {
// The "edges" setting and the current tooltip outlive a single test, so both are cleared before
// and after each one. TearDown runs even when an ASSERT ends a test early.
class CamViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Defaults::standard().remove("edges");
        Tip::hide();
    }
    void TearDown() override {
        Defaults::standard().remove("edges");
        Tip::hide();
    }
    // The views get raw pointers to these players. As a member of the fixture the list outlives
    // the views, which are locals of the test body or children of a local window.
    std::vector<std::unique_ptr<AbstractPlayer>> players = fakePlayers();
};

// Gives an empty string when there is no tooltip or it holds no label, so a text check fails
// instead of reading through null.
QString tipShown() {
    const QWidget* tip = Tip::current();
    if (!tip) return {};
    const auto* label = tip->findChild<QLabel*>();
    return label ? label->text() : QString();
}

// One bounding rectangle for each subpath, in the order the path holds them, so a test can count
// the bars and address them by index.
std::vector<QRectF> rects(const QPainterPath& path) {
    std::vector<QRectF> out;
    for (const QPolygonF& polygon : path.toSubpathPolygons()) out.push_back(polygon.boundingRect());
    return out;
}

// The sizes come from floating-point arithmetic, such as 50 - 0.3 for a bar's width, so they are
// compared with a tiny tolerance.
void expectRect(const QRectF& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x(), x, 1e-9);
    EXPECT_NEAR(r.y(), y, 1e-9);
    EXPECT_NEAR(r.width(), w, 1e-9);
    EXPECT_NEAR(r.height(), h, 1e-9);
}
}  // namespace

TEST_F(CamViewTest, BigViewAndTileChips) {
    CamView big(players[0].get(), Camera::front);
    big.setBig(true);
    big.resize(600, 400);
    // The view is not shown in this test, so relayout() is called directly before the chip's place
    // and size are read.
    big.relayout();
    EXPECT_EQ(big.chip->text(), " 1  FRONT  ");
    EXPECT_EQ(big.chip->fill(), Theme::cam(Camera::front));
    EXPECT_EQ(big.chip->cut(), 8);
    EXPECT_EQ(big.chip->runs().front().font.pixelSize(), 24);
    EXPECT_NEAR(big.chip->runs().front().font.letterSpacing(), 1.8, 0.01);
    EXPECT_EQ(big.chip->pos(), QPoint(10, 10));
    EXPECT_EQ(big.chip->size(), big.chip->sizeHint());
    big.setNoFootage(true);  // the big picture of a camera without footage says it as its tile does
    // The note goes in before the two closing spaces, and taking it back must restore the earlier
    // text exactly.
    EXPECT_EQ(big.chip->text(), " 1  FRONT - no footage  ");
    big.setNoFootage(false);
    EXPECT_EQ(big.chip->text(), " 1  FRONT  ");

    CamView tile(players[3].get(), Camera::leftRepeater);
    tile.resize(180, 117);
    tile.relayout();
    EXPECT_EQ(tile.chip->text(), " 4  L Repeater ");  // unnumbered: the camera's value plus 1
    tile.setNumber(2);
    EXPECT_EQ(tile.chip->text(), " 2  L Repeater ");
    EXPECT_EQ(tile.chip->cut(), 5);
    EXPECT_EQ(tile.chip->fill(), QColor::fromRgbF(0.07f, 0.07f, 0.07f, 0.7f));
    tile.relayout();
    EXPECT_EQ(tile.chip->pos(), QPoint(4, 4));
    tile.setNoFootage(true);
    EXPECT_EQ(tile.chip->text(), " 2  L Repeater - no footage ");
    // The text is made of separately styled runs: with the note present, the first stays white
    // while the second is dim and of medium weight.
    ASSERT_EQ(tile.chip->runs().size(), 3);
    EXPECT_EQ(tile.chip->runs()[0].color, QColor(Qt::white));
    EXPECT_EQ(tile.chip->runs()[1].color, Theme::dim);
    EXPECT_EQ(tile.chip->runs()[1].font.weight(), QFont::Medium);

    // Dimmed: the picture at 0.4 and a dim chip; undimmed again: 1 and white.
    tile.setDimmed(true);
    EXPECT_EQ(tile.playerLayer->opacity(), 0.4);
    EXPECT_EQ(tile.chip->runs()[0].color, Theme::dim);
    tile.setDimmed(false);
    EXPECT_EQ(tile.playerLayer->opacity(), 1);
    EXPECT_EQ(tile.chip->runs()[0].color, QColor(Qt::white));
}

// The chip is drawn once and its picture kept: every change of its text, colours, cut or size
// draws it again, so it always looks as a chip made afresh in that state.
TEST_F(CamViewTest, KeptChipPictureFollowsEveryChange) {
    CamView tile(players[3].get(), Camera::leftRepeater);
    tile.resize(180, 117);
    // DrawChildren alone leaves out the window background, so on the transparent image only what
    // the chip itself paints is compared.
    const auto drawn = [](ChipLabel& chip) {
        QImage image(chip.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        chip.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // The fresh chip gets the same runs, fill, cut and size but has no earlier picture to reuse,
    // so any difference means the tile's chip still shows an old one.
    const auto looksFresh = [&] {
        ChipLabel fresh;
        fresh.setRuns(tile.chip->runs());
        fresh.setFill(tile.chip->fill());
        fresh.setCut(tile.chip->cut());
        fresh.resize(tile.chip->size());
        return drawn(*tile.chip) == drawn(fresh);
    };
    const QImage before = drawn(*tile.chip);
    EXPECT_TRUE(looksFresh());
    // The changes add up, each applied on top of those before it, and the list covers both the
    // chip's own setters and those of the tile that alter the chip.
    const std::vector<std::function<void()>> changes{
        [&] { tile.setNoFootage(true); }, [&] { tile.setDimmed(true); },
        [&] { tile.chip->setFill(Qt::red); }, [&] { tile.chip->setCut(12); },
        [&] { tile.chip->resize(tile.chip->size() + QSize(20, 6)); }, [&] { tile.setBig(true); }};
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // Drawing before the change makes sure a kept picture exists, so a change that failed to
        // renew it would show the old one again.
        const QImage last = drawn(*tile.chip);
        changes[i]();
        // Without this check a change with no visible effect would pass, since the old picture
        // would also look fresh.
        EXPECT_NE(drawn(*tile.chip), last);
        EXPECT_TRUE(looksFresh());
    }
    EXPECT_NE(drawn(*tile.chip), before);
}

// The decor is drawn once and its picture kept; a repaint copies only the parts that hold
// something, which must be every pixel its shapes touch, after every change of shapes or size.
TEST_F(CamViewTest, KeptDecorPictureLooksAsItsShapesDrawn) {
    QWidget tile;
    // Declared after its parent, the decor is destroyed first and leaves the parent's child list,
    // so the parent does not delete an object on the stack.
    TileDecor decor(&tile);
    const auto painted = [&] {
        QImage image(decor.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        decor.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const auto expected = [&] {
        QImage image(decor.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes have their origin at the bottom left with y going up, so the painter is
        // flipped: in a decor 100 high, a bar from y 0 to 16 fills the lowest 16 rows. The fills
        // and the outline follow in drawing order, the outline on top.
        p.translate(0, decor.height());
        p.scale(1, -1);
        p.fillPath(decor.corners(), Theme::bg);
        p.fillPath(decor.bars(), Theme::cam(Camera::back));
        if (!decor.edge().isEmpty()) p.strokePath(decor.edge(), QPen(Theme::line, 1));
        return image;
    };
    const auto shapes = [&](QSizeF size, std::vector<double> bars, bool edge) {
        // The size is set first and the paths are built from the same size, so mask, bars and
        // outline agree with the area that is painted.
        decor.resize(size.toSize());
        decor.set(TileDecor::cornerMask(size, 10), CamView::barsPath(bars, size.width()), Theme::cam(Camera::back),
                  edge ? TileDecor::outline(size) : QPainterPath());
    };
    shapes({150, 100}, {0.2, 0.9, 0.5, 1.0}, true);
    EXPECT_EQ(painted(), expected());
    // Same size, but other bars and no outline: whatever the first picture held outside the new
    // shapes must be gone.
    shapes({150, 100}, {1.0, 0.1, 0.0, 0.7, 0.3}, false);
    EXPECT_EQ(painted(), expected());
    // Now the size changes as well, so a picture kept at 150 x 100 would no longer fit.
    shapes({230, 125}, {0.6}, true);
    EXPECT_EQ(painted(), expected());
}

TEST_F(CamViewTest, MasksBarsAndOutlineOnTilesOnly) {
    // Bars on a tile 150 wide: the value below 0.06 draws nothing.
    const auto bars = rects(CamView::barsPath({0.05, 0.06, 1.0}, 150));
    ASSERT_EQ(bars.size(), 2u);
    // Three values share 150, so each has a slot of 50 and a bar 0.3 narrower. The skipped first
    // value still keeps its slot, which is why this bar starts at 50. The height is 16 times the
    // value: 0.06 gives 0.96.
    expectRect(bars[0], 50, 0, 49.7, 0.96);
    expectRect(bars[1], 100, 0, 49.7, 16);
    const auto thin = rects(CamView::barsPath(std::vector<double>(300, 0.5), 150));
    ASSERT_EQ(thin.size(), 300u);
    // 300 values leave a slot of only 0.5 each, less than nothing much after the gap, so the width
    // is held at 1 and neighbouring bars overlap.
    EXPECT_EQ(thin[1].width(), 1);

    CamView tile(players[1].get(), Camera::back);
    tile.resize(150, 100);
    tile.setBars({0.05, 0.06, 1.0});
    tile.relayout();
    EXPECT_EQ(rects(tile.decor()->bars()).size(), 2u);
    const QPainterPath corners = tile.decor()->corners();
    EXPECT_TRUE(corners.contains(QPointF(2, 97)));    // top-left, unflipped
    EXPECT_TRUE(corners.contains(QPointF(148, 2)));   // bottom-right
    // The top-right corner stays uncovered: the mask does not cut every corner.
    EXPECT_FALSE(corners.contains(QPointF(148, 97)));
    EXPECT_TRUE(tile.decor()->edge().isEmpty());

    // The edges look, turned on, reaches every view through the notification.
    Defaults::standard().set("edges", "on");
    // The view takes up the new setting on this notification, which may arrive through the event
    // loop, so the test waits for the outline instead of reading it at once.
    Notify::post(Theme::edgesChanged);
    ASSERT_TRUE(spinUntil([&] { return !tile.decor()->edge().isEmpty(); }, 1));
    EXPECT_EQ(tile.decor()->edge(), TileDecor::outline({150, 100}));

    // The edges setting is still on and the bars are at full height, so the empty paths below come
    // from the view being big and not from a lack of anything to draw.
    CamView big(players[1].get(), Camera::back);
    big.setBig(true);
    big.resize(150, 100);
    big.setBars({1, 1, 1});
    big.relayout();
    EXPECT_TRUE(big.decor()->corners().isEmpty());
    EXPECT_TRUE(big.decor()->bars().isEmpty());
    EXPECT_TRUE(big.decor()->edge().isEmpty());
}

TEST_F(CamViewTest, BalanceTouchesThePictureOnlyOnARealChange) {
    CamView tile(players[0].get(), Camera::front);
    Balance::Curve curve = Balance::Curve::identity();
    curve.c[0] = {0.1, 0.9, 0};
    tile.setBalance(curve);
    EXPECT_EQ(tile.playerLayer->colorTables(), Balance::filter(curve));
    // An equal curve again leaves the picture's tables as they are.
    VideoSurface::ColorTables marker = VideoSurface::identityTables();
    // The marker differs from both the curve's tables and the identity. If the equal curve were
    // applied again it would be overwritten, so its survival shows that nothing was written.
    marker[1][0] = 9;
    tile.playerLayer->setColorTables(marker);
    tile.setBalance(curve);
    EXPECT_EQ(tile.playerLayer->colorTables(), marker);
    // Going from a curve to none is a real change, so the identity tables are written and the
    // marker goes.
    tile.setBalance(std::nullopt);
    EXPECT_EQ(tile.playerLayer->colorTables(), VideoSurface::identityTables());
}

TEST_F(CamViewTest, TooltipAfterRestingOnATile) {
    QWidget window;
    window.resize(400, 300);
    // The window owns the views made with it as parent. Those deleted by hand below leave its
    // child list first, so none is deleted twice.
    auto* tile = new CamView(players[3].get(), Camera::leftRepeater, &window);
    tile->setGeometry(10, 10, 180, 117);
    tile->setNumber(4);
    auto* big = new CamView(players[0].get(), Camera::front, &window);
    big->setBig(true);
    big->setGeometry(200, 10, 180, 117);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    enter(tile);
    ASSERT_TRUE(spinUntil([] { return Tip::current() != nullptr; }));
    EXPECT_EQ(tipShown(), "Cut to L Repeater at the playhead (4)");
    // Leaving must hide the tooltip at once: the check follows without running the event loop.
    leave(tile);
    EXPECT_EQ(Tip::current(), nullptr);

    // None for a tile left or pressed within 0.6 s (a press still reaches the owner), none for
    // a big view, none for a tile that goes while its timer runs.
    int clicks = 0, releases = 0;
    tile->onClick = [&] { ++clicks; };
    tile->onRelease = [&] { ++releases; };
    // Two attempts on one tile: the first ends by leaving, the second by a press, and each must
    // cancel the wait that entering began.
    enter(tile);
    leave(tile);
    enter(tile);
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(releases, 1);
    enter(big);
    auto* going = new CamView(players[2].get(), Camera::rightRepeater, &window);
    going->setGeometry(10, 150, 180, 117);
    going->setNumber(3);
    going->show();
    enter(going);
    // Deleted while its wait is still running, so the timer must not reach the view afterwards.
    delete going;
    spinFor(0.7);  // a negative check: past the 0.6 s of each, no tip comes
    EXPECT_EQ(Tip::current(), nullptr);

    // One that goes while its tooltip is up takes the tooltip with it.
    auto* other = new CamView(players[4].get(), Camera::rightPillar, &window);
    other->setGeometry(10, 150, 180, 117);
    other->show();
    enter(other);
    ASSERT_TRUE(spinUntil([] { return Tip::current() != nullptr; }));
    // This tile was given no number, so the tooltip falls back on the camera's value plus 1, as
    // the chip does.
    EXPECT_EQ(tipShown(), "Cut to R Pillar at the playhead (5)");
    delete other;
    EXPECT_EQ(Tip::current(), nullptr);
}

TEST_F(CamViewTest, FourTileBindsItsCamerasAndDimsWhenCurrent) {
    FourTile four(players);
    four.resize(180, 126);
    four.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&four));
    four.relayout();
    EXPECT_EQ(four.chip->text(), " 4 Cameras ");
    EXPECT_EQ(four.chip->pos(), QPoint(4, 4));
    // A gap of 1 separates the cells and the first column and row take the odd pixel: 90 + 1 + 89
    // is 180 across, 63 + 1 + 62 is 126 down.
    EXPECT_EQ(four.feed(1)->geometry(), QRect(91, 0, 89, 63));
    EXPECT_EQ(four.feed(2)->geometry(), QRect(0, 64, 90, 62));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(four.feed(i)->player(), nullptr);

    const std::vector<Camera> cams{Camera::back, Camera::front, Camera::rightPillar};
    four.setCams(cams);
    // The order of the list decides the cell, while the camera decides the player: back comes
    // first here, so cell 0 shows player 1.
    EXPECT_EQ(four.feed(0)->player(), players[1].get());
    EXPECT_EQ(four.feed(1)->player(), players[0].get());
    EXPECT_EQ(four.feed(2)->player(), players[4].get());
    EXPECT_EQ(four.feed(3)->player(), nullptr);  // fewer than four: a black cell
    // The same cameras again leave every feed alone.
    four.feed(0)->setPlayer(nullptr);
    four.setCams(cams);
    EXPECT_EQ(four.feed(0)->player(), nullptr);
    four.setCams({});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(four.feed(i)->player(), nullptr);

    int clicks = 0;
    four.onClick = [&] { ++clicks; };
    // A press without a release is enough for the click callback.
    QTest::mousePress(&four, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(clicks, 1);

    four.setCurrent(true);
    // This feed has no player at this point, so the dimming does not depend on a camera being
    // bound.
    EXPECT_EQ(four.feed(3)->opacity(), 0.4);
    EXPECT_EQ(four.chip->runs()[0].color, Theme::dim);
    four.setCurrent(false);
    EXPECT_EQ(four.feed(3)->opacity(), 1);
    EXPECT_EQ(four.chip->runs()[0].color, QColor(Qt::white));

    // SetUp removed the setting, so the tile starts without an outline and the one awaited below
    // can only come from the change.
    EXPECT_TRUE(four.decor()->edge().isEmpty());
    Defaults::standard().set("edges", "on");
    Notify::post(Theme::edgesChanged);
    ASSERT_TRUE(spinUntil([&] { return !four.decor()->edge().isEmpty(); }, 1));
}
