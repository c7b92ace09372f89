// An export's pieces placed on the output timeline, in their recording and in the output frame.
#include "core/PlacedPieces.h"

#include <gtest/gtest.h>

namespace {
// Two 10 s clips of the front and back cameras.
std::vector<Slot> slots() {
    std::vector<Slot> out(2);
    for (int i = 0; i < 2; ++i) {
        out[size_t(i)].urls = {{Camera::front, QString("/c%1-front.mp4").arg(i)}, {Camera::back, QString("/c%1-back.mp4").arg(i)}};
        out[size_t(i)].timelineStart = MediaTime(10 * i, 1);
        out[size_t(i)].length = MediaTime(10, 1);
    }
    return out;
}

QSize natural(const QString& file) {
    if (file.contains("back")) return {1280, 960};
    if (file.contains("c1-front")) return {0, 0};  // no picture
    return {1448, 938};
}
}  // namespace

TEST(PlacedPieces, PiecesFindTheirClipCameraAndPlace) {
    const PlacedPieces placed(QSizeF(1920, 1080),
                              {{"/c0-front.mp4", 2.05, 3}, {"/elsewhere.mp4", 0, 4}, {"/c1-back.mp4", 1.05, 2}, {"/c1-front.mp4", 0.05, 1}},
                              slots(), natural);
    EXPECT_EQ(placed.total(), 10);
    ASSERT_EQ(placed.placed().size(), 2u);  // a file in no slot and one without a picture are left out
    const PlacedPieces::Placed& front = placed.placed()[0];
    EXPECT_EQ(front.start, 0);
    EXPECT_NEAR(front.event, 2, 1e-9);
    EXPECT_EQ(front.camera, Camera::front);
    EXPECT_EQ(front.H, 938);
    const double s = 1080.0 / 938;
    EXPECT_NEAR(front.k, s, 1e-9);
    EXPECT_NEAR(front.ox, (1920 - s * 1448) / 2, 1e-9);
    EXPECT_NEAR(front.oy, 0, 1e-9);
    const PlacedPieces::Placed& back = placed.placed()[1];
    EXPECT_EQ(back.start, 7);  // after the piece that was left out
    EXPECT_NEAR(back.event, 11, 1e-9);
    EXPECT_EQ(back.camera, Camera::back);
    EXPECT_EQ(back.H, 1086);  // 960 x 1448 / 1280
    EXPECT_EQ(PlacedPieces(QSizeF(1920, 1080), {{"/c0-front.mp4", 0, 1}}, slots(), [](const QString&) { return QSize(1920, 1080); })
                  .placed()[0].H, 815);  // 814.5, halves away from zero
}

TEST(PlacedPieces, OnlyThePieceCurrentAtATimeShowsItsCamera) {
    const PlacedPieces placed(QSizeF(1448, 938), {{"/c0-front.mp4", 0.05, 2}, {"/c0-back.mp4", 0.05, 2}, {"/c0-front.mp4", 4.05, 2}},
                              slots(), natural);
    const auto start = [&](Camera camera, double t) {
        const PlacedPieces::Placed* p = placed.on(camera, t);
        return p ? p->start : -1;
    };
    EXPECT_EQ(start(Camera::front, 0), 0);
    EXPECT_EQ(start(Camera::front, 1.99), 0);
    EXPECT_EQ(start(Camera::front, 2), -1);        // the back camera's piece is on screen
    EXPECT_EQ(start(Camera::back, 2 - 0.00005), 2);  // just before a piece's start already counts
    EXPECT_EQ(start(Camera::back, 3.9), 2);
    EXPECT_EQ(start(Camera::front, 4), 4);
    EXPECT_EQ(start(Camera::front, 6), -1);         // at the end of the last piece: none
    EXPECT_EQ(start(Camera::front, -1), -1);
    EXPECT_TRUE(PlacedPieces(QSizeF(1448, 938), {}, slots(), natural).placed().empty());
}
