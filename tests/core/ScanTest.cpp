#include "ClipWriter.h"
#include "FootageTree.h"
#include "core/Core.h"
#include "core/FolderScan.h"
#include "core/ScanResult.h"
#include "core/Telemetry.h"
#include "media/Asset.h"
#include "platform/Cloud.h"
#include "support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Recording = FootageTree::Recording;

// Real H.264 clips, kept short; and the generator's stubs where only the first bytes matter.
ClipPlan tiny() {
    ClipPlan plan;
    plan.seconds = 0.25;
    return plan;
}
ClipPlan stub() {
    ClipPlan plan;
    plan.stub = true;
    return plan;
}
ClipPlan damaged(void (*change)(ClipPlan&)) {
    ClipPlan plan = tiny();
    change(plan);
    return plan;
}

Recording recording(FootageTree::Kind kind, const QDateTime& start, int clips = 1, double gap = 60) {
    Recording r;
    r.kind = kind;
    r.start = start;
    r.clips = clips;
    r.gap = gap;
    r.cameras = {"front"};
    r.clip = stub();
    return r;
}

const QDateTime march1(QDate(2024, 3, 1), QTime(12, 0));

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

class Scan : public ::testing::Test {
protected:
    // Writes the camera files "<stamp>-<camera>.mp4" of one minute into `folder` below the root.
    // The stamp is taken as written, also where the local clock never showed it.
    QStringList clip(const QString& folder, const QString& stamp, const QStringList& cameras = {"front"},
                     ClipPlan plan = tiny()) {
        QStringList files;
        for (const QString& camera : cameras) {
            plan.camera = camera;
            files << QDir::cleanPath(path(folder) + u'/' + stamp + u'-' + camera + ".mp4");
            const FootageResult written = ClipWriter::write(files.back(), plan);
            EXPECT_TRUE(written.ok()) << written.error.toStdString();
        }
        return files;
    }
    void tree(const QList<Recording>& recordings) {
        const FootageResult written = FootageTree::write(dir.path(), recordings);
        ASSERT_TRUE(written.ok()) << written.error.toStdString();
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
    struct Case { double gap; int recordings; };
    for (const Case& c : {Case{60, 1}, Case{100, 1}, Case{101, 2}}) {
        QDir(path("TeslaCam")).removeRecursively();
        tree({recording(FootageTree::Kind::Recent, march1, 3, c.gap)});
        EXPECT_EQ(scan().events.size(), size_t(c.recordings == 1 ? 1 : 3)) << c.gap;
    }
}

TEST_F(Scan, TheSameMinuteInRecentAndInAnEventAreTwoRecordings) {
    tree({recording(FootageTree::Kind::Recent, march1), recording(FootageTree::Kind::Saved, march1)});
    // Equal times keep the groups' order: the event folder's path sorts before "recent".
    EXPECT_EQ(lines(scan()), (QStringList{"Saved 2024-03-01 12:00:00 1", "Clips 2024-03-01 12:00:00 1"}));
}

TEST_F(Scan, FilesWithoutTheTypeBoxCountAsEncrypted) {
    clip("a", "2024-03-01_10-00-00", {"front", "back"}, damaged([](ClipPlan& s) { s.breakFileType = true; }));
    clip("a", "2024-03-01_11-00-00", {"front"}, damaged([](ClipPlan& s) { s.truncateAt = 8; }));  // 8 bytes do
    clip("a", "2024-03-01_12-00-00", {"front"}, damaged([](ClipPlan& s) { s.truncateAt = 7; }));
    // The first file of a camera by path is encrypted, so the second one serves.
    clip("b1", "2024-03-01_13-00-00", {"front"}, damaged([](ClipPlan& s) { s.breakFileType = true; }));
    const QStringList second = clip("b2", "2024-03-01_13-00-00", {"front"});
    const ScanResult result = scan();
    EXPECT_EQ(lines(result), (QStringList{"Clips 2024-03-01 13:00:00 1", "Clips 2024-03-01 11:00:00 1"}));
    EXPECT_EQ(result.events[0].clips[0].files.at("front"), second[0]);
    EXPECT_EQ(result.events[0].folder, path("b2"));
    EXPECT_EQ(result.encrypted, 4);
    EXPECT_EQ(result.plain, 2);
}

TEST_F(Scan, OnlyRegularVisibleFilesAreFound) {
    Recording hidden = recording(FootageTree::Kind::Loose, march1.addSecs(3600));
    hidden.folder = "TeslaCam/.hidden";
    Recording outside = recording(FootageTree::Kind::Loose, march1.addSecs(7200));
    outside.folder = "outside";
    tree({recording(FootageTree::Kind::Recent, march1), hidden, outside});
    QFile::link(path("outside"), path("TeslaCam/linked-folder"));
    QFile::link(path("outside/2024-03-01_14-00-00-front.mp4"), path("TeslaCam/2024-03-01_14-00-00-back.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("TeslaCam/2024-03-01_15-00-00-front.mp4")).constData(), 0644), 0);
    write("TeslaCam/2024-03-01_16-00-00-FRONT.mp4", "");
    write("TeslaCam/x2024-03-01_16-00-00-front.mp4", "");
    write("TeslaCam/2024-03-01_16-00-00-front.mp4.part", "");

    // The link to a clip file is listed as that file, at the link's own path.
    const ScanResult result = Core::shared().scan(path("TeslaCam"));
    EXPECT_EQ(lines(result), QStringList({"Clips 2024-03-01 14:00:00 1", "Clips 2024-03-01 12:00:00 1"}));
    EXPECT_EQ(result.plain + result.encrypted, 2);
    ASSERT_FALSE(result.events.empty());
    EXPECT_EQ(result.events[0].clips[0].files.at("back"), path("TeslaCam/2024-03-01_14-00-00-back.mp4"));
}

TEST_F(Scan, PlainFilesAreRegularFilesWithTheTypeBox) {
    const QString good = clip({}, "2024-03-01_12-00-00")[0];
    const QString broken = clip({}, "2024-03-01_12-01-00", {"front"}, damaged([](ClipPlan& s) { s.breakFileType = true; }))[0];
    QFile::link(good, path("link.mp4"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.mp4")).constData(), 0644), 0);
    QFile::link(path("fifo.mp4"), path("fifo-link.mp4"));
    QFile::link(path("missing.mp4"), path("dangling.mp4"));
    QDir().mkpath(path("folder.mp4"));
    struct Case { QString path; bool plain; };
    for (const Case& c : {Case{good, true}, Case{broken, false}, Case{path("link.mp4"), true},
                          Case{path("fifo.mp4"), false}, Case{path("fifo-link.mp4"), false}, Case{path("dangling.mp4"), false},
                          Case{path("folder.mp4"), false}, Case{path("missing.mp4"), false}})
        EXPECT_EQ(Core::isPlain(c.path), c.plain) << c.path.toStdString();
    EXPECT_FALSE(Core::isDataless(good));  // no placeholders on this system
}

// Folders copied from systems whose names are not UTF-8: no text names their clips, so they are
// counted and left out, never listed under a path that does not exist.
TEST_F(Scan, ClipsBelowNamesThatAreNotTextAreCountedAndLeftOut) {
    const QByteArray odd = QFile::encodeName(path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    const QString made = clip({}, "2024-03-01_12-00-00")[0];
    ASSERT_EQ(::rename(QFile::encodeName(made).constData(), (odd + "/2024-03-01_12-00-00-front.mp4").constData()), 0);
    clip(QString::fromUtf8("caf\xc3\xa9"), "2024-03-01_13-00-00");

    const ScanResult result = scan();
    EXPECT_EQ(lines(result), QStringList{"Clips 2024-03-01 13:00:00 1"});
    EXPECT_EQ(result.encrypted, 1);
    EXPECT_EQ(result.plain, 1);
    for (const EventRecord& event : result.events)
        for (const ClipRecord& c : event.clips)
            for (const auto& [camera, file] : c.files) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

// The pattern takes a name ending in a line feed, so the scan does: as the camera it names.
TEST_F(Scan, ANameEndingInALineFeedIsTheClipItNames) {
    clip({}, "2024-03-01_12-00-00", {"front"});
    const QString made = clip({}, "2024-03-01_12-00-00", {"back"})[0];
    ASSERT_TRUE(QFile::rename(made, made + "\n"));
    const ScanResult result = scan();
    ASSERT_EQ(lines(result), QStringList{"Clips 2024-03-01 12:00:00 1"});
    EXPECT_EQ(result.events[0].clips[0].files.at("back"), made + "\n");
}

namespace {
// Folders `levels` deep below `root`, each named by `length` letters, made and removed through
// folder handles, a few at a time: their paths pass the system's limit.
class DeepFolders {
public:
    DeepFolders(const QByteArray& root, int levels, int length = 200) : name_(length, 'd'), levels_(levels), path_(root) {
        int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < levels && fd >= 0; ++i) {
            ::mkdirat(fd, name_.constData(), 0755);
            const int next = ::openat(fd, name_.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            path_ += '/' + name_;
        }
        deepest_ = fd;
    }
    // From the deepest folder up, each emptied and removed from its parent's handle.
    ~DeepFolders() {
        int fd = deepest_;
        for (int i = 0; i < levels_ && fd >= 0; ++i) {
            removeFiles(fd);
            const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            ::unlinkat(parent, name_.constData(), AT_REMOVEDIR);
            fd = parent;
        }
        if (fd >= 0) ::close(fd);
    }
    QByteArray path() const { return path_; }
    void put(const char* name, const QByteArray& bytes) const {
        const int fd = ::openat(deepest_, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }

private:
    static void removeFiles(int fd) {
        DIR* dir = ::fdopendir(::dup(fd));
        while (const dirent* entry = dir ? ::readdir(dir) : nullptr)
            if (entry->d_type != DT_DIR) ::unlinkat(fd, entry->d_name, 0);
        if (dir) ::closedir(dir);
    }
    const QByteArray name_;
    const int levels_;
    QByteArray path_;
    int deepest_ = -1;
};

// The bytes of one real clip, made and removed in the scanned folder.
QByteArray clipBytes(const QString& file) {
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = source.readAll();
    source.remove();
    return bytes;
}

// Sets the soft limit of open files for its lifetime.
class FileLimit {
public:
    explicit FileLimit(rlim_t soft) {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(soft, saved_.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

// Runs as the unprivileged user "nobody" for its lifetime when the tests run as root, whom no
// folder's mode keeps out; every thread of the process changes with it.
class Unprivileged {
public:
    Unprivileged() : root_(::geteuid() == 0) {
        if (root_) EXPECT_EQ(::seteuid(65534), 0);
    }
    ~Unprivileged() {
        if (root_) EXPECT_EQ(::seteuid(0), 0);
    }

private:
    const bool root_;
};
}  // namespace

TEST_F(Scan, ClipsBelowThePathLimitAreFoundAndOpen) {
    const QByteArray bytes = clipBytes(clip({}, "2024-03-01_12-00-00")[0]);
    const DeepFolders deep(QFile::encodeName(path()), 25);
    ASSERT_GT(deep.path().size(), 5000);
    deep.put("2024-03-01_12-00-00-front.mp4", bytes);

    const ScanResult result = scan();
    ASSERT_EQ(lines(result), QStringList{"Clips 2024-03-01 12:00:00 1"});
    EXPECT_EQ(result.plain, 1);
    const QString file = result.events[0].clips[0].files.at("front");
    EXPECT_EQ(QFile::encodeName(file), deep.path() + "/2024-03-01_12-00-00-front.mp4");
    // And what a scan finds can be played and read.
    EXPECT_TRUE(Asset::load(file).ok()) << Asset::load(file).error.toStdString();
    const auto reading = Telemetry::read(file);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->samples.empty());
}

// A walk holds a few folder handles at any depth: under the usual limit of 1,024 open files a
// clip 2,000 folders deep is found, beside one near the top, and nothing counts as unopened.
TEST_F(Scan, ClipsThousandsOfFoldersDeepAreFoundWithinTheFileLimit) {
    const QByteArray bytes = clipBytes(clip({}, "2024-03-01_12-00-00")[0]);
    QDir().mkpath(path("a"));
    write("a/2024-03-01_13-00-00-front.mp4", bytes);
    const DeepFolders deep(QFile::encodeName(path("a")), 2000, 1);
    deep.put("2024-03-01_12-00-00-front.mp4", bytes);

    ScanResult result;
    {
        const FileLimit limit(1024);
        result = scan();
    }
    EXPECT_EQ(lines(result), (QStringList{"Clips 2024-03-01 13:00:00 1", "Clips 2024-03-01 12:00:00 1"}));
    EXPECT_EQ(result.unopened, 0);
}

// A folder that cannot be opened is counted, and the walk goes on past it; one that is only
// listed but gone by the time it is opened is not.
TEST_F(Scan, FoldersThatCannotBeOpenedAreCounted) {
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    clip("open", "2024-03-01_12-00-00");
    clip("shut/inside", "2024-03-01_13-00-00");
    clip("shut2", "2024-03-01_14-00-00");
    for (const char* shut : {"shut", "shut2"}) ASSERT_EQ(::chmod(QFile::encodeName(path(shut)).constData(), 0), 0);
    ScanResult result;
    {
        const Unprivileged nobody;
        result = scan();
    }
    for (const char* shut : {"shut", "shut2"}) ::chmod(QFile::encodeName(path(shut)).constData(), 0755);
    EXPECT_EQ(lines(result), QStringList{"Clips 2024-03-01 12:00:00 1"});
    EXPECT_EQ(result.unopened, 2);
    EXPECT_EQ(result.json().size(), 5) << "the keyed form is unchanged";

    EXPECT_EQ(Core::shared().scan(path("missing")).unopened, 0);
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
    Recording sentry = recording(FootageTree::Kind::Sentry, march1);
    Recording saved = recording(FootageTree::Kind::Saved, march1);
    sentry.trigger = saved.trigger = march1.addSecs(30);
    tree({sentry, saved, recording(FootageTree::Kind::Recent, march1.addSecs(-3 * 3600)),
          recording(FootageTree::Kind::Recent, march1.addSecs(20 * 3600))});
    EXPECT_EQ(lines(scan()), (QStringList{"Clips 2024-03-02 08:00:00 1", "Saved 2024-03-01 12:00:00 1",
                                          "Sentry 2024-03-01 12:00:00 1", "Clips 2024-03-01 09:00:00 1"}));
}

TEST_F(Scan, RecentForSeventyTwoHours) {
    const QDateTime now = QDateTime::currentDateTime();
    Recording elsewhere = recording(FootageTree::Kind::Loose, now.addSecs(-3600));
    elsewhere.folder = "Elsewhere";
    tree({recording(FootageTree::Kind::Recent, now.addSecs(-71 * 3600)),
          recording(FootageTree::Kind::Recent, now.addSecs(-73 * 3600)), elsewhere});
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
    tree({recording(FootageTree::Kind::Recent, march1)});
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

TEST_F(Scan, CancelledWhileClassifying) {
    // Past the walk's only test (at 0 found files), the classifier tests after every 25 files.
    struct CancellingCloud : Cloud {
        mutable std::atomic<bool> done{false};
        bool isDataless(const QString&) const override {
            if (!done.exchange(true)) Core::shared().cancelScan();
            return false;
        }
    };
    tree({recording(FootageTree::Kind::Recent, march1, 30)});
    FolderScan scan(Core::shared(), dir.path());
    Cloud::install(std::make_shared<CancellingCloud>());
    EXPECT_TRUE(scan.run().cancelled);
    Cloud::install(nullptr);
}

TEST_F(Scan, CompletedResultKeys) {
    Recording saved = recording(FootageTree::Kind::Saved, march1);
    saved.cameras = {"front", "back"};
    tree({saved});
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
    // A file without the type box would count as encrypted if it were opened.
    const QStringList held = clip("TeslaCam/RecentClips", "2024-03-01_12-00-00", {"front"},
                                  damaged([](ClipPlan& s) { s.truncateAt = 0; }));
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
    clip("SentryClips/ev", "2024-03-01_12-00-00", {"front"}, stub());  // a listed entry: footage is here
    EXPECT_EQ(scan().cloudDir, (QStringList{"RecentClips", "SavedClips"}));
}

TEST(ClipName, FastTestAgreesWithThePattern) {
    // Every one-character change, deletion and insertion of clip names, for each camera.
    // Line ends too: the pattern's "$" also matches before a last line feed.
    const QString alphabet = QStringLiteral("0189-_.:abcdefgilmnoprtuxAFMP4 /\u0663\u00e9\n\r\u2028");
    QStringList names;
    for (const char* camera : {"front", "back", "left_repeater", "right_repeater", "left_pillar", "right_pillar",
                               "left", "front_", "Front"}) {
        const QString name = QStringLiteral("2024-03-01_12-30-05-") + camera + ".mp4";
        names << name << name.left(name.size() - 1) << name + "x" << name + "\n" << name + "\r\n" << name + "\n\n";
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
