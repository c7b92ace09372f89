// How much a decoder must skip, from the speed it measured.
#include "media/DecodeMeter.h"

#include <gtest/gtest.h>

namespace {
// A meter that has seen `pictures` pictures of 1/36 s, each decoded in `took` seconds at `rate`.
DecodeMeter measured(double took, float rate, bool coarse = false, int pictures = 80) {
    DecodeMeter meter;
    for (int i = 0; i < pictures; ++i) meter.add(took, 1.0 / 36, rate, coarse);
    return meter;
}
}  // namespace

TEST(DecodeMeter, EstimatesTheRateEveryPictureCanBeHeldAt) {
    // 5 ms a picture of 1/36 s takes 18 % of real time at 1x; 80 % is the most it may take.
    const DecodeMeter meter = measured(0.005, 1);
    struct Case {
        float rate;
        double disposable;
        Decoding least;
    };
    for (const Case& c : {Case{1, 0, Decoding::every}, Case{4, 0, Decoding::every}, Case{5, 0, Decoding::keys},
                          Case{5, 0.4, Decoding::references}, Case{8, 0.4, Decoding::keys},
                          Case{5, 0.05, Decoding::keys}}) {
        EXPECT_EQ(meter.estimate(c.rate, c.disposable), c.least) << c.rate << " " << c.disposable;
    }
    EXPECT_EQ(DecodeMeter().estimate(16, 0), Decoding::every);  // nothing measured yet
    // Pictures that stand for skipped ones say nothing of what every picture costs.
    EXPECT_EQ(measured(0.02, 4, true).estimate(4, 0), Decoding::every);
}

TEST(DecodeMeter, FallingBehindWithNoThreadsLeftSkipsMore) {
    const DecodeMeter behind = measured(0.007, 4);  // 100 % of real time at 4x
    const DecodeMeter fine = measured(0.004, 4);    // 58 %
    struct Case {
        const DecodeMeter* meter;
        Decoding current;
        bool moreThreads;
        double disposable;
        Decoding keepingUp;
    };
    for (const Case& c : {Case{&behind, Decoding::every, false, 0, Decoding::keys},
                          Case{&behind, Decoding::every, false, 0.4, Decoding::references},
                          Case{&behind, Decoding::references, false, 0.4, Decoding::keys},
                          Case{&behind, Decoding::every, true, 0, Decoding::every},  // it gets threads first
                          Case{&fine, Decoding::every, false, 0, Decoding::every},
                          Case{&fine, Decoding::keys, false, 0, Decoding::keys}}) {
        EXPECT_EQ(c.meter->keepingUp(c.current, c.moreThreads, c.disposable), c.keepingUp)
            << (c.meter == &behind) << " " << int(c.current) << " " << c.moreThreads << " " << c.disposable;
    }
    DecodeMeter restarted = behind;
    restarted.restart();
    EXPECT_EQ(restarted.keepingUp(Decoding::every, false, 0), Decoding::every);
}
