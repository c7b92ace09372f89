// The wall's conversions beside swscale's: libyuv from the planes, and a converted picture reduced.
#include "media/FrameScaler.h"
#include "media/ImageReduce.h"
#include "media/PlaneScaler.h"
#include "media/YuvScaler.h"
#include "support/MediaClips.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <libyuv/scale.h>
#include <vector>

namespace {
// Four flat quarters of saturated colour.
QImage testCard(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2, h = size.height() / 2;
    QPainter p(&image);
    p.fillRect(0, 0, w, h, QColor(220, 40, 30));
    p.fillRect(w, 0, w, h, QColor(30, 200, 60));
    p.fillRect(0, h, w, h, QColor(40, 60, 230));
    p.fillRect(w, h, w, h, QColor(240, 230, 40));
    return image;
}

// The largest difference of a channel at the middle of each quarter, away from the edges where
// the filters differ.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
        const QRgb p = a.pixel(int(at.x() * a.width()), int(at.y() * a.height()));
        const QRgb q = b.pixel(int(at.x() * b.width()), int(at.y() * b.height()));
        largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q))});
    }
    return largest;
}
}  // namespace

// Scaled by libyuv, a picture keeps the colours swscale gives it, in every matrix and range; one
// of another format is left to swscale.
TEST(YuvScaler, ConvertsAsSwscaleDoes) {
    const av::Frame frame = MediaClips::yuvOf(testCard({320, 208}));
    YuvScaler yuv;
    FrameScaler sws;
    const QRect whole(0, 0, 320, 208);
    struct Case {
        AVColorSpace space;
        AVColorRange range;
    };
    for (const Case& c : {Case{AVCOL_SPC_BT709, AVCOL_RANGE_MPEG}, Case{AVCOL_SPC_BT709, AVCOL_RANGE_JPEG},
                          Case{AVCOL_SPC_BT470BG, AVCOL_RANGE_MPEG}, Case{AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_JPEG},
                          Case{AVCOL_SPC_SMPTE240M, AVCOL_RANGE_MPEG}}) {
        SCOPED_TRACE(testing::Message() << c.space << " " << c.range);
        frame->colorspace = c.space;
        frame->color_range = c.range;
        const QImage ours = yuv.scale(frame.get(), whole, whole.size());
        ASSERT_EQ(ours.size(), whole.size());
        EXPECT_LE(largestDifference(ours, sws.scale(frame.get(), whole, whole.size())), 3);
        // Scaled, and a part of it: the filters differ, the colours not.
        const QImage half = yuv.scale(frame.get(), QRect(160, 0, 160, 104), QSize(80, 52));
        EXPECT_LE(largestDifference(half, sws.scale(frame.get(), QRect(160, 0, 160, 104), QSize(80, 52))), 3);
        // An odd number of rows (converted with one more, left out), down to the last.
        const QImage odd = yuv.scale(frame.get(), whole, QSize(161, 103));
        ASSERT_EQ(odd.size(), QSize(161, 103));
        const QImage theirs = sws.scale(frame.get(), whole, QSize(161, 103));
        EXPECT_LE(largestDifference(odd, theirs), 3);
        EXPECT_LE(largestDifference(odd.copy(0, 102, 161, 1).scaled(161, 4), theirs.copy(0, 102, 161, 1).scaled(161, 4)), 3);
    }
    frame->format = AV_PIX_FMT_NV12;
    EXPECT_TRUE(yuv.scale(frame.get(), whole, whole.size()).isNull());
    frame->format = AV_PIX_FMT_YUV420P;
    EXPECT_TRUE(yuv.scale(frame.get(), QRect(400, 0, 10, 10), QSize(10, 10)).isNull());
    EXPECT_TRUE(yuv.scale(nullptr, whole, whole.size()).isNull());
}

// A part of a converted picture at a smaller size: only that part.
TEST(ImageReduce, ScalesThePartAskedFor) {
    const QImage card = testCard({320, 208});
    const QImage bottomRight = reduceImage(card, QRect(160, 104, 160, 104), QSize(40, 26));
    ASSERT_EQ(bottomRight.size(), QSize(40, 26));
    EXPECT_EQ(bottomRight.pixel(20, 13), qRgb(240, 230, 40));
    EXPECT_EQ(bottomRight.pixel(0, 0), qRgb(240, 230, 40));
    EXPECT_TRUE(reduceImage(card, QRect(400, 0, 10, 10), QSize(5, 5)).isNull());
    EXPECT_TRUE(reduceImage(card.convertToFormat(QImage::Format_RGB888), card.rect(), QSize(5, 5)).isNull());
}

// A plane shrunk as libyuv's bilinear filter shrinks it, within two levels everywhere, at the
// wall's sizes and at the edges of what the fast path takes (a window's last bytes, a row's
// end, four times smaller and more).
TEST(PlaneScaler, ShrinksAsLibyuvDoes) {
    struct Case {
        QSize from, to;
    };
    for (const Case& c : {Case{{1448, 938}, {676, 438}}, Case{{724, 469}, {338, 219}}, Case{{1448, 938}, {193, 125}},
                          Case{{1448, 938}, {1354, 877}}, Case{{2896, 1876}, {676, 438}}, Case{{725, 471}, {97, 63}},
                          Case{{130, 90}, {33, 23}}, Case{{1448, 938}, {724, 469}}, Case{{64, 64}, {17, 64}}}) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " to " << c.to.width() << "x"
                                        << c.to.height() << (PlaneScaler::fast() ? " fast" : " libyuv"));
        const int stride = c.from.width() + 3;
        std::vector<uint8_t> plane(size_t(stride) * size_t(c.from.height()));
        for (int y = 0; y < c.from.height(); ++y)
            for (int x = 0; x < c.from.width(); ++x)
                plane[size_t(y * stride + x)] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
        const size_t size = size_t(c.to.width()) * size_t(c.to.height());
        std::vector<uint8_t> ours(size + 1, 7), theirs(size);
        PlaneScaler scaler;
        scaler.scale(plane.data(), stride, c.from, ours.data(), c.to.width(), c.to);
        libyuv::ScalePlane(plane.data(), stride, c.from.width(), c.from.height(), theirs.data(), c.to.width(),
                           c.to.width(), c.to.height(), libyuv::kFilterBilinear);
        int largest = 0;
        for (size_t i = 0; i < size; ++i) largest = std::max(largest, std::abs(ours[i] - theirs[i]));
        EXPECT_LE(largest, 2);
        EXPECT_EQ(ours[size], 7);  // nothing written past the plane
    }
}
