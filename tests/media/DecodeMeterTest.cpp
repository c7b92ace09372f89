// How much a decoder must skip, from the speed it measured.
#include "media/DecodeMeter.h"

#include <gtest/gtest.h>

namespace {
// A meter that has seen `pictures` pictures of 1/36 s, each decoded in `took` seconds at `rate`.
// Every `lateEvery`-th of them came too late to be shown (0: none).
DecodeMeter measured(double took, float rate, bool coarse = false, int lateEvery = 0) {
    DecodeMeter meter;
    for (int i = 1; i <= 80; ++i) meter.add(took, 1.0 / 36, rate, coarse, lateEvery && i % lateEvery == 0);
    return meter;
}
}  // namespace

TEST(DecodeMeter, EstimatesTheRateEveryPictureCanBeHeldAt) {
    // 5 ms a picture of 1/36 s takes 18 % of real time at 1x; 80 % is the most it may take. A
    // decoder with one thread of the four it may get would go 2.5 times as fast with them.
    const DecodeMeter meter = measured(0.005, 1);
    struct Case {
        float rate;
        int threads, maxThreads;
        double disposable;
        Decoding least;
    };
    for (const Case& c : {Case{1, 1, 1, 0, Decoding::every}, Case{4, 1, 1, 0, Decoding::every},
                          Case{5, 1, 1, 0, Decoding::keys}, Case{5, 1, 1, 0.4, Decoding::references},
                          Case{8, 1, 1, 0.4, Decoding::keys}, Case{5, 1, 1, 0.05, Decoding::keys},
                          Case{8, 1, 4, 0, Decoding::every}, Case{12, 1, 4, 0, Decoding::keys},
                          Case{8, 4, 4, 0, Decoding::keys}}) {
        EXPECT_EQ(meter.estimate(c.rate, c.threads, c.maxThreads, c.disposable), c.least)
            << c.rate << " " << c.threads << "/" << c.maxThreads << " " << c.disposable;
    }
    EXPECT_EQ(DecodeMeter().estimate(16, 1, 1, 0), Decoding::every);  // nothing measured yet
    // Pictures that stand for skipped ones say nothing of what every picture costs.
    EXPECT_EQ(measured(0.02, 4, true).estimate(4, 1, 1, 0), Decoding::every);
}

// More threads where the decoder spends most of real time decoding now, or would at a new rate.
TEST(DecodeMeter, GivesThreadsBeforeTheDecoderFallsBehind) {
    const DecodeMeter oneX = measured(0.005, 1);  // 18 % of real time at 1x, on one thread
    struct Case {
        const DecodeMeter meter;
        float rate;
        int threads, wanted;
    };
    for (const Case& c : {Case{oneX, 1, 1, 1}, Case{oneX, 3, 1, 1}, Case{oneX, 4, 1, 2}, Case{oneX, 6, 1, 4},
                          Case{oneX, 16, 1, 4}, Case{oneX, 3, 2, 2}, Case{measured(0.007, 4), 4, 2, 4},
                          Case{DecodeMeter(), 16, 1, 1}}) {
        EXPECT_EQ(c.meter.threadsFor(c.rate, c.threads, 4), c.wanted) << c.rate << " " << c.threads;
    }
}

TEST(DecodeMeter, FallingBehindWithNoThreadsLeftSkipsMore) {
    const DecodeMeter behind = measured(0.011, 4);    // 158 % of real time at 4x
    const DecodeMeter late = measured(0.006, 4, false, 3);  // 86 %, but a third of them too late
    const DecodeMeter fine = measured(0.009, 4, false, 8);  // 130 %, an eighth too late: keeping up still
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
                          Case{&late, Decoding::every, false, 0, Decoding::keys},
                          Case{&fine, Decoding::every, false, 0, Decoding::every},
                          Case{&fine, Decoding::keys, false, 0, Decoding::keys}}) {
        EXPECT_EQ(c.meter->keepingUp(c.current, c.moreThreads, c.disposable), c.keepingUp)
            << (c.meter == &behind ? "behind " : c.meter == &late ? "late " : "fine ") << int(c.current) << " "
            << c.moreThreads << " " << c.disposable;
    }
    DecodeMeter restarted = behind;
    restarted.restart();
    EXPECT_EQ(restarted.keepingUp(Decoding::every, false, 0), Decoding::every);
}
