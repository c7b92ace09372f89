#include "core/Core.h"
#include "core/FolderScan.h"
#include "core/ScanResult.h"
#include "platform/Cloud.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
// Bytes with their NULs (a plain literal would stop at the first).
template <size_t N>
QByteArray bytes(const char (&text)[N]) { return QByteArray(text, N - 1); }
const QByteArray mp4Head = bytes("\0\0\0\x18" "ftypisom");

// A cloud with placeholders and synced folders named by the test.
struct FakeCloud : Cloud {
    QSet<QString> dataless, synced;
    bool isDataless(const QString& path) const override { return dataless.contains(path); }
    std::optional<Status> downloadingStatus(const QString& path) const override {
        return synced.contains(path) ? std::optional(Status::notDownloaded) : std::nullopt;
    }
};
struct InstalledCloud {
    std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
    InstalledCloud() { Cloud::install(cloud); }
    ~InstalledCloud() { Cloud::install(nullptr); }
};

QString stampAgo(double hours) {
    return QDateTime::currentDateTime().addSecs(qint64(-hours * 3600)).toString("yyyy-MM-dd_HH-mm-ss");
}

class Scan : public ::testing::Test {
protected:
    // Writes one minute's camera files into `folder` (below the root); `bytes` replaces the
    // MP4 head, so a file without the type box can be made.
    QStringList clip(const QString& folder, const QString& stamp, QStringList cameras = {"front"},
                     const QByteArray& bytes = mp4Head) {
        QDir().mkpath(path(folder));
        QStringList files;
        for (const QString& camera : cameras) {
            files << path(folder.isEmpty() ? stamp + u'-' + camera + ".mp4"
                                           : folder + u'/' + stamp + u'-' + camera + ".mp4");
            QFile file(files.back());
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        return files;
    }
    void write(const QString& relative, const QByteArray& bytes) {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString path(const QString& relative = {}) const {
        return relative.isEmpty() ? dir.path() : dir.path() + u'/' + relative;
    }
    ScanResult scan() { return Core::shared().scan(dir.path()); }

    QTemporaryDir dir;
};

// "kind date time clips" per recording, newest first.
QStringList lines(const ScanResult& result) {
    QStringList out;
    for (const EventRecord& e : result.events)
        out << e.kind + u' ' + e.date + u' ' + e.time + u' ' + QString::number(e.clips.size());
    return out;
}
}  // namespace

TEST_F(Scan, OneMinuteOfThreeCamerasIsOneClip) {
    const QStringList files = clip({}, "2024-03-01_12-30-05", {"front", "back", "left_repeater"});
    const ScanResult result = scan();
    ASSERT_EQ(result.events.size(), 1u);
    const EventRecord& event = result.events[0];
    EXPECT_EQ(lines(result), QStringList{"Clips 2024-03-01 12:30:05 1"});
    EXPECT_EQ(event.folder, dir.path());
    EXPECT_EQ(event.clips[0].files.size(), 3u);
    EXPECT_EQ(event.clips[0].files.at("left_repeater"), files[2]);
    EXPECT_EQ(event.id, sha1Hex(files[1]).left(12));  // "back" sorts first
    EXPECT_EQ(result.plain, 3);
    EXPECT_EQ(result.encrypted, 0);
    EXPECT_EQ(result.cloud, 0);
    EXPECT_EQ(Core::shared().scanProgress().found, 3);
    EXPECT_EQ(Core::shared().scanProgress().checked, 3);
}

TEST_F(Scan, GapsOverOneHundredSecondsSplitRecordings) {
    struct Case { const char* second; int recordings; };
    for (const Case& c : {Case{"2024-03-01_12-01-00", 1}, Case{"2024-03-01_12-01-40", 1},
                          Case{"2024-03-01_12-01-41", 2}}) {
        QDir(path("RecentClips")).removeRecursively();
        clip("RecentClips", "2024-03-01_12-00-00");
        clip("RecentClips", c.second);
        EXPECT_EQ(scan().events.size(), size_t(c.recordings)) << c.second;
    }
}

TEST_F(Scan, TheSameMinuteInRecentAndInAnEventAreTwoRecordings) {
    clip("TeslaCam/RecentClips", "2024-03-01_12-30-00", {"front", "back"});
    clip("TeslaCam/SavedClips/2024-03-01_12-31-00", "2024-03-01_12-30-00", {"front"});
    const ScanResult result = scan();
    ASSERT_EQ(result.events.size(), 2u);
    QStringList kinds{result.events[0].kind, result.events[1].kind};
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{"Clips", "Saved"}));
    for (const EventRecord& e : result.events) EXPECT_EQ(e.clips.size(), 1u);
}

TEST_F(Scan, FilesWithoutTheTypeBoxCountAsEncrypted) {
    clip("a", "2024-03-01_10-00-00", {"front", "back"}, bytes("\0\0\0\x18" "free...."));  // whole minute
    clip("a", "2024-03-01_11-00-00", {"front"}, bytes("\0\0\0\x18" "ftyp"));              // 8 bytes do
    clip("a", "2024-03-01_12-00-00", {"front"}, bytes("\0\0\0\x18" "fty"));               // too short
    // The first file of a camera by path is encrypted, so the second one serves.
    clip("b1", "2024-03-01_13-00-00", {"front"}, "garbage garbage");
    const QStringList second = clip("b2", "2024-03-01_13-00-00", {"front"});
    const ScanResult result = scan();
    EXPECT_EQ(lines(result), (QStringList{"Clips 2024-03-01 13:00:00 1", "Clips 2024-03-01 11:00:00 1"}));
    EXPECT_EQ(result.events[0].clips[0].files.at("front"), second[0]);
    EXPECT_EQ(result.encrypted, 4);
    EXPECT_EQ(result.plain, 2);
}

TEST_F(Scan, OnlyRegularVisibleFilesAreFound) {
    clip("TeslaCam/RecentClips", "2024-03-01_12-00-00");
    clip("TeslaCam/.hidden", "2024-03-01_13-00-00");
    clip("outside", "2024-03-01_14-00-00");
    QFile::link(path("outside"), path("TeslaCam/linked-folder"));
    QFile::link(path("outside/2024-03-01_14-00-00-front.mp4"), path("TeslaCam/2024-03-01_14-00-00-back.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("TeslaCam/2024-03-01_15-00-00-front.mp4")).constData(), 0644), 0);
    write("TeslaCam/2024-03-01_16-00-00-FRONT.mp4", mp4Head);
    write("TeslaCam/x2024-03-01_16-00-00-front.mp4", mp4Head);
    write("TeslaCam/2024-03-01_16-00-00-front.mp4.part", mp4Head);

    const ScanResult result = Core::shared().scan(path("TeslaCam"));
    EXPECT_EQ(lines(result), QStringList{"Clips 2024-03-01 12:00:00 1"});
    EXPECT_EQ(result.plain + result.encrypted, 1);
}

TEST_F(Scan, OneCameraInTwoFoldersOfAGroupTakesTheFirstByPath) {
    const QStringList first = clip("RecentClips/a", "2024-03-01_12-00-00", {"front"});
    const QStringList second = clip("RecentClips/b", "2024-03-01_12-00-00", {"front", "back"});
    const ScanResult result = scan();
    ASSERT_EQ(lines(result), QStringList{"Clips 2024-03-01 12:00:00 1"});
    const ClipRecord& merged = result.events[0].clips[0];
    EXPECT_EQ(merged.files.at("front"), first[0]);
    EXPECT_EQ(merged.files.at("back"), second[1]);
    EXPECT_EQ(result.events[0].folder, path("RecentClips/a"));
    EXPECT_EQ(result.plain, 3);
}

TEST_F(Scan, NewestFirstWithEqualTimesInGroupOrder) {
    clip("TeslaCam/SentryClips/ev", "2024-03-01_12-00-00");
    clip("TeslaCam/SavedClips/ev", "2024-03-01_12-00-00");
    clip("TeslaCam/RecentClips", "2024-03-01_09-00-00");
    clip("TeslaCam/RecentClips", "2024-03-02_08-00-00");
    const ScanResult result = scan();
    EXPECT_EQ(lines(result), (QStringList{"Clips 2024-03-02 08:00:00 1", "Saved 2024-03-01 12:00:00 1",
                                          "Sentry 2024-03-01 12:00:00 1", "Clips 2024-03-01 09:00:00 1"}));
}

TEST_F(Scan, RecentForSeventyTwoHours) {
    clip("TeslaCam/RecentClips", stampAgo(71));
    clip("TeslaCam/RecentClips", stampAgo(73));
    clip("Elsewhere", stampAgo(1));
    const ScanResult result = scan();
    ASSERT_EQ(result.events.size(), 3u);
    EXPECT_EQ(result.events[0].kind, "Clips");  // an hour old, but not in RecentClips
    EXPECT_EQ(result.events[1].kind, "Recent");
    EXPECT_EQ(result.events[2].kind, "Clips");
}

TEST_F(Scan, DaylightSavingGapInClipNames) {
    const ScopedTimeZone zone("America/New_York");
    // The car's clock jumps from 01:59 to 03:00: one minute apart, one recording.
    clip("RecentClips", "2024-03-10_01-59-00");
    clip("RecentClips", "2024-03-10_03-00-00");
    clip("SavedClips/ev", "2024-03-10_02-30-00");  // a name inside the gap still gets a time
    const ScanResult result = scan();
    EXPECT_EQ(lines(result), (QStringList{"Saved 2024-03-10 02:30:00 1", "Clips 2024-03-10 01:59:00 2"}));
    EXPECT_EQ(result.events[0].ts, double(QDateTime::fromString("2024-03-10T07:30:00Z", Qt::ISODate).toMSecsSinceEpoch()));
    EXPECT_EQ(result.events[1].clips[1].ts - result.events[1].clips[0].ts, 60000.0);
}

TEST_F(Scan, CancelledBeforeTheFirstClipReturnsOnlyCancelled) {
    clip("RecentClips", "2024-03-01_12-00-00");
    FolderScan cancelled(Core::shared(), dir.path());
    Core::shared().cancelScan();
    EXPECT_EQ(cancelled.run().json(), (QJsonObject{{"cancelled", true}}));

    // A newer scan cancels an older one; a tree without clips is never tested and completes.
    FolderScan older(Core::shared(), dir.path());
    FolderScan newer(Core::shared(), dir.path());
    EXPECT_TRUE(older.run().cancelled);
    EXPECT_FALSE(newer.run().cancelled);
    QTemporaryDir empty;
    FolderScan clipless(Core::shared(), empty.path());
    Core::shared().cancelScan();
    EXPECT_FALSE(clipless.run().cancelled);
}

TEST_F(Scan, CompletedResultKeys) {
    clip("TeslaCam/SavedClips/ev", "2024-03-01_12-00-00", {"front", "back"});
    write("TeslaCam/SavedClips/ev/event.json", R"({"timestamp":"2024-03-01T12:00:30","reason":"user"})");
    const QJsonObject json = scan().json();
    EXPECT_EQ(json.keys(), (QStringList{"cloud", "cloudDir", "encrypted", "events", "plain"}));
    const QJsonObject event = json["events"].toArray()[0].toObject();
    EXPECT_EQ(event.keys(), (QStringList{"clips", "date", "folder", "id", "kind", "time", "trigger", "ts"}));
    EXPECT_EQ(event["trigger"].toObject().keys(), (QStringList{"city", "reason", "street", "ts"}));
    const QJsonObject clipJson = event["clips"].toArray()[0].toObject();
    EXPECT_EQ(clipJson.keys(), (QStringList{"date", "files", "time", "ts"}));
    EXPECT_EQ(clipJson["files"].toObject().keys(), (QStringList{"back", "front"}));
}

TEST_F(Scan, MissingFolderGivesAnEmptyResult) {
    const ScanResult result = Core::shared().scan(path("nowhere"));
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.events.empty());
    EXPECT_EQ(result.plain + result.encrypted + result.cloud, 0);
}

TEST_F(Scan, CloudPlaceholdersAreKeptUnopened) {
    InstalledCloud installed;
    // An empty file would count as encrypted if it were opened.
    const QStringList held = clip("TeslaCam/RecentClips", "2024-03-01_12-00-00", {"front"}, "");
    installed.cloud->dataless << held[0];
    clip("TeslaCam/RecentClips", "2024-03-01_12-01-00", {"front"});
    const ScanResult result = scan();
    EXPECT_EQ(result.cloud, 1);
    EXPECT_EQ(result.plain, 2);
    EXPECT_EQ(result.encrypted, 0);
    EXPECT_EQ(lines(result), QStringList{"Clips 2024-03-01 12:00:00 2"});
}

TEST_F(Scan, CarFoldersOnlyInTheCloud) {
    InstalledCloud installed;
    for (const char* car : {"RecentClips", "SavedClips", "SentryClips"}) QDir().mkpath(path(car));
    write("SavedClips/.placeholder", "");
    installed.cloud->synced << path("SavedClips") << path("SentryClips");
    installed.cloud->dataless << path("RecentClips");
    clip("SentryClips/ev", "2024-03-01_12-00-00");  // a listed entry: footage is here
    EXPECT_EQ(scan().cloudDir, (QStringList{"RecentClips", "SavedClips"}));
}

TEST(ClipName, FastTestAgreesWithThePattern) {
    // Every one-character change, deletion and insertion of clip names, for each camera.
    const QString alphabet = QStringLiteral("0189-_.:abcdefgilmnoprtuxAFMP4 /\u0663\u00e9");
    QStringList names;
    for (const char* camera : {"front", "back", "left_repeater", "right_repeater", "left_pillar", "right_pillar",
                               "left", "front_", "Front"}) {
        const QString name = QStringLiteral("2024-03-01_12-30-05-") + camera + ".mp4";
        names << name << name.left(name.size() - 1) << name + "x";
        for (qsizetype i = 0; i < name.size(); ++i) {
            names << QString(name).remove(i, 1);
            for (QChar c : alphabet) names << QString(name).replace(i, 1, c) << QString(name).insert(i, c);
        }
    }
    const Core& core = Core::shared();
    int clips = 0;
    for (const QString& name : names) {
        const bool expected = core.camRE().match(name).hasMatch();
        clips += expected;
        ASSERT_EQ(core.isClip(name), expected) << name.toStdString();
        ASSERT_EQ(Core::isClipName(name.toUtf8().toStdString()), expected) << name.toStdString();
    }
    EXPECT_GT(clips, 100);  // the table holds matches as well as misses
}
