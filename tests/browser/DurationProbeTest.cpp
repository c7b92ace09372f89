#include "BrowserFixture.h"

#include "browser/DurationProbe.h"
#include "browser/RecordingList.h"
#include "core/Core.h"
#include "platform/Cloud.h"
#include "support/EventLoop.h"

#include <QFile>
#include <QSet>
#include <sys/stat.h>

namespace {
using Kind = FootageTree::Kind;

// Saved events of one front-camera clip each, a day apart.
QList<FootageTree::Recording> savedEvents(int count, double seconds) {
    QList<FootageTree::Recording> list;
    for (int i = 0; i < count; ++i)
        list << Footage::recording(Kind::Saved, QDateTime(QDate(2024, 1, 1).addDays(i), QTime(10, 0)), 1, {"front"}, seconds);
    return list;
}

struct Flushes {
    std::vector<DurationProbe::Batch> batches;
    size_t entries() const {
        size_t n = 0;
        for (const auto& b : batches) n += b.size();
        return n;
    }
};

struct FakeCloud : Cloud {
    QSet<QString> dataless;
    bool isDataless(const QString& path) const override { return dataless.contains(path); }
};
}  // namespace

TEST(DurationProbe, MeasuresInBatchesOfTwentyFive) {
    static const Footage sixty(savedEvents(60, 0.25));
    ASSERT_EQ(sixty.events.size(), 60u);
    std::vector<EventRecord> events = sixty.events;
    DurationProbe probe;
    Flushes flushes;
    probe.onFlush = [&](const DurationProbe::Batch& batch) {
        flushes.batches.push_back(batch);
        DurationProbe::apply(events, batch);
    };
    probe.start(events);
    EXPECT_EQ(probe.generation(), 1);
    ASSERT_TRUE(spinUntil([&] { return flushes.entries() == 60; }, 30));
    ASSERT_EQ(flushes.batches.size(), 3u);
    EXPECT_EQ(flushes.batches[0].size(), 25u);
    EXPECT_EQ(flushes.batches[1].size(), 25u);
    EXPECT_EQ(flushes.batches[2].size(), 10u);
    for (const EventRecord& record : events) {
        ASSERT_TRUE(record.dur);
        EXPECT_NEAR(*record.dur, 0.25, 0.03);
        EXPECT_EQ(record.clipDurs->size(), 1u);
        EXPECT_EQ(RecordingList::detail(record), "Saved \u00B7 0:00");
    }

    // Again: only what still has no length is measured.
    events[7].dur.reset();
    events[7].clipDurs.reset();
    flushes.batches.clear();
    probe.start(events);
    ASSERT_TRUE(spinUntil([&] { return flushes.entries() == 1; }, 10));
    spinIdle();
    ASSERT_EQ(flushes.batches.size(), 1u);
    EXPECT_EQ(flushes.batches[0][0].index, 7u);
}

TEST(DurationProbe, ANewerProbeDropsTheOlderOnesWork) {
    static const Footage first(savedEvents(30, 0.25));
    static const Footage second(savedEvents(3, 1.0));
    DurationProbe probe;
    Flushes flushes;
    probe.onFlush = [&](const DurationProbe::Batch& batch) { flushes.batches.push_back(batch); };
    probe.start(first.events);
    probe.start(second.events);  // a second folder opened while the first is measured
    ASSERT_TRUE(spinUntil([&] { return flushes.entries() >= 3; }, 10));
    spinIdle();
    ASSERT_EQ(flushes.batches.size(), 1u);
    for (const auto& entry : flushes.batches[0]) EXPECT_NEAR(entry.total, 1.0, 0.03);

    // A probe destroyed mid-way flushes nothing more.
    bool late = false;
    {
        DurationProbe gone;
        gone.onFlush = [&](const DurationProbe::Batch&) { late = true; };
        gone.start(first.events);
    }
    spinIdle();
    EXPECT_FALSE(late);
}

TEST(DurationProbe, PlaceholdersAndUnreadableClipsGiveNoLength) {
    static const Footage footage(QList<FootageTree::Recording>{
        Footage::recording(Kind::Saved, QDateTime(QDate(2024, 5, 1), QTime(10, 0)), 2, {"front", "back"}),
        Footage::recording(Kind::Saved, QDateTime(QDate(2024, 5, 2), QTime(10, 0)), 1, {"front"}),
        Footage::recording(Kind::Saved, QDateTime(QDate(2024, 5, 3), QTime(10, 0)), 2, {"back"})});
    ASSERT_EQ(footage.events.size(), 3u);
    const EventRecord& two = footage.events[2];  // newest first
    const EventRecord& broken = footage.events[1];
    const EventRecord& backOnly = footage.events[0];

    // A record whose clip is still in the cloud is left for a later probe.
    auto cloud = std::make_shared<FakeCloud>();
    cloud->dataless.insert(two.clips[1].files.at("front"));
    Cloud::install(cloud);
    EXPECT_FALSE(DurationProbe::measure(two, 0));
    Cloud::install(nullptr);
    EventRecord unmeasured = two;
    EXPECT_EQ(RecordingList::detail(unmeasured), "Saved \u00B7 2 clips \u00B7 ~2 min");
    const auto measured = DurationProbe::measure(two, 0);
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->clips.size(), 2u);
    EXPECT_NEAR(measured->total, 1.0, 0.03);

    // A clip without a front camera file is one the player leaves out: it measures 0, and a
    // record of only such clips gets no length.
    EXPECT_FALSE(DurationProbe::measure(backOnly, 5));

    // A file that is not a clip measures 0; a record of only such clips gets no length.
    QFile file(broken.clips[0].files.at("front"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a movie at all");
    file.close();
    EXPECT_FALSE(DurationProbe::measure(broken, 1));
    // A front file that cannot be read leaves the clip to its other cameras, as the player does.
    EventRecord frontBroken = two;
    frontBroken.clips[0].files["front"] = broken.clips[0].files.at("front");
    const auto others = DurationProbe::measure(frontBroken, 5);
    ASSERT_TRUE(others);
    EXPECT_EQ(others->index, 5u);
    EXPECT_NEAR(others->clips[0], 0.5, 0.03);
    EventRecord partly = two;
    partly.clips[0].files = {{"front", broken.clips[0].files.at("front")}};
    partly.clips[1].files.clear();
    EXPECT_FALSE(DurationProbe::measure(partly, 0));
    // A pipe in a clip's place is not opened (it would block the worker): it measures 0 too.
    const QString pipe = footage.dir.filePath("pipe.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    partly.clips[0].files = {{"front", pipe}};
    EXPECT_FALSE(DurationProbe::measure(partly, 0));
    partly.clips[1].files = two.clips[1].files;
    const auto half = DurationProbe::measure(partly, 0);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->clips[0], 0);
    EXPECT_GT(half->clips[1], 0);

    // Already measured: nothing to do; indexes outside the records are ignored.
    EventRecord done = two;
    done.dur = 60;
    EXPECT_FALSE(DurationProbe::measure(done, 0));
    std::vector<EventRecord> records{two};
    DurationProbe::apply(records, {{0, 42, {21, 21}}, {4, 1, {1}}});
    EXPECT_EQ(records[0].dur, 42);
    EXPECT_EQ(RecordingList::title(records[0]), "10:00:00 \u2013 10:01:21");
}
