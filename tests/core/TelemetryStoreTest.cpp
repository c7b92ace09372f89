// The telemetry store on generated and hand-built clips: sample lookups, clips without data,
// driver-assist spans with their cache files, the FSD test and generations.
#include "DriveScript.h"
#include "FootageFixtures.h"
#include "core/DriverAssistCache.h"
#include "core/TelemetryStore.h"
#include "platform/Cloud.h"
#include "support/CameraBytes.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <memory>

namespace {
using Spans = std::vector<TelemetryStore::Span>;
constexpr double kWait = 60;  // seconds; background work on a loaded machine
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A clip of `seconds` whose drive starts at `start`.
ClipPlan driving(double start, double seconds = 2, std::uint32_t seed = 2) {
    ClipPlan plan;
    plan.seconds = seconds;
    plan.seed = seed;
    plan.driveStart = start;
    return plan;
}

// A cache's rows, each [frame, ap]. Spelled out: how a braced list of one QJsonArray inside
// another is read differs between compilers.
QJsonArray rowsOf(std::initializer_list<std::pair<qint64, qint64>> pairs) {
    QJsonArray rows;
    for (const auto& [frame, ap] : pairs) rows.append(QJsonArray{frame, ap});
    return rows;
}

// The change points [frame, ap] the generator wrote into a clip.
QJsonArray writtenRows(const ClipPlan& plan) {
    const DriveScript script(plan.seed);
    QJsonArray rows;
    std::int64_t last = -1;
    for (int k = 0; k < plan.frames(); ++k) {
        const std::int64_t ap = script.state(plan.driveStart + double(k) / plan.fps).ap;
        if (ap != last) rows.append(QJsonArray{k, qint64(ap)});
        last = ap;
    }
    return rows;
}

// The first picture of a clip whose driver-assist state is `ap`.
int firstFrameWith(const ClipPlan& plan, std::int64_t ap) {
    const DriveScript script(plan.seed);
    for (int k = 0; k < plan.frames(); ++k)
        if (script.state(plan.driveStart + double(k) / plan.fps).ap == ap) return k;
    return -1;
}

QString text(const Spans& spans) {
    QString out;
    for (const auto& [a, b] : spans) out += QStringLiteral("(%1, %2)").arg(a, 0, 'g', 12).arg(b, 0, 'g', 12);
    return out.isEmpty() ? QStringLiteral("none") : out;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString cachePath(const QString& clip) { return DriverAssistCache::pathFor(clip).value_or(QString()); }

// The spans once the store has them.
std::optional<Spans> spansOf(TelemetryStore& store, const QString& clip, double length) {
    store.ensureFSD(clip, length);
    spinUntil([&] { return store.spansFor(clip).has_value(); }, kWait);
    return store.spansFor(clip);
}

// A cloud whose placeholders the test names.
struct FakeCloud : Cloud {
    QSet<QString> dataless;
    bool isDataless(const QString& path) const override { return dataless.contains(path); }
};

class Store : public ::testing::Test {
protected:
    QString clip(const QString& name, const ClipPlan& plan) { return writeClip(dir.filePath(name), plan); }

    ScopedSupport support;
    QTemporaryDir dir;
};
}  // namespace

TEST_F(Store, SampleIsTheLastAtOrBeforeTheRoundedFrame) {
    // 40 pictures with records at 10, 13, 20 and 30, each record's speed its frame number.
    QByteArray units;
    for (int i = 0; i < 40; ++i) {
        if (i == 10 || i == 13 || i == 20 || i == 30)
            units += CameraBytes::sei(ProtoBytes().varint(2, 1).f32(4, float(i)).data);
        units += CameraBytes::slice();
    }
    const QString sparse = CameraBytes::write(dir.filePath("sparse.mp4"), CameraBytes::file(units));
    TelemetryStore store;
    EXPECT_FALSE(store.sample(sparse, 1, 4));  // never asked for
    EXPECT_FALSE(store.hasNoData(sparse));
    store.ensure(sparse);
    ASSERT_TRUE(spinUntil([&] { return store.sample(sparse, 0, 4).has_value(); }, kWait));

    struct Case { double t, length; int frame; };  // frame -1: no sample
    for (const Case& c : {Case{0.5, 4, 10},   Case{1.2, 4, 10},  Case{1.25, 4, 13},  // 12.5 rounds up
                          Case{2.4, 4, 20},   Case{2.5, 4, 20},  Case{0, 4, 10},     // before the first
                          Case{-3, 4, 10},    Case{3, 4, 30},    Case{99, 4, 30},    // beyond the last
                          Case{1e300, 4, 30}, Case{1, 0, -1},    Case{1, -2, -1},
                          Case{1, kNaN, -1},  Case{kNaN, 4, -1}, Case{kInf, 4, -1}}) {
        const auto s = store.sample(sparse, c.t, c.length);
        SCOPED_TRACE(testing::Message() << "t " << c.t << " length " << c.length);
        ASSERT_EQ(s.has_value(), c.frame >= 0);
        if (!s) continue;
        EXPECT_EQ(s->frame, c.frame);
        EXPECT_EQ(s->speed, float(c.frame));
    }
    EXPECT_FALSE(store.hasNoData(sparse));

    // A generated clip: every picture has its record, and the whole record comes back.
    const ClipPlan plan = driving(30);
    const QString full = clip("full.mp4", plan);
    store.ensure(full);
    store.ensure(full);
    ASSERT_TRUE(spinUntil([&] { return store.sample(full, 1, 2).has_value(); }, kWait));
    const Telemetry::Sample s = *store.sample(full, 1, 2);
    const DriveState at = DriveScript(plan.seed).state(plan.driveStart + 1);
    EXPECT_EQ(s.frame, 36);
    EXPECT_EQ(s.speed, at.speed);
    EXPECT_EQ(s.lat, at.lat);
    EXPECT_EQ(s.ap, at.ap);
    EXPECT_EQ(store.sample(full, 5, 2)->frame, plan.frames() - 1);
}

TEST_F(Store, ClipsWithoutDrivingData) {
    ClipPlan plain;
    plain.drivingData = false;
    writeFile(dir.filePath("notes.mp4"), "not a camera file");
    const QStringList clips{clip("plain.mp4", plain), dir.filePath("missing.mp4"), dir.filePath("notes.mp4")};
    TelemetryStore store;
    for (const QString& c : clips) store.ensure(c);
    for (const QString& c : clips) {
        EXPECT_TRUE(spinUntil([&] { return store.hasNoData(c); }, kWait)) << qPrintable(c);
        EXPECT_FALSE(store.sample(c, 0.5, 1)) << qPrintable(c);
    }
}

TEST_F(Store, SpansOfClipsAreCachedAndReadBack) {
    const std::uint32_t seed = 2;
    const double tacc = runOf(3, seed).first, fsd = runOf(1, seed).first, fsdEnd = runOf(1, seed).end;
    const ClipPlan intoTacc = driving(tacc - 1, 3, seed), intoFsd = driving(fsd - 1, 3, seed),
                   outOfFsd = driving(fsdEnd - 1.5, 3, seed);
    const double step = 3.0 / 108;
    struct Case { QString name; ClipPlan plan; Spans spans; };
    const Case cases[] = {
        {"tacc.mp4", intoTacc, {{firstFrameWith(intoTacc, 3) * step, 3}}},
        {"fsd.mp4", intoFsd, {{0, 3}}},  // Autosteer into FSD: on all along
        {"stop.mp4", outOfFsd, {{0, firstFrameWith(outOfFsd, 0) * step}}},
    };
    TelemetryStore store;
    for (const Case& c : cases) {
        const QString path = clip(c.name, c.plan);
        EXPECT_EQ(text(spansOf(store, path, 3).value_or(Spans{})), text(c.spans)) << qPrintable(c.name);
        const QJsonObject cache = QJsonDocument::fromJson(readFile(cachePath(path))).object();
        EXPECT_EQ(cache.value("frames").toInt(), 108) << qPrintable(c.name);
        EXPECT_EQ(cache.value("ap").toArray(), writtenRows(c.plan)) << qPrintable(c.name);
        EXPECT_GE(cache.value("ap").toArray().size(), 2) << qPrintable(c.name);  // the clip crosses a change
    }

    // A later run reads the cache instead of the clip.
    const QString tacc1 = dir.filePath("tacc.mp4");
    writeFile(cachePath(tacc1), R"({"frames":108,"ap":[[54,2]]})");
    TelemetryStore later;
    EXPECT_EQ(text(spansOf(later, tacc1, 3).value_or(Spans{})), text({{1.5, 3}}));

    // A clip without driving data has no spans and gets no cache file.
    ClipPlan plain = driving(fsd);
    plain.drivingData = false;
    const QString none = clip("plain.mp4", plain);
    EXPECT_EQ(spansOf(store, none, 2), Spans{});
    EXPECT_FALSE(QFileInfo::exists(cachePath(none)));
}

TEST_F(Store, SpansAndFSDFromHandMadeCaches) {
    const QString path = clip("c.mp4", driving(0, 0.5));
    struct Case { QByteArray cache; Spans spans; bool fsd; };
    const Case cases[] = {
        {R"({"frames":2160,"ap":[[0,0],[360,1],[1800,0]]})", {{10, 50}}, true},
        {R"({"frames":2160,"ap":[[0,2]]})", {{0, 60}}, false},  // TACC counts as on
        {R"({"frames":2160,"ap":[[0,1],[720,0],[738,1]]})", {{0, 60}}, true},  // 20 + 0.6 >= 20.5
        {R"({"frames":2160,"ap":[[0,1],[720,0],[760,1]]})", {{0, 20}, {760 * (60.0 / 2160), 60}}, true},
        {R"({"frames":2160,"ap":[[0,0],[500,3]]})", {{500 * (60.0 / 2160), 60}}, false},
        {R"({"frames":0,"ap":[[0,1]]})", {}, true},
        {R"({"frames":"2160","ap":[[0,1]]})", {}, true},
        {R"({"ap":[[0,1]]})", {}, true},
        {R"({"frames":2160})", {}, false},
        {R"({"frames":2160,"ap":{"0":1}})", {}, false},
        // Rows that are not two integers are left out.
        {R"({"frames":2160,"ap":[[0],[360,1,7],[720,2],"x",[900,1.5]]})", {{20, 60}}, false},
    };
    for (const Case& c : cases) {
        writeFile(cachePath(path), c.cache);
        TelemetryStore store;
        EXPECT_EQ(text(spansOf(store, path, 60).value_or(Spans{})), text(c.spans)) << c.cache.constData();
        EXPECT_EQ(TelemetryStore::usedFSD(path), c.fsd) << c.cache.constData();
        EXPECT_EQ(readFile(cachePath(path)), c.cache);  // read, never rewritten
    }
}

TEST_F(Store, BrokenCachesAreRebuiltFromTheClip) {
    const QString path = clip("fsd.mp4", driving(runOf(1, 2).first + 1));
    for (const QByteArray& broken : {QByteArray("[1, 2]"), QByteArray("not json"), QByteArray(),
                                    QByteArray(R"({"frames":72,"ap":[[0,)")}) {
        SCOPED_TRACE(broken.constData());
        const auto rebuilt = [&] {
            const QJsonObject cache = QJsonDocument::fromJson(readFile(cachePath(path))).object();
            EXPECT_EQ(cache.value("frames").toInt(), 72);
            EXPECT_EQ(cache.value("ap").toArray(), rowsOf({{0, 1}}));
        };
        writeFile(cachePath(path), broken);
        TelemetryStore store;
        EXPECT_EQ(text(spansOf(store, path, 2).value_or(Spans{})), text({{0, 2}}));
        rebuilt();
        writeFile(cachePath(path), broken);
        EXPECT_TRUE(TelemetryStore::usedFSD(path));
        rebuilt();
    }
}

TEST_F(Store, ACacheThatCannotBeWrittenIsSkipped) {
    const QString path = clip("fsd.mp4", driving(runOf(1, 2).first + 1));
    writeFile(dir.filePath("file"), "a file where the support folder should be");
    setenv("ZENTREL_SUPPORT", QFile::encodeName(dir.filePath("file")).constData(), 1);
    TelemetryStore store;
    EXPECT_EQ(text(spansOf(store, path, 2).value_or(Spans{})), text({{0, 2}}));
    EXPECT_TRUE(TelemetryStore::usedFSD(path));
    EXPECT_FALSE(QFileInfo::exists(cachePath(path)));
}

TEST_F(Store, UsedFSDTakesOnlyFSD) {
    const std::uint32_t seed = 2;
    ClipPlan plain = driving(runOf(1, seed).first + 1);
    plain.drivingData = false;
    struct Case { QString name; ClipPlan plan; bool fsd; QJsonArray rows; };
    const Case cases[] = {
        {"fsd.mp4", driving(runOf(1, seed).first + 1), true, rowsOf({{0, 1}})},
        {"autosteer.mp4", driving(runOf(2, seed).first + 1), false, rowsOf({{0, 2}})},
        {"tacc.mp4", driving(runOf(3, seed).first + 1), false, rowsOf({{0, 3}})},
        {"plain.mp4", plain, false, rowsOf({})},  // read, and cached as no rows
    };
    for (const Case& c : cases) {
        const QString path = clip(c.name, c.plan);
        EXPECT_EQ(TelemetryStore::usedFSD(path), c.fsd) << qPrintable(c.name);
        const QJsonObject cache = QJsonDocument::fromJson(readFile(cachePath(path))).object();
        EXPECT_EQ(cache.value("ap").toArray(), c.rows) << qPrintable(c.name);
        EXPECT_EQ(cache.value("frames").toInt(), 72) << qPrintable(c.name);
    }
    EXPECT_FALSE(TelemetryStore::usedFSD(dir.filePath("missing.mp4")));

    // A placeholder is never read for the test, so nothing is cached for it.
    const QString placeholder = clip("placeholder.mp4", driving(runOf(1, seed).first + 1));
    auto cloud = std::make_shared<FakeCloud>();
    cloud->dataless.insert(placeholder);
    Cloud::install(cloud);
    EXPECT_FALSE(TelemetryStore::usedFSD(placeholder));
    Cloud::install(nullptr);
    EXPECT_FALSE(QFileInfo::exists(cachePath(placeholder)));
}

TEST_F(Store, DropAbandonsQueuedSpanWork) {
    const QString path = clip("fsd.mp4", driving(runOf(1, 2).first + 1));
    TelemetryStore store;
    store.ensure(path);
    ASSERT_TRUE(spinUntil([&] { return store.sample(path, 1, 2).has_value(); }, kWait));

    // Many names for one clip: each is its own entry, read on its own, one after another.
    QStringList names;
    for (int i = 0; i < 30; ++i) {
        names << dir.filePath(QStringLiteral("link%1.mp4").arg(i));
        ASSERT_TRUE(QFile::link(path, names.back()));
    }
    for (const QString& name : names) {
        store.ensureFSD(name, 2);
        store.ensureFSD(name, 2);
    }
    store.drop();
    // Queued behind the old jobs, so once it has spans every old job has had its turn.
    EXPECT_EQ(text(spansOf(store, names.back(), 2).value_or(Spans{})), text({{0, 2}}));
    EXPECT_FALSE(store.spansFor(names[names.size() - 2]));
    EXPECT_EQ(text(spansOf(store, names[names.size() - 2], 2).value_or(Spans{})), text({{0, 2}}));
    EXPECT_TRUE(store.sample(path, 1, 2));  // loaded telemetry stays
}

TEST_F(Store, GoingAwayWithWorkQueued) {
    const QString path = clip("c.mp4", driving(0, 0.5));
    auto store = std::make_unique<TelemetryStore>();
    for (int i = 0; i < 20; ++i) {
        const QString name = dir.filePath(QStringLiteral("link%1.mp4").arg(i));
        ASSERT_TRUE(QFile::link(path, name));
        store->ensure(name);
        store->ensureFSD(name, 0.5);
    }
    store.reset();
    spinIdle();  // loads still running find the store gone
}
