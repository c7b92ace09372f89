// The turn finder: visiting order, the turn search's worked cases, the track built from real
// front clips and from hand-made caches, and caches that are damaged, missing or not files.
#include "DriveScript.h"
#include "FootageFixtures.h"
#include "core/EventLoader.h"
#include "core/TurnFinder.h"
#include "platform/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
using P = TurnFinder::P;

P at(double t, std::int64_t side, bool fsd) { return {t, side, fsd, 0, 10}; }

// The first moment of the seed's drive with FSD on and the given signal lit.
double signalledUnderFSD(int side, std::uint32_t seed = 1) {
    const DriveScript script(seed);
    for (int i = 0; i < int(script.loopLength() * 36); ++i) {
        const DriveState s = script.state(i / 36.0);
        if (s.ap == 1 && (side < 0 ? s.left : s.right)) return i / 36.0;
    }
    throw std::logic_error("no signalled turn");
}

// Front-camera clips of 2 s starting at each drive time, laid out as a recording.
std::vector<Slot> recording(const QString& folder, const std::vector<double>& driveStarts) {
    std::vector<EventLoader::Clip> clips;
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 0, 0));
    for (size_t i = 0; i < driveStarts.size(); ++i) {
        ClipPlan plan;
        plan.seconds = 2;
        plan.driveStart = driveStarts[i];
        const QDateTime when = start.addSecs(qint64(i) * 60);
        const QString path = folder + "/" + when.toString("yyyy-MM-dd_HH-mm-ss") + "-front.mp4";
        writeClip(path, plan);
        clips.push_back({when, {{Camera::front, path}}, false});
    }
    const auto built = EventLoader::build(clips);
    EXPECT_TRUE(built);
    return built ? built->first.slots : std::vector<Slot>{};
}

void writeCache(const QString& clip, const QByteArray& json) {
    ASSERT_TRUE(CheckedFile::write(TurnFinder::cachePath(clip), json));
}

QStringList cacheFolder() {
    return QDir(qEnvironmentVariable("ZENTREL_SUPPORT") + "/turns-test2").entryList(QDir::Files | QDir::Hidden);
}
}  // namespace

TEST(TurnFinder, VisitsForwardFromTheStartThenBackward) {
    EXPECT_EQ(TurnFinder::order(5, 2), (std::vector<int>{2, 3, 4, 1, 0}));
    EXPECT_EQ(TurnFinder::order(5, 9), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(TurnFinder::order(5, -3), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(TurnFinder::order(0, 0).empty());
}

TEST(TurnFinder, TurnsAreSignalledStretchesUnderFSD) {
    struct Case {
        const char* name;
        std::vector<P> points;
        std::vector<Turn> turns;
    };
    const Case cases[] = {
        {"one run", {at(10.0, 1, true), at(10.2, 1, true), at(10.4, 1, true)}, {{10.0, 10.43, 1}}},
        {"0.3 s apart: two runs", {at(10.0, 1, true), at(10.3, 1, true)}, {{10.0, 10.03, 1}, {10.3, 10.33, 1}}},
        {"FSD drops inside a run",
         {at(10.0, 1, true), at(10.1, 1, true), at(10.2, 1, false), at(10.3, 1, true)},
         {{10.0, 10.23, 1}, {10.3, 10.33, 1}}},
        {"no FSD", {at(10.0, -1, false), at(10.1, -1, false)}, {}},
        {"no signal (or both)", {at(10.0, 0, true), at(10.1, 0, true)}, {}},
        {"left then right", {at(5.0, -1, true), at(5.1, -1, true), at(5.2, 1, true)}, {{5.0, 5.13, -1}, {5.2, 5.23, 1}}},
        {"FSD only after the signal came on", {at(1.0, -1, false), at(1.1, -1, true), at(1.2, -1, true), at(1.3, 0, true)},
         {{1.1, 1.23, -1}}},
    };
    for (const Case& c : cases) {
        const std::vector<Turn> found = TurnFinder::turns(c.points);
        ASSERT_EQ(found.size(), c.turns.size()) << c.name;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_NEAR(found[i].from, c.turns[i].from, 1e-9) << c.name;
            EXPECT_NEAR(found[i].to, c.turns[i].to, 1e-9) << c.name;
            EXPECT_EQ(found[i].dir, c.turns[i].dir) << c.name;
        }
    }
}

TEST(TurnFinder, FindsTheTurnsOfARecordingClipByClipAndCachesEachClip) {
    ScopedSupport support;
    QTemporaryDir dir;
    const double left = signalledUnderFSD(-1), right = signalledUnderFSD(1);
    const std::vector<Slot> slots = recording(dir.path(), {left - 1, left + 3, right + 1});
    ASSERT_EQ(slots.size(), 3u);

    std::vector<size_t> reports;
    const std::vector<Turn> turns = TurnFinder::find(slots, 1, std::nullopt, {},
                                                     [&](const std::vector<Turn>&, const std::vector<P>& points) {
                                                         reports.push_back(points.size());
                                                     });
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_LT(reports[0], reports[1]);
    // The left signal comes on a second into the first clip and stays on through the second,
    // which follows it on the timeline: one turn across both. The right one lights the whole
    // third clip.
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns[0].dir, -1);
    EXPECT_NEAR(turns[0].from, 1 - EventLoader::skip().seconds(), 0.03);
    EXPECT_NEAR(turns[0].to, slots[1].startSec() + slots[1].lengthSec() + 0.03, 0.06);
    EXPECT_EQ(turns[1].dir, 1);
    EXPECT_NEAR(turns[1].from, slots[2].startSec() - EventLoader::skip().seconds(), 0.03);
    EXPECT_NEAR(turns[1].to, slots[2].startSec() + slots[2].lengthSec() + 0.03, 0.06);
    EXPECT_EQ(cacheFolder().size(), 3u);  // one finished file per clip, nothing half-written

    // A second search reads the caches, named by file name and size: clips blanked to the
    // same size give the same turns.
    for (const Slot& slot : slots) {
        QFile file(slot.urls.at(Camera::front));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(int(file.size()), '\0'));
    }
    EXPECT_EQ(TurnFinder::find(slots, 0), turns);
}

TEST(TurnFinder, OnlyAndStopLimitTheSearch) {
    ScopedSupport support;
    QTemporaryDir dir;
    const double left = signalledUnderFSD(-1);
    const std::vector<Slot> slots = recording(dir.path(), {left, left + 2, left + 4, left + 6});
    int reports = 0;
    auto count = [&](const std::vector<Turn>&, const std::vector<P>&) { ++reports; };
    TurnFinder::find(slots, 0, std::set<int>{1, 3}, {}, count);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(cacheFolder().size(), 2u);  // only slots 1 and 3 were read

    reports = 0;
    int asked = 0;
    EXPECT_TRUE(TurnFinder::find(slots, 0, std::nullopt, [&] { return ++asked == 3; }, count).empty());
    EXPECT_EQ(reports, 2);
}

TEST(TurnFinder, PointsKeepTheirSlotsTimeAndACachedClipIsReadInstead) {
    ScopedSupport support;
    QTemporaryDir dir;
    const std::vector<Slot> slots = recording(dir.path(), {0, 0});
    const QString clip = slots[1].urls.at(Camera::front);
    // frame x step - 0.05 s: -1.8 pictures lands 0.1 s before the slot's start (kept), -3.6
    // 0.15 s before it (dropped), and a picture past the slot's length is dropped too.
    const double frames = slots[1].rawDuration.at(Camera::front).seconds() * 36;
    writeCache(clip, QJsonDocument::fromJson(QStringLiteral(R"({"frames": %1, "rows": [[-3.6, 1, 1, 0, 5],
        [-1.8, 1, 1, 0, 5], [1.8, -1, 0, 90.5, null], [%2, 1, 1, 0, 5]]})")
                                                 .arg(frames)
                                                 .arg(frames + 9)
                                                 .toUtf8())
                         .toJson());
    std::vector<P> track;
    TurnFinder::find(slots, 1, std::set<int>{1}, {}, [&](const auto&, const std::vector<P>& points) { track = points; });
    ASSERT_EQ(track.size(), 2u);
    EXPECT_NEAR(track[0].t, slots[1].startSec() - 0.1, 1e-9);
    EXPECT_EQ(track[0].side, 1);
    EXPECT_TRUE(track[0].fsd);
    EXPECT_NEAR(track[1].t, slots[1].startSec(), 1e-9);
    EXPECT_EQ(track[1].heading, 90.5);
    EXPECT_TRUE(std::isnan(track[1].v));  // a missing speed stays missing
}

TEST(TurnFinder, ADamagedCacheIsMeasuredAgainAndRewritten) {
    ScopedSupport support;
    QTemporaryDir dir;
    const std::vector<Slot> slots = recording(dir.path(), {signalledUnderFSD(-1)});
    const QString clip = slots[0].urls.at(Camera::front);
    std::vector<P> fresh;
    TurnFinder::find(slots, 0, std::nullopt, {}, [&](const auto&, const std::vector<P>& points) { fresh = points; });
    ASSERT_FALSE(fresh.empty());
    const QByteArray good = *CheckedFile::readBytes(TurnFinder::cachePath(clip), 1 << 24);

    const QByteArray damaged[] = {
        good.left(good.size() / 2),                        // cut short
        "[1, 2]",                                          // not an object
        R"({"frames": "72", "rows": []})",                 // frames not a number
        R"({"frames": 72, "rows": [[0, 1, 1, 0]]})",       // a row of four numbers
        R"({"frames": 72, "rows": [[0, null, 1, 0, 5]]})", // a side that is not a number
        R"({"frames": 72, "rows": [[0, 1e300, 1, 0, 5]]})", // a side beyond any integer
        R"({"frames": 72, "rows": [[0, -1, 7, 0, 5]]})",   // an FSD flag neither 0 nor 1
        R"({"frames": 72})",                               // no rows
    };
    for (const QByteArray& bytes : damaged) {
        writeCache(clip, bytes);
        std::vector<P> again;
        TurnFinder::find(slots, 0, std::nullopt, {}, [&](const auto&, const std::vector<P>& points) { again = points; });
        EXPECT_EQ(again, fresh) << bytes.toStdString();
        EXPECT_EQ(*CheckedFile::readBytes(TurnFinder::cachePath(clip), 1 << 24), good) << bytes.toStdString();
    }
}

TEST(TurnFinder, ReadsRegularFilesOnly) {
    ScopedSupport support;
    QTemporaryDir dir;
    const std::vector<Slot> slots = recording(dir.path(), {signalledUnderFSD(-1)});
    const QString clip = slots[0].urls.at(Camera::front);
    // A FIFO where the cache goes is not opened (it would block); the clip is read instead.
    QDir().mkpath(QFileInfo(TurnFinder::cachePath(clip)).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(TurnFinder::cachePath(clip)).constData(), 0600), 0);
    EXPECT_FALSE(TurnFinder::find(slots, 0).empty());
    // A FIFO in place of the clip gives no points and does not hang.
    QFile::remove(TurnFinder::cachePath(clip));
    QFile::remove(clip);
    ASSERT_EQ(::mkfifo(QFile::encodeName(clip).constData(), 0600), 0);
    size_t points = 1;
    TurnFinder::find(slots, 0, std::nullopt, {}, [&](const auto&, const std::vector<P>& p) { points = p.size(); });
    EXPECT_EQ(points, 0u);
    // A clip whose size cannot be read is cached under size 0.
    EXPECT_TRUE(TurnFinder::cachePath(dir.filePath("gone-front.mp4")).endsWith("/turns-test2/gone-front.mp4-0.json"));
}
