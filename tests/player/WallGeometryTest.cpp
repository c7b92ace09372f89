// The camera wall's geometry: strip, box, video area, picture rectangle, quad cells, strip
// slots and the overlay placements, all unflipped (y 0 at the bottom).
#include "player/FourTile.h"
#include "player/ViewRect.h"
#include "player/WallGeometry.h"

#include <gtest/gtest.h>

namespace {
WallGeometry wall(QSizeF size, bool quad, int visible = 6, bool fourOffered = false, QSizeF picture = {1448, 938}) {
    WallGeometry::Input in;
    in.wall = size;
    in.picture = picture;
    in.quad = quad;
    in.quadCount = std::min(visible, 4);
    in.stripCount = visible;
    in.fourOffered = fourOffered;
    return WallGeometry::compute(in);
}

void expectRect(const QRectF& r, double x, double y, double w, double h, double tolerance = 0.05) {
    EXPECT_NEAR(r.x(), x, tolerance);
    EXPECT_NEAR(r.y(), y, tolerance);
    EXPECT_NEAR(r.width(), w, tolerance);
    EXPECT_NEAR(r.height(), h, tolerance);
}
}  // namespace

TEST(WallGeometry, SmallWallKeepsTheBandBelowThePicture) {
    const WallGeometry g = wall({1200, 700}, false);
    EXPECT_EQ(g.strip, 180);
    expectRect(g.box, 0, 0, 1012, 700);
    // The letterbox band (700 - 1012 x 938 / 1448) / 2 = 22.2 is below 46.
    expectRect(g.videoArea, 0, 46, 1012, 654);
    const double pw = 654.0 / 938 * 1448;
    expectRect(g.picture, (1012 - pw) / 2, 46, pw, 654, 1e-9);
    EXPECT_NEAR(g.picture.width(), 1009.6, 0.05);
    // Overlays: scale 0.6817, the button line raised from 8 to 10, the card on the picture's
    // bottom edge, the compass 10 in from the top-right corner.
    EXPECT_NEAR(g.overlayScale, 0.6817, 1e-4);
    EXPECT_EQ(g.buttonLine, 10);
    expectRect(g.card, g.picture.x(), 46, pw, 50.4);
    const double k = g.overlayScale;
    expectRect(g.compass, 1012 - 160 * k - 10, 700 - 228 * k - 10, 160 * k, 228 * k, 1e-9);
    const auto row = g.clipRow(100, 90, 50);  // a short text still gets 96
    const double m = g.picture.center().x();
    expectRect(row.prev, m - 48 - 8 - 100, 10, 100, 30, 1e-9);
    expectRect(row.info, m - 48, 16, 96, 18, 1e-9);
    expectRect(row.next, m + 48 + 8, 10, 90, 30, 1e-9);
    EXPECT_NEAR(g.clipRow(100, 90, 120.2).info.width(), 121 + 12, 1e-9);
}

TEST(WallGeometry, LargeWallUsesTheWholeBox) {
    const WallGeometry g = wall({2000, 1500}, false);
    EXPECT_EQ(g.strip, 230);
    expectRect(g.box, 0, 0, 1762, 1500);
    expectRect(g.videoArea, 0, 0, 1762, 1500);
    expectRect(g.picture, 0, 179.3, 1762, 1141.4);
    EXPECT_TRUE(g.quadCells.empty());
    EXPECT_NEAR(g.overlayScale, 1.1897, 1e-4);
    EXPECT_EQ(g.buttonLine, 75);  // (179.3 - 30) / 2 = 74.65
    expectRect(g.card, 0, 179.3, 1762, 88.0);
    expectRect(g.bufferBox({80, 20}), 881 - 60, 750 - 20, 120, 40, 1e-9);
    EXPECT_EQ(WallGeometry::bufferTextOrigin({80, 20}), QPointF(20, 10));
    expectRect(g.liveBanner({300, 30}), 881 - 150, 1500 - 30 - 10, 300, 30, 1e-9);
}

TEST(WallGeometry, QuadModeCellsAndPicture) {
    const WallGeometry big = wall({2000, 1500}, true);
    expectRect(big.videoArea, 0, 46, 1762, 1454);
    EXPECT_EQ(big.cell, QSizeF(880, 726));
    ASSERT_EQ(big.quadCells.size(), 4u);
    expectRect(big.quadCells[0], 0, 774, 880, 726, 0);
    expectRect(big.quadCells[1], 882, 774, 880, 726, 0);
    expectRect(big.quadCells[2], 0, 46, 880, 726, 0);
    expectRect(big.quadCells[3], 882, 46, 880, 726, 0);
    expectRect(big.picture, 0, 124.0, 1762, 1298.1);
    EXPECT_EQ(big.buttonLine, 47);

    // A cell narrower than the picture's shape leaves no offset: P is the video area.
    const WallGeometry small = wall({1200, 700}, true);
    expectRect(small.videoArea, 0, 46, 1012, 654);
    EXPECT_EQ(small.cell, QSizeF(505, 326));
    expectRect(small.quadCells[0], 0, 374, 505, 326, 0);
    expectRect(small.quadCells[1], 507, 374, 505, 326, 0);
    expectRect(small.quadCells[3], 507, 46, 505, 326, 0);
    EXPECT_EQ(small.picture, small.videoArea);

    // Fewer cameras give fewer cells.
    EXPECT_EQ(wall({1200, 700}, true, 3).quadCells.size(), 3u);
}

TEST(WallGeometry, StripWidthAndSlots) {
    EXPECT_EQ(wall({900, 700}, false).strip, 150);
    EXPECT_EQ(wall({1000, 700}, false).strip, 150);
    EXPECT_EQ(wall({1300, 700}, false).strip, 195);
    EXPECT_EQ(wall({1534, 700}, false).strip, 230);

    // Six cameras and the four-camera tile: seven slots of (700 - 48) / 7, from the top down.
    const WallGeometry g = wall({1200, 700}, false, 6, true);
    ASSERT_TRUE(g.fourShown);
    const double th = 652.0 / 7;
    EXPECT_NEAR(g.tileHeight, th, 1e-9);
    expectRect(g.fourTile, 1020, 700 - th, 180, th, 1e-9);
    ASSERT_EQ(g.tiles.size(), 6u);
    for (int i = 0; i < 6; ++i) expectRect(g.tiles[size_t(i)], 1020, 700 - (i + 2) * th - 8 * (i + 1), 180, th, 1e-9);

    // Three cameras: no four-camera tile, even when offered; tiles capped at 0.7 S high.
    const WallGeometry three = wall({1200, 700}, false, 3, true);
    EXPECT_FALSE(three.fourShown);
    EXPECT_EQ(three.tiles.size(), 3u);
    EXPECT_NEAR(three.tileHeight, 126, 1e-9);
    expectRect(three.tiles[0], 1020, 700 - 126, 180, 126, 1e-9);

    // No camera at all: one slot, so the height stays finite.
    const WallGeometry none = wall({1200, 700}, false, 0, true);
    EXPECT_TRUE(none.tiles.empty());
    EXPECT_NEAR(none.tileHeight, 126, 1e-9);
}

TEST(WallGeometry, UnknownPictureSizeFallsBackToTheFrontFrame) {
    const WallGeometry known = wall({1200, 700}, false);
    for (QSizeF unknown : {QSizeF(), QSizeF(0, 938), QSizeF(1448, 0)}) {
        const WallGeometry g = wall({1200, 700}, false, 6, false, unknown);
        EXPECT_EQ(g.picture, known.picture);
        EXPECT_EQ(g.buttonLine, known.buttonLine);
    }
}

TEST(WallGeometry, FourTileCellsLeaveAOnePointCross) {
    const auto cells = FourTile::cellRects({180, 126});
    expectRect(cells[0], 0, 63.5, 89.5, 62.5, 0);
    expectRect(cells[1], 90.5, 63.5, 89.5, 62.5, 0);
    expectRect(cells[2], 0, 0, 89.5, 62.5, 0);
    expectRect(cells[3], 90.5, 0, 89.5, 62.5, 0);
    // As widgets (y downward), rounded edge by edge: the cross stays one pixel wide.
    EXPECT_EQ(viewRect(cells[0], 126), QRect(0, 0, 90, 63));
    EXPECT_EQ(viewRect(cells[1], 126), QRect(91, 0, 89, 63));
    EXPECT_EQ(viewRect(cells[2], 126), QRect(0, 64, 90, 62));
    EXPECT_EQ(viewRect(cells[3], 126), QRect(91, 64, 89, 62));
}
