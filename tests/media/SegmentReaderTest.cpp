// The export's segment reader: a precise start on generated clips whose pictures carry their
// frame numbers, and the distinct decode-failed error of a start that cannot be decoded.
#include "support/MediaClips.h"
#include "media/SegmentReader.h"

#include "FrameBarcode.h"

#include <gtest/gtest.h>

namespace {
MediaTime at600(double seconds) { return MediaTime::fromSeconds(seconds, 600); }

int numberOf(const Picture& picture) {
    return picture ? FrameBarcode::read(picture->data[0], picture->width, picture->height, picture->linesize[0]) : -2;
}
}  // namespace

TEST(SegmentReader, HandsOutThePictureOnScreenAtEachTime) {
    const QString path = MediaClips::clip("front.mp4");  // 3 s at 36 pictures a second
    struct Case {
        double start;
        std::vector<MediaTime> asks;
        std::vector<int> frames;
    };
    const MediaTime pictureLength(1, 36);
    const Case cases[] = {
        {0, {MediaTime::zero(), pictureLength, at600(0.5)}, {0, 1, 18}},
        {0.05, {at600(0.05), at600(0.05) + pictureLength}, {1, 2}},         // 0.0278 is on screen at 0.05
        {1, {at600(1), at600(1) + pictureLength, at600(1.5), at600(1.5)}, {36, 37, 54, 54}},
        {2.9, {at600(2.9), at600(10)}, {104, 107}},                       // the last picture stays
    };
    for (const Case& c : cases) {
        SegmentReader reader(path, at600(c.start), 2);
        Picture previous;
        for (size_t i = 0; i < c.asks.size(); ++i) {
            const SegmentSource::Result shown = reader.at(c.asks[i]);
            ASSERT_FALSE(shown.error) << c.start;
            EXPECT_EQ(numberOf(shown.picture), c.frames[i]) << c.start << " ask " << i;
            if (i > 0 && c.frames[i] == c.frames[i - 1]) {
                EXPECT_EQ(shown.picture, previous);
            }
            previous = shown.picture;
        }
    }
}

TEST(SegmentReader, AStartWithoutADecodablePictureFailsWithDecodeFailed) {
    const QString broken = MediaClips::brokenStart("broken.mp4");  // nothing decodes before 1 s
    for (const QString& path : {broken, QStringLiteral("/nonexistent/clip.mp4")}) {
        SegmentReader reader(path, at600(0.05), 2);
        const SegmentSource::Result shown = reader.at(at600(0.05));
        EXPECT_FALSE(shown.picture);
        ASSERT_TRUE(shown.error);
        EXPECT_EQ(*shown.error, (ErrorValue{"media", -11821, "decode failed"}));
        EXPECT_EQ(reader.at(at600(0.5)).error, shown.error);  // and stays failed
    }
    // From the second key picture on the file reads.
    SegmentReader later(broken, at600(1.05), 2);
    const SegmentSource::Result shown = later.at(at600(1.05));
    ASSERT_FALSE(shown.error);
    EXPECT_EQ(numberOf(shown.picture), 37);
}
