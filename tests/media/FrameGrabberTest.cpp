// Frame grabs of a generated camera file kept open: times asked one after another, forwards in
// small steps (decoded on), backwards and far ahead (sought), each giving the picture on screen.
#include "media/FrameGrabber.h"

#include "ClipWriter.h"
#include "FrameBarcode.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

TEST(FrameGrabber, EachTimeGivesThePictureOnScreenWhetherDecodedOnOrSought) {
    QTemporaryDir dir;
    ClipPlan spec;
    spec.width = 320;
    spec.height = 208;
    spec.seconds = 4;
    spec.bFrames = 2;
    const QString path = dir.filePath("front.mp4");
    ASSERT_TRUE(ClipWriter::write(path, spec).ok());

    FrameGrabber grabber(path, {320, 320});
    // On in steps of a twelfth and across a key picture, back, far ahead, on again, past the end.
    const double times[] = {0.5, 0.51, 0.59, 0.68, 1.02, 1.3, 0.2, 3.5, 3.6, 3.95};
    for (const double t : times) {
        const std::optional<QImage> picture = grabber.at(t);
        ASSERT_TRUE(picture) << t;
        EXPECT_EQ(picture->size(), QSize(320, 208));
        EXPECT_EQ(FrameBarcode::read(*picture), int(std::floor(t * 36 + 1e-9))) << t;
    }
    EXPECT_FALSE(grabber.at(4.2));
    EXPECT_FALSE(grabber.at(-0.1));
    EXPECT_EQ(FrameBarcode::read(*grabber.at(2)), 72);  // sought again after a refusal
    EXPECT_FALSE(FrameGrabber(path + ".missing", {320, 320}).at(1));
}
