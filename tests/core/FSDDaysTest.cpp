// The self-driving days scan over generated footage trees.
#include "FootageFixtures.h"
#include "FootageTree.h"
#include "core/Core.h"
#include "core/DriverAssistCache.h"
#include "core/FSDDays.h"
#include "core/ScanResult.h"
#include "platform/HostClock.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>
#include <utility>

namespace {
using Recording = FootageTree::Recording;
using Kind = FootageTree::Kind;
constexpr std::uint32_t kSeed = 4;
constexpr double kWait = 60;  // seconds; every first test of a clip pauses 0.2 s before reading

// Front-camera clips of half a second, clip k driving from drive time `at[k]`.
Recording recording(Kind kind, const QDateTime& start, std::vector<double> at) {
    Recording r;
    r.kind = kind;
    r.start = start;
    r.clips = int(at.size());
    r.cameras = {"front"};
    r.clip.seconds = 0.5;
    r.clip.seed = kSeed;
    r.tweak = [at](int clip, const QString&, ClipPlan& plan) {
        plan.driveStart = at[size_t(clip)];
        return true;
    };
    return r;
}

// Drive times with each driver-assist state.
const double kFsd = runOf(1, kSeed).first + 1, kAutosteer = runOf(2, kSeed).first + 1,
             kTacc = runOf(3, kSeed).first + 1, kParked = 0.5;

QDateTime at(int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second));
}

using Sets = std::pair<QSet<QString>, QSet<QString>>;  // days, recording ids

class Days : public ::testing::Test {
protected:
    // Writes the recordings into a folder of their own and scans it.
    std::vector<EventRecord> footage(const QList<Recording>& recordings) {
        auto& dir = folders.emplace_back(std::make_unique<QTemporaryDir>());
        const FootageResult written = FootageTree::write(dir->path(), recordings);
        EXPECT_TRUE(written.ok()) << written.error.toStdString();
        return Core::shared().scan(dir->path()).events;
    }
    static QString idOf(const std::vector<EventRecord>& events, const QString& date, const QString& time) {
        for (const EventRecord& e : events)
            if (e.date == date && e.time == time) return e.id;
        ADD_FAILURE() << "no recording at " << date.toStdString() << ' ' << time.toStdString();
        return {};
    }
    void listen(FSDDays& days) {
        days.onChange = [this](const QSet<QString>& d, const QSet<QString>& ids) { calls.emplace_back(d, ids); };
    }

    ScopedSupport support;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<Sets> calls;
};
}  // namespace

TEST_F(Days, FindsDaysAndRecordingsWithFSDNewestFirst) {
    const std::vector<EventRecord> events = footage({
        recording(Kind::Saved, at(5, 3, 10, 0), {kFsd, kFsd}),  // found once: its second clip is skipped
        recording(Kind::Recent, at(5, 3, 14, 0), {kTacc, kFsd}),
        recording(Kind::Sentry, at(5, 4, 9, 0), {kFsd}),  // never tested
        recording(Kind::Recent, at(5, 1, 23, 59, 30), {kParked, kFsd}),  // FSD after midnight
        recording(Kind::Recent, at(4, 30, 12, 0), {kAutosteer, kTacc}),  // not FSD
    });
    ASSERT_EQ(events.size(), 5u);
    const QString saved = idOf(events, "2024-05-03", "10:00:00"), later = idOf(events, "2024-05-03", "14:00:00"),
                  night = idOf(events, "2024-05-01", "23:59:30");

    FSDDays days;
    listen(days);
    days.start(events);
    ASSERT_EQ(calls.size(), 1u);  // at once, empty
    EXPECT_EQ(calls[0], Sets());
    ASSERT_TRUE(spinUntil([&] { return calls.size() == 4; }, kWait));
    // One report per find, in scan order: both recordings of the newest day, then the night
    // drive, grouped under its first clip's day and marking the day of its FSD clip.
    EXPECT_EQ(calls[1].first, QSet<QString>{"2024-05-03"});
    EXPECT_EQ(calls[2].first, QSet<QString>{"2024-05-03"});
    EXPECT_EQ(calls[2].second, (QSet<QString>{saved, later}));
    EXPECT_EQ(calls[1].second.size(), 1);
    const Sets all{{"2024-05-03", "2024-05-02"}, {saved, later, night}};
    EXPECT_EQ(calls[3], all);
    EXPECT_EQ(Sets(days.found, days.foundEvents), all);

    // Every front file tested before the last find has its cache (the oldest day may still be
    // under test); the Sentry clip and the Saved recording's second clip were never read.
    for (const EventRecord& e : events) {
        if (e.date < "2024-05-01") continue;
        for (size_t k = 0; k < e.clips.size(); ++k) {
            const bool tested = e.kind != "Sentry" && !(e.id == saved && k == 1);
            const auto cache = DriverAssistCache::pathFor(e.clips[k].files.at("front"));
            EXPECT_EQ(QFileInfo::exists(cache.value_or(QString())), tested) << e.date.toStdString() << ' ' << k;
        }
    }

    // The same recordings in another order: nothing restarts and the marks stay.
    std::vector<EventRecord> reordered(events.rbegin(), events.rend());
    days.start(reordered);
    EXPECT_EQ(calls.size(), 4u);
    EXPECT_EQ(Sets(days.found, days.foundEvents), all);

    // A later run is served from the caches.
    FSDDays again;
    calls.clear();
    listen(again);
    again.start(events);
    ASSERT_TRUE(spinUntil([&] { return calls.size() == 4; }, kWait));
    EXPECT_EQ(calls.back(), all);
}

TEST_F(Days, ANewFolderDropsTheOldScan) {
    const std::vector<EventRecord> sentryOnly = footage({recording(Kind::Sentry, at(5, 4, 9, 0), {kFsd})});
    const std::vector<EventRecord> first = footage({recording(Kind::Recent, at(5, 3, 10, 0), {kFsd}),
                                                   recording(Kind::Recent, at(5, 2, 10, 0), {kTacc})});
    const std::vector<EventRecord> second = footage({recording(Kind::Recent, at(6, 1, 8, 0), {kTacc, kFsd})});

    FSDDays days;
    listen(days);
    days.start(sentryOnly);
    days.start(sentryOnly);
    EXPECT_EQ(calls.size(), 1u);  // an empty grouping, started once

    // The first folder's find on 2024-05-03 is posted before its older day's clip is cached;
    // the main loop does not run until the second folder has been started.
    days.start(first);
    const QString older = DriverAssistCache::pathFor(first[1].clips[0].files.at("front")).value_or(QString());
    ASSERT_EQ(first[1].date, "2024-05-02");
    const double deadline = HostClock::now() + kWait;
    while (!QFileInfo::exists(older) && HostClock::now() < deadline) QThread::msleep(5);
    days.start(second);
    EXPECT_EQ(calls.size(), 3u);
    ASSERT_TRUE(spinUntil([&] { return calls.size() > 3; }, kWait));
    EXPECT_EQ(calls.size(), 4u);
    const Sets expected{{"2024-06-01"}, {second[0].id}};
    EXPECT_EQ(calls.back(), expected);
    EXPECT_EQ(Sets(days.found, days.foundEvents), expected);
}

TEST_F(Days, NothingIsReportedOnceTheScannerIsGone) {
    const std::vector<EventRecord> events =
        footage({recording(Kind::Recent, at(5, 3, 10, 0), {kTacc, kTacc, kFsd})});
    auto days = std::make_unique<FSDDays>();
    listen(*days);
    days->start(events);
    days.reset();  // while it tests the first clip; its queue ends with it
    spinPosted();
    EXPECT_EQ(calls.size(), 1u);
}
