/*
 * Checks how clips become an event record: its id from a file path, its kind from the first clip's
 * folder and age, and its trigger from an event.json. Some tests pass invented clips straight to
 * makeEvent, where the video files need not exist. Others write a footage tree into a temporary
 * folder and scan it, which takes the same rules through the whole path from disk to record.
 */
#include "FootageTree.h"
#include "core/Core.h"
#include "core/EventRecord.h"
#include "core/ScanResult.h"
#include "platform/Calendar.h"
#include "platform/Cloud.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
// The default ts is 12:30:05 on 2024-03-01 in UTC, in milliseconds. The date and time texts stay
// the same when a test passes another ts.
Clip clipIn(const QString& folder, double ts = 1709296205000.0,
            std::map<QString, QString> files = {{"front", "/f/front.mp4"}}) {
    return Clip{ts, "2024-03-01", "12:30:05", folder, folder, std::move(files)};
}

double hoursAgo(double hours) { return double(QDateTime::currentMSecsSinceEpoch()) - hours * 3600e3; }

// Reports exactly one path as a cloud placeholder and leaves the others as ordinary files.
struct PlaceholderCloud : Cloud {
    QString path;
    bool isDataless(const QString& p) const override { return p == path; }
};
}  // namespace

TEST(EventRecord, IdComesFromTheFirstCameraKeyInTextOrder) {
    // The files are a std::map, so the order written here is lost and "back" comes before "front".
    // The id is the first 12 hex digits of the SHA-1 of that file's path.
    const EventRecord withBack = makeEvent({clipIn("/x", 0, {{"front", "/x/f.mp4"}, {"back", "/x/b.mp4"}})});
    EXPECT_EQ(withBack.id, sha1Hex("/x/b.mp4").left(12));
    const EventRecord withRepeater =
        makeEvent({clipIn("/x", 0, {{"left_repeater", "/x/l.mp4"}, {"front", "/x/f.mp4"}})});
    EXPECT_EQ(withRepeater.id, sha1Hex("/x/f.mp4").left(12));
    EXPECT_EQ(withRepeater.id.size(), 12);
}

TEST(EventRecord, KindFromTheFirstClipsFolder) {
    struct Case { const char* folder; double ts; const char* kind; };
    // The folder name is searched with its case, and more text after "SentryClips" does no harm.
    // Age matters only for RecentClips: 71 hours is still "Recent", 73 is "Clips", while Saved and
    // Sentry keep their kind even at ts 0.
    for (const Case& c : {Case{"/v/TeslaCam/SentryClips/ev", 0, "Sentry"},
                          Case{"/v/TeslaCam/SavedClips/ev", 0, "Saved"},
                          Case{"/v/TeslaCam/SavedClips", 0, "Saved"},
                          Case{"/home/a/SentryClips backup/ev", 0, "Sentry"},
                          Case{"/v/TeslaCam/RecentClips", hoursAgo(71), "Recent"},
                          Case{"/v/TeslaCam/RecentClips", hoursAgo(73), "Clips"},
                          Case{"/v/TeslaCam/recentclips", hoursAgo(1), "Clips"},
                          Case{"/home/a/footage", hoursAgo(1), "Clips"}}) {
        EXPECT_EQ(makeEvent({clipIn(c.folder, c.ts)}).kind, c.kind) << c.folder;
    }
}

TEST(EventRecord, TriggerFromEventJson) {
    const double local = *Calendar::localMs(2024, 3, 1, 12, 30, 5);
    struct Case { const char* json; std::optional<double> ts; const char* reason; const char* city; };
    // A null ts means that no trigger is expected. The time is read as local time and a fraction
    // or zone is ignored, so "+09:00" gives the same instant as no zone. A reason or city that is
    // missing or not a string becomes empty, but a bad timestamp drops the whole trigger. The raw
    // literals leave escapes such as \n to the JSON parser.
    const Case cases[] = {
        {R"({"timestamp":"2024-03-01T12:30:05","reason":"user_interaction_honk","city":"Austin","street":"Main St"})",
         local, "user_interaction_honk", "Austin"},
        {R"({"timestamp":"2024-03-01T12:30:05.123","reason":"r"})", local, "r", ""},
        {R"({"timestamp":"2024-03-01T12:30:05Z","city":"c"})", local, "", "c"},
        {R"({"timestamp":"2024-03-01T12:30:05+09:00","reason":7})", local, "", ""},
        // Texts are shown on one line and inside sentences of the window.
        {R"({"timestamp":"2024-03-01T12:30:05","reason":"r\u202e","city":"Palo\nAlto\t\u2067X\u2069"})", local, "r",
         "Palo Alto X"},
        {R"({"reason":"no timestamp"})", std::nullopt, "", ""},
        {R"({"timestamp":1709296205})", std::nullopt, "", ""},
        {R"({"timestamp":"2024-02-30T12:00:00"})", std::nullopt, "", ""},
        {R"({"timestamp":"2024-03-01 12:30:05"})", std::nullopt, "", ""},
        {R"({"timestamp":"2024-03-01T12:30"})", std::nullopt, "", ""},
        {R"(["2024-03-01T12:30:05"])", std::nullopt, "", ""},
        {"not json {", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        FootageTree::Recording saved;
        saved.kind = FootageTree::Kind::Saved;
        // The recording starts 25 seconds before the trigger's time, so a ts taken from the clip
        // and not from the JSON would fail the check.
        saved.start = QDateTime(QDate(2024, 3, 1), QTime(12, 29, 40));
        saved.cameras = {"front"};
        saved.clip.stub = true;
        saved.eventFile = FootageTree::EventFile::Raw;
        saved.eventText = c.json;
        ASSERT_TRUE(FootageTree::write(dir.path(), {saved}).ok());
        const ScanResult result = Core::shared().scan(dir.path());
        ASSERT_EQ(result.events.size(), 1u);
        const EventRecord& event = result.events[0];
        EXPECT_EQ(event.kind, "Saved");
        // Ends the test on a mismatch, because the trigger is dereferenced below.
        ASSERT_EQ(event.trigger.has_value(), c.ts.has_value()) << c.json;
        if (!c.ts) continue;
        EXPECT_EQ(event.trigger->ts, *c.ts) << c.json;
        EXPECT_EQ(event.trigger->reason, c.reason) << c.json;
        EXPECT_EQ(event.trigger->city, c.city) << c.json;
    }
}

TEST(EventRecord, NoTriggerWithoutAReadableEventFile) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/SentryClips/ev";
    QDir().mkpath(folder);
    EXPECT_FALSE(makeEvent({clipIn(folder)}).trigger);  // no file
    const QByteArray good = R"({"timestamp":"2024-03-01T12:30:05"})";
    QFile file(folder + "/event.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good);
    // Closing writes the buffered bytes out, so that the next makeEvent finds the complete text.
    file.close();
    EXPECT_TRUE(makeEvent({clipIn(folder)}).trigger);
    EXPECT_FALSE(makeEvent({clipIn(dir.path() + "/RecentClips")}).trigger);  // only events have one

    auto cloud = std::make_shared<PlaceholderCloud>();
    cloud->path = folder + "/event.json";
    Cloud::install(cloud);
    EXPECT_FALSE(makeEvent({clipIn(folder)}).trigger);  // a placeholder is never opened
    // The placeholder has to go before the next checks, which use the same path: left installed,
    // it would give no trigger by itself and hide how a FIFO or folder is handled.
    Cloud::install(nullptr);

    // Neither a FIFO nor a folder by that name is read, and neither holds the scan up.
    QFile::remove(folder + "/event.json");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so code
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/event.json").constData(), 0644), 0);
    EXPECT_FALSE(makeEvent({clipIn(folder)}).trigger);
    // The FIFO must be removed first, since no folder can be made under a name already taken.
    QFile::remove(folder + "/event.json");
    QDir().mkpath(folder + "/event.json");
    EXPECT_FALSE(makeEvent({clipIn(folder)}).trigger);
}

TEST(EventRecord, IdsFollowThePathTheFootageIsReachedBy) {
    QTemporaryDir dir;
    FootageTree::Recording recent;
    recent.start = QDateTime(QDate(2024, 3, 1), QTime(12, 30, 5));
    recent.clip.stub = true;
    ASSERT_TRUE(FootageTree::write(dir.path() + "/cam", {recent}).ok());
    QFile::link(dir.path() + "/cam", dir.path() + "/link");
    const QString id = Core::shared().scan(dir.path() + "/cam").events.at(0).id;
    // A trailing slash makes no difference to the id, but a link does: the path is used as it was
    // given and not resolved, so the same footage gets another id through "link".
    EXPECT_EQ(Core::shared().scan(dir.path() + "/cam/").events.at(0).id, id);
    EXPECT_NE(Core::shared().scan(dir.path() + "/link").events.at(0).id, id);
}
