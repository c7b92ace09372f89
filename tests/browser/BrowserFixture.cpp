/*
 * Writes footage folders to disk, scans them and gives the tests the resulting records. The
 * standard tree is built on first use and then shared as const, so a test that needs a changed
 * record works on a copy. The test base class empties the user defaults on both sides of a test
 * but leaves that tree alone.
 */
#include "BrowserFixture.h"

#include "core/Core.h"
#include "core/ScanResult.h"
#include "platform/Defaults.h"

#include <QWidget>

Footage::Footage(const QList<FootageTree::Recording>& recordings) {
    const FootageResult written = FootageTree::write(dir.path(), recordings);
    // ASSERT cannot be used in a constructor, so a failed write is recorded and the scan still
    // runs.
    EXPECT_TRUE(written.ok()) << written.error.toStdString();
    events = Core::shared().scan(dir.path()).events;
}

FootageTree::Recording Footage::recording(FootageTree::Kind kind, const QDateTime& start, int clips,
                                          QStringList cameras, double seconds) {
    FootageTree::Recording r;
    r.kind = kind;
    r.start = start;
    r.clips = clips;
    r.cameras = std::move(cameras);
    r.clip.seconds = seconds;
    return r;
}

const Footage& Footage::standard() {
    static const Footage footage = [] {
        using Kind = FootageTree::Kind;
        const QDateTime now = QDateTime::currentDateTime();
        // Drops the seconds: at 14:37:52 the Recent recording starts at 12:37:00.
        const QDateTime recent(now.date(), QTime(now.time().hour(), now.time().minute()));
        auto saved = recording(Kind::Saved, QDateTime(QDate(2024, 3, 1), QTime(12, 0)), 3,
                               {"front", "back", "left_repeater"});
        // Returning false leaves that file out; clips count from 0, so the middle one lacks its
        // back camera.
        saved.tweak = [](int clip, const QString& camera, ClipPlan&) { return !(clip == 1 && camera == u"back"); };
        auto sentry = recording(Kind::Sentry, QDateTime(QDate(2024, 3, 1), QTime(9, 15)), 1,
                                {"front", "back", "left_pillar", "left_repeater", "right_pillar", "right_repeater"});
        auto bump = recording(Kind::Sentry, QDateTime(QDate(2024, 2, 27), QTime(22, 40)), 1, {"front"});
        bump.reason = "sentry_aware_accel_0.53";
        auto loose = recording(Kind::Loose, QDateTime(QDate(2024, 2, 10), QTime(8, 0)), 2, {"front"});
        return Footage({recording(Kind::Recent, recent.addSecs(-2 * 3600), 2, {"front", "back"}), saved, sentry, bump,
                        loose});
    }();
    return footage;
}

const EventRecord& Footage::standardEvent(const QString& start) {
    for (const EventRecord& record : standard().events) {
        // The Recent start moves with the clock, so that record is found by kind.
        if (start == u"recent" ? record.kind == u"Recent" : record.date + u' ' + record.time == start) return record;
    }
    ADD_FAILURE() << "no recording at " << start.toStdString();
    // Static, so the returned reference outlives the call.
    static const EventRecord none;
    return none;
}

void BrowserTest::SetUp() { Defaults::standard().clear(); }
void BrowserTest::TearDown() { Defaults::standard().clear(); }
