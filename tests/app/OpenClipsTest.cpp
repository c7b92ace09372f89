// The clips an open hands to the build, with the footage carried over after an event.
#include "app/OpenClips.h"

#include <gtest/gtest.h>

namespace {
EventRecord recording(const QString& kind, double firstTs, int clips) {
    EventRecord e;
    e.kind = kind;
    for (int i = 0; i < clips; ++i) {
        ClipRecord c;
        c.ts = firstTs + i * 60000.0;
        c.files = {{"front", QString("/f/%1-%2-front.mp4").arg(kind).arg(i)}, {"back", "/f/b.mp4"}, {"roof", "/f/r.mp4"}};
        e.clips.push_back(c);
    }
    return e;
}
}  // namespace

TEST(OpenClips, AnEventCarriesUpToTenClipsOfTheFirstOtherRecordingWithinEightySeconds) {
    const double L = 1'700'000'000'000.0;
    const EventRecord saved = recording("Saved", L - 60000, 2);  // last clip at L
    struct Case {
        double first;
        int carried;
    };
    for (const Case& c : {Case{L + 80000, 2}, Case{L + 80001, 0}, Case{L, 0}, Case{L + 1, 2}}) {
        const OpenClips::List list = OpenClips::gather(saved, {recording("Recent", c.first, 2)});
        EXPECT_EQ(list.carried, c.carried) << qint64(c.first - L);
        EXPECT_EQ(list.clips.size(), size_t(2 + c.carried));
    }
    // Twelve clips: ten come; the first qualifying record in list order wins, of any other kind.
    const OpenClips::List list =
        OpenClips::gather(saved, {recording("Sentry", L + 1000, 3), recording("Clips", L + 2000, 12),
                                  recording("Recent", L + 3000, 2)});
    EXPECT_EQ(list.carried, 10);
    EXPECT_EQ(list.clips[2].files.at(Camera::front), "/f/Clips-0-front.mp4");
    EXPECT_EQ(list.clips[2].files.size(), 2u);  // "roof" names no camera
    EXPECT_EQ(list.clips[2].start.toMSecsSinceEpoch(), qint64(L + 2000));
    // Recent and loose recordings carry nothing.
    EXPECT_EQ(OpenClips::gather(recording("Recent", L, 2), {recording("Clips", L + 61000, 2)}).carried, 0);
}

TEST(OpenClips, TheCarryOverSentence) {
    EXPECT_EQ(OpenClips::afterNote(0), "");
    EXPECT_EQ(OpenClips::afterNote(1), " Then 1 more clip of footage that carries on from it.");
    EXPECT_EQ(OpenClips::afterNote(10), " Then 10 more clips of footage that carries on from it.");
}
