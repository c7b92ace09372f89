// The plan that reads a decoded picture's planes once for all the surfaces showing it.
#include "player/PicturePlan.h"

#include <gtest/gtest.h>

namespace {
using Shape = PicturePlan::Shape;
using Step = PicturePlan::Step;

const QRect kWhole(0, 0, 1448, 938);
// The four-camera tile's cell 115 x 62, filled: the middle band of the picture.
const Shape kFourCell{QRect(0, 94, 1448, 750), QSize(115, 62)};

struct Expected {
    QSize size;
    int from;
    QRect part;
    int answers;
};

void expectSteps(const std::vector<Step>& steps, const std::vector<Expected>& expected) {
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].shape.size, expected[i].size);
        EXPECT_EQ(steps[i].from, expected[i].from);
        if (expected[i].from >= 0) EXPECT_EQ(steps[i].part, expected[i].part);
        EXPECT_EQ(steps[i].answers, expected[i].answers);
    }
}

int planeReads(const std::vector<Step>& steps) {
    return int(std::count_if(steps.begin(), steps.end(), [](const Step& s) { return s.from < 0; }));
}
}  // namespace

// A camera in a quad cell, in the strip and in the four-camera tile: the planes are read once,
// for the largest; each smaller one is made from the smallest picture that holds it.
TEST(PicturePlan, SmallerSurfacesComeFromTheLargestPicture) {
    const std::vector<Shape> shapes{kFourCell, {kWhole, QSize(193, 125)}, {kWhole, QSize(676, 438)}};
    const auto steps = PicturePlan::of(shapes);
    expectSteps(steps, {{QSize(676, 438), -1, {}, 2},
                        {QSize(193, 125), 0, QRect(0, 0, 676, 438), 1},
                        {QSize(115, 62), 1, QRect(0, 13, 193, 99), 0}});
    EXPECT_EQ(planeReads(steps), 1);
}

// A picture a few percent smaller than its part is made at the part's own size, for its surface
// to draw scaled; one well below it is scaled from the planes.
TEST(PicturePlan, NearlyFullSizePicturesAreMadeAtTheirOwnSize) {
    expectSteps(PicturePlan::of({{kWhole, QSize(1354, 877)}, {kWhole, QSize(193, 125)}, {kWhole, QSize(1400, 907)}}),
                {{QSize(1448, 938), -1, {}, 0},
                 {QSize(1448, 938), 0, kWhole, 2},
                 {QSize(193, 125), 0, kWhole, 1}});
    expectSteps(PicturePlan::of({{kWhole, QSize(1448, 938)}}), {{QSize(1448, 938), -1, {}, 0}});
    expectSteps(PicturePlan::of({{kWhole, QSize(676, 438)}}), {{QSize(676, 438), -1, {}, 0}});
    // Larger than the part (a small picture shown big) is scaled up from the planes.
    expectSteps(PicturePlan::of({{QRect(0, 0, 320, 208), QSize(640, 416)}}), {{QSize(640, 416), -1, {}, 0}});
}

// What a picture cannot give comes from the planes: more detail than it holds, or a part
// outside it. The same shape twice (for two colour curves) is made once.
TEST(PicturePlan, OnlyWhatAPictureHoldsIsTakenFromIt) {
    const Shape tile{kWhole, QSize(193, 125)};
    const Shape zoomedTop{QRect(0, 0, 1448, 200), QSize(676, 94)};  // 0.47 of the part: finer than the tile
    const auto finer = PicturePlan::of({tile, zoomedTop});
    EXPECT_EQ(planeReads(finer), 2);

    const Shape left{QRect(0, 0, 724, 938), QSize(338, 438)};
    const Shape right{QRect(724, 0, 724, 938), QSize(96, 125)};
    EXPECT_EQ(planeReads(PicturePlan::of({left, right})), 2);

    expectSteps(PicturePlan::of({tile, tile}), {{QSize(193, 125), -1, {}, 0}, {QSize(193, 125), 0, QRect(0, 0, 193, 125), 1}});
    EXPECT_TRUE(PicturePlan::of({{kWhole, QSize()}, {QRect(), QSize(10, 10)}}).empty());
}
