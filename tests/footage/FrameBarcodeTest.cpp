/*
 * Draws a frame number as a row of cells into an 8-bit grey picture and checks what reading that
 * picture gives back. The first test expects the same number after scaling and format changes, and
 * the second feeds in pictures that must give -1. Both get their valid pictures from one helper,
 * so a damaged case differs from a readable one by a single change.
 */
#include "FrameBarcode.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

namespace {

QImage pictureWith(int64_t frame, int width, int height) {
    QImage luma(width, height, QImage::Format_Grayscale8);
    // A new QImage holds uninitialised memory, so the fill gives the pixels around the barcode a
    // known grey.
    luma.fill(100);
    // QImage pads rows to a multiple of 4 bytes, so the row stride is passed separately from the
    // width.
    FrameBarcode::draw(luma.bits(), width, height, int(luma.bytesPerLine()), frame);
    return luma;
}

}  // namespace

TEST(FrameBarcode, ReadsBackAtAnyScaleAndFormat) {
    for (int64_t frame : {0, 1, 35, 2159, 12345, 65535}) {
        const QImage full = pictureWith(frame, 1448, 938);
        EXPECT_EQ(FrameBarcode::read(full), frame);
        EXPECT_EQ(FrameBarcode::read(full.convertToFormat(QImage::Format_ARGB32)), frame);
        for (double f : {0.5, 0.25, 0.125})
            EXPECT_EQ(FrameBarcode::read(full.scaled(full.size() * f, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), frame)
                << frame << " at " << f;
        EXPECT_EQ(FrameBarcode::read(pictureWith(frame, 64, 48)), frame);
    }
    EXPECT_EQ(FrameBarcode::read(pictureWith(65536 + 7, 320, 200)), 7);  // numbers wrap at 16 bits
}

TEST(FrameBarcode, UnreadablePicturesGiveMinusOne) {
    QImage grey(320, 200, QImage::Format_RGB32);
    grey.fill(Qt::gray);
    EXPECT_EQ(FrameBarcode::read(grey), -1);
    EXPECT_EQ(FrameBarcode::read(QImage()), -1);
    EXPECT_EQ(FrameBarcode::read(pictureWith(5, 320, 200).scaled(30, 20)), -1);  // too small

    QImage flipped = pictureWith(1234, 320, 200).mirrored(true, false);  // guards on the wrong side
    EXPECT_EQ(FrameBarcode::read(flipped), -1);

    QImage damaged = pictureWith(1234, 320, 200);
    QPainter(&damaged).fillRect(QRect(5 * 16, 0, 16, 12), QColor(128, 128, 128));  // one cell grey
    EXPECT_EQ(FrameBarcode::read(damaged), -1);

    QImage flippedBit = pictureWith(1234, 320, 200);  // one data cell inverted: parity fails
    // Samples inside cell 4, at x = 4 * 16 + 8 = 72, and paints the opposite shade, so the bit
    // flips whichever value 1234 puts there.
    const QColor cell = flippedBit.pixelColor(4 * 16 + 8, 5);
    QPainter(&flippedBit).fillRect(QRect(4 * 16, 0, 16, 12), cell.lightness() > 128 ? Qt::black : Qt::white);
    EXPECT_EQ(FrameBarcode::read(flippedBit), -1);

    QImage noise(320, 200, QImage::Format_Grayscale8);
    // The fixed seed gives the same noise on each run, so the result is repeatable.
    QRandomGenerator rng(3);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.scanLine(y)[x] = uint8_t(rng.bounded(256));
    EXPECT_EQ(FrameBarcode::read(noise), -1);
}
