// The camera pitch store: lookups in a track, the band match and drift removal worked cases,
// measuring generated clips (40 and 41 pictures), on-demand measuring with its notification,
// drop, prepare, shared cache files, and caches that are damaged or not files.
#include "FootageFixtures.h"
#include "core/PitchStore.h"
#include "platform/CheckedFile.h"
#include "platform/Notify.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
constexpr double kWait = 60;

// A moving front clip: the generated ground scrolls down the picture as the car drives.
QString movingClip(const QString& path, int frames = 108) {
    ClipPlan plan;
    plan.width = 160;
    plan.height = 104;
    plan.seconds = frames / 36.0;
    plan.driveStart = runOf(3, 1).first + 1;  // cruising under TACC
    return writeClip(path, plan);
}

// Counts the store's notifications while alive.
struct Changes {
    QObject owner;
    int count = 0;
    Changes() { Notify::observe(QString::fromLatin1(PitchStore::changed), &owner, [this] { ++count; }); }
};

std::array<float, 25> parabola(int at, float curvature) {
    std::array<float, 25> e{};
    for (int i = 0; i < 25; ++i) e[size_t(i)] = 100 + curvature * float((i - at) * (i - at));
    return e;
}

// A time whose offset is clearly not 0.
double somewhereMoved(const PitchStore::Track& track) {
    for (size_t i = 0; i < track.t.size(); ++i)
        if (std::fabs(track.off[i]) > 0.05) return track.t[i];
    ADD_FAILURE() << "a flat track";
    return 0;
}
}  // namespace

TEST(PitchTrack, LooksUpTheFirstSampleAtOrAfterTheTime) {
    const PitchStore::Track track{{0.0, 0.5, 1.0}, {3, 4, 5}};
    for (const auto& [time, offset] : std::vector<std::pair<double, double>>{
             {-1, 3}, {0, 3}, {0.2, 4}, {0.5, 4}, {0.51, 5}, {1, 5}, {9, 5}, {NAN, 3}})
        EXPECT_EQ(track.at(time), offset) << time;
    EXPECT_EQ(PitchStore::Track{}.at(1), 0);
    EXPECT_EQ((PitchStore::Track{{0, 1}, {2}}).at(1), 0);  // offsets shorter than times: never read past them
}

TEST(PitchTrack, ABandsShiftIsRefinedInsideTheRangeOnly) {
    EXPECT_DOUBLE_EQ(PitchStore::bandShift(parabola(12, 1)), 0);  // the minimum at shift 0
    // A minimum between shifts 2 and 3, nearer 2: refined by the parabola through its neighbours.
    std::array<float, 25> e = parabola(14, 1);
    e[15] = 100.5f;
    EXPECT_DOUBLE_EQ(PitchStore::bandShift(e), 2 + double((101 - 100.5f) * 0.5f / (101 - 200 + 100.5f)));
    EXPECT_DOUBLE_EQ(PitchStore::bandShift(parabola(0, 1)), -12);  // on the edge: not refined
    EXPECT_DOUBLE_EQ(PitchStore::bandShift(parabola(24, 1)), 12);
    std::array<float, 25> flat{};
    flat.fill(5);
    EXPECT_DOUBLE_EQ(PitchStore::bandShift(flat), -12);  // ties: the first
}

TEST(PitchTrack, TheDriftIsTakenOutOverSixteenSecondsAndSmoothed) {
    // A clip of 10 s: every window starts at 0 and holds the offsets 0 and 6 (every sixth
    // frame), so the median is 6.
    std::vector<double> t, acc;
    for (int i = 0; i <= 10; ++i) {
        t.push_back(i);
        acc.push_back(i);
    }
    const std::vector<double> off = PitchStore::level(t, acc);
    ASSERT_EQ(off.size(), 11u);
    EXPECT_DOUBLE_EQ(off[0], (-6 - 5 - 4 - 3 - 2 - 1 + 0 + 1) / 8.0);  // frames 0 to 7
    EXPECT_DOUBLE_EQ(off[10], (-3 - 2 - 1 + 0 + 1 + 2 + 3 + 4) / 8.0);
    // A jump far beyond the median is clamped to 110 before smoothing.
    acc[5] = 1e6;
    EXPECT_DOUBLE_EQ(PitchStore::level(t, acc)[5], (-6 - 5 - 4 - 3 - 2 + 110 + 0 + 1 + 2 + 3 + 4) / 11.0);
    // Times that do not start at 0 leave no frame without a median.
    EXPECT_EQ(PitchStore::level({-30, -29}, {1, 2}).size(), 2u);
}

TEST(PitchStore, MeasuresClipsOfMoreThanFortyPictures) {
    ScopedSupport support;
    QTemporaryDir dir;
    EXPECT_FALSE(PitchStore::read(movingClip(dir.filePath("short-front.mp4"), 40), [] { return false; }));
    const auto track = PitchStore::read(movingClip(dir.filePath("long-front.mp4"), 41), [] { return false; });
    ASSERT_TRUE(track);
    EXPECT_EQ(track->t.size(), 41u);
    EXPECT_EQ(track->off.size(), 41u);
    EXPECT_FALSE(PitchStore::read(dir.filePath("none.mp4"), [] { return false; }));
    EXPECT_FALSE(PitchStore::read(movingClip(dir.filePath("stopped-front.mp4"), 60), [] { return true; }));
}

TEST(PitchStore, AnUnmeasuredClipAnswersZeroAndIsMeasuredOnce) {
    ScopedSupport support;
    QTemporaryDir dir;
    const QString clip = movingClip(dir.filePath("a-front.mp4"));
    PitchStore store;
    Changes changes;
    EXPECT_EQ(store.offset(clip, 1), 0);
    EXPECT_EQ(store.offset(clip, 1), 0);  // asked already: nothing more is queued
    ASSERT_TRUE(spinUntil([&] { return changes.count == 1; }, kWait));
    spinFor(0.2);  // a negative check: no second measurement ends meanwhile
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(QFileInfo(PitchStore::cachePath(clip)).isFile());
    const auto track = PitchStore::read(clip, [] { return false; });
    ASSERT_TRUE(track);
    const double moved = somewhereMoved(*track);
    EXPECT_EQ(store.offset(clip, moved), track->at(moved));
    // A clip that cannot be measured answers 0 for the rest of the run and is not tried again.
    EXPECT_EQ(store.offset(dir.filePath("missing-front.mp4"), 1), 0);
    ASSERT_TRUE(spinUntil([&] { return changes.count == 2; }, kWait));
    store.drop();
    EXPECT_EQ(store.offset(dir.filePath("missing-front.mp4"), 1), 0);
    spinFor(0.2);  // a negative check: it is not tried again meanwhile
    EXPECT_EQ(changes.count, 2);
}

TEST(PitchStore, DropForgetsQueuedWorkButStillNotifies) {
    ScopedSupport support;
    QTemporaryDir dir;
    const QString clip = movingClip(dir.filePath("b-front.mp4"));
    PitchStore store;
    Changes changes;
    store.offset(clip, 1);
    store.drop();  // before the queue gets to it
    ASSERT_TRUE(spinUntil([&] { return changes.count == 1; }, kWait));
    EXPECT_FALSE(QFileInfo::exists(PitchStore::cachePath(clip)));  // nothing measured, nothing stored
    store.offset(clip, 1);  // asked again: queued again
    ASSERT_TRUE(spinUntil([&] { return changes.count == 2; }, kWait));
    EXPECT_TRUE(QFileInfo(PitchStore::cachePath(clip)).isFile());
}

TEST(PitchStore, PrepareMeasuresWhatIsUnknownInOrderAndPostsNothing) {
    ScopedSupport support;
    QTemporaryDir dir;
    const QString known = movingClip(dir.filePath("k-front.mp4")), a = movingClip(dir.filePath("a-front.mp4")),
                  b = movingClip(dir.filePath("b-front.mp4"), 90);
    PitchStore store;
    store.prepare({known});
    Changes changes;
    const QDateTime knownWritten = QFileInfo(PitchStore::cachePath(known)).lastModified();
    store.prepare({known, a, b});
    for (const QString& clip : {a, b}) {
        const auto track = PitchStore::read(clip, [] { return false; });
        ASSERT_TRUE(track);
        const double moved = somewhereMoved(*track);
        EXPECT_EQ(store.offset(clip, moved), track->at(moved));
    }
    EXPECT_LE(QFileInfo(PitchStore::cachePath(a)).lastModified(), QFileInfo(PitchStore::cachePath(b)).lastModified());
    EXPECT_EQ(QFileInfo(PitchStore::cachePath(known)).lastModified(), knownWritten);
    spinPosted();  // prepare() posts nothing
    EXPECT_EQ(changes.count, 0);
}

TEST(PitchStore, CopiesOfAClipShareOneCacheFile) {
    ScopedSupport support;
    QTemporaryDir one, two;
    const QString first = movingClip(one.filePath("2024-05-01_10-00-00-front.mp4"));
    // A copy of the same name and size elsewhere: its pictures are never decoded.
    const QString second = two.filePath("2024-05-01_10-00-00-front.mp4");
    QFile blank(second);
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.write(QByteArray(int(QFileInfo(first).size()), '\0'));
    blank.close();
    PitchStore store;
    store.prepare({first, second});
    const auto track = PitchStore::read(first, [] { return false; });
    ASSERT_TRUE(track);
    const double moved = somewhereMoved(*track);
    EXPECT_EQ(store.offset(second, moved), track->at(moved));
}

TEST(PitchStore, ACacheThatDoesNotDecodeIsMeasuredAgain) {
    ScopedSupport support;
    QTemporaryDir dir;
    const QString clip = movingClip(dir.filePath("c-front.mp4"));
    const auto track = PitchStore::read(clip, [] { return false; });
    ASSERT_TRUE(track);
    const double moved = somewhereMoved(*track);
    const QByteArray damaged[] = {"{\"t\": [0, 1", "[]", R"({"t": [0, 1], "off": [5]})", R"({"t": [], "off": []})",
                                  R"({"t": [0, "x"], "off": [1, 2]})", R"({"off": [1, 2]})"};
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(CheckedFile::write(PitchStore::cachePath(clip), bytes));
        PitchStore store;
        store.prepare({clip});
        EXPECT_EQ(store.offset(clip, moved), track->at(moved)) << bytes.toStdString();
        const auto rewritten = QJsonDocument::fromJson(*CheckedFile::readBytes(PitchStore::cachePath(clip), 1 << 24));
        EXPECT_EQ(rewritten.object().value("t").toArray().size(), qsizetype(track->t.size())) << bytes.toStdString();
    }
    // A FIFO in the cache's place is never opened.
    QFile::remove(PitchStore::cachePath(clip));
    ASSERT_EQ(::mkfifo(QFile::encodeName(PitchStore::cachePath(clip)).constData(), 0600), 0);
    PitchStore store;
    store.prepare({clip});
    EXPECT_EQ(store.offset(clip, moved), track->at(moved));
}
