// The settings store: changes written soon after on the store's own thread, and unlucky files:
// a full disk, a file that cannot be read, a FIFO, another copy of the program writing the same
// file, and writes a crash interrupted.
#include "platform/CheckedFile.h"
#include "platform/WriteFolder.h"
#include "platform/Defaults.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cerrno>
#include <mutex>
#include <set>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A folder on a 64 KiB tmpfs that `fill()` fills to the last byte. Where no file system can be
// mounted here, `fill()` makes every write fail as a full disk does instead.
class SmallDisk {
public:
    SmallDisk() {
        mounted_ = ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        CheckedFile::setFaultForTesting(nullptr);
        if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    QString path() const { return dir_.path(); }
    bool real() const { return mounted_; }
    void fill() {
        if (!mounted_) {
            CheckedFile::setFaultForTesting([](const char* step) { return std::string_view(step) == "write" ? ENOSPC : 0; });
            return;
        }
        QFile filler(dir_.path() + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {}
        for (const QByteArray byte(1, 'f'); filler.write(byte) == 1 && filler.flush();) {}
    }
    void free() {
        CheckedFile::setFaultForTesting(nullptr);
        QFile::remove(dir_.path() + "/filler");
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};
}  // namespace

// A drag changes a setting at every step: each change holds at once, and the file gets the last
// one soon after, written by the store's thread in a few writes rather than one per step.
TEST(DefaultsOnDisk, ChangesHoldAtOnceAndAreWrittenTogetherOffTheCallersThread) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    std::mutex lock;
    std::set<std::thread::id> writers;
    int writes = 0;
    CheckedFile::setFaultForTesting([&](const char* step) {
        if (std::string_view(step) == "rename") {
            std::lock_guard guard(lock);
            writers.insert(std::this_thread::get_id());
            ++writes;
        }
        return 0;
    });
    Defaults store(path);
    store.setData("logo", QByteArray(1 << 20, 'L'));
    for (int step = 1; step <= 200; ++step) {
        store.set("vellLasts", step / 10.0);
        ASSERT_EQ(store.number("vellLasts"), step / 10.0);
    }
    store.remove("logo");
    EXPECT_FALSE(store.has("logo"));
    const auto written = [&] { return QJsonDocument::fromJson(contents(path)).object(); };
    EXPECT_TRUE(spinUntil([&] { return written() == QJsonObject{{"vellLasts", 20.0}}; }, 10)) << contents(path).constData();
    CheckedFile::setFaultForTesting(nullptr);
    std::lock_guard guard(lock);
    EXPECT_FALSE(writers.count(std::this_thread::get_id()));
    EXPECT_LT(writes, 20);
}

TEST(DefaultsOnDisk, AFullDiskKeepsTheOldFileWholeAndSaysSo) {
    SmallDisk disk;
    const QString path = disk.path() + "/defaults.json";
    {
        Defaults store(path);
        for (int i = 0; i < 300; ++i) store.set(QString("fav:%1").arg(i), true);
        ASSERT_TRUE(store.flush());
    }
    const QByteArray before = contents(path);
    ASSERT_EQ(QJsonDocument::fromJson(before).object().size(), 300);

    Defaults store(path);
    disk.fill();
    store.set("edit:new", QString(8000, u'e'));
    EXPECT_FALSE(store.flush()) << (disk.real() ? "tmpfs" : "injected");
    EXPECT_EQ(store.string("edit:new"), QString(8000, u'e'));  // still holds for this run
    EXPECT_EQ(contents(path), before);
    EXPECT_FALSE(entries(disk.path()).join(' ').contains(".zt-tmp-"));

    // With room again the next change saves the one that failed too.
    disk.free();
    store.set("fav:300", true);
    EXPECT_TRUE(store.flush());
    const QJsonObject after = QJsonDocument::fromJson(contents(path)).object();
    EXPECT_EQ(after.size(), 302);
    EXPECT_EQ(after.value("edit:new").toString().size(), 8000);
}

TEST(DefaultsOnDisk, AFileThatCannotBeReadIsNeverReplaced) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        int openError = 0;  // injected: root reads every file whatever its permissions
    };
    const QByteArray saved = R"({"fav:a": true, "edit:b": {"cuts": []}})";
    const std::vector<Case> cases = {
        {"refused", [&](const QString& p) { writeRaw(p, saved); }, EACCES},
        {"io-error", [&](const QString& p) { writeRaw(p, saved); }, EIO},
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"endless", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); }},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.path() + u'/' + QLatin1String(c.name);
        const QString path = folder + "/defaults.json";
        ASSERT_TRUE(QDir().mkpath(folder));
        c.make(path);
        const QFileInfo made(path);
        if (c.openError) CheckedFile::setFaultForTesting([e = c.openError](const char* step) { return std::string_view(step) == "open" ? e : 0; });
        Defaults store(path);
        EXPECT_FALSE(store.has("fav:a"));  // neither blocks nor reads without end
        CheckedFile::setFaultForTesting(nullptr);
        EXPECT_TRUE(store.inMemoryOnly());
        store.set("fav:c", true);
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(store.boolean("fav:c"), true);
        store.clear();
        EXPECT_FALSE(store.flush());
        const QFileInfo now(path);
        EXPECT_EQ(now.isSymLink(), made.isSymLink());
        EXPECT_EQ(now.isDir(), made.isDir());
        if (made.isFile() && !made.isSymLink()) {
            EXPECT_EQ(contents(path), saved);
        }
        // Nothing beside it but the lock file: no broken copy, no temporary file.
        EXPECT_EQ(entries(folder), QStringList({".defaults.json.lock", "defaults.json"}));
    }
}

TEST(DefaultsOnDisk, TwoStoresOnOneFileKeepEachOthersChanges) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    Defaults(path).set("shared", 1.0);  // written as the store goes
    Defaults first(path), second(path);
    ASSERT_EQ(first.number("shared"), 1.0);
    ASSERT_EQ(second.number("shared"), 1.0);

    second.set("fromSecond", true);
    second.remove("shared");
    EXPECT_TRUE(second.flush());
    first.set("fromFirst", true);  // this copy's view is older: it must not undo the other's
    EXPECT_TRUE(first.flush());
    const QJsonObject file = QJsonDocument::fromJson(contents(path)).object();
    EXPECT_EQ(file, (QJsonObject{{"fromFirst", true}, {"fromSecond", true}}));
    EXPECT_EQ(first.boolean("fromSecond"), true);  // and it has picked them up

    // Many changes at once from two stores, each on its own thread.
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([store = w ? &second : &first, w] {
            for (int i = 0; i < 25; ++i) store->set(QString("k%1-%2").arg(w).arg(i), i);
        });
    for (std::thread& writer : writers) writer.join();
    EXPECT_TRUE(first.flush());
    EXPECT_TRUE(second.flush());
    EXPECT_EQ(QJsonDocument::fromJson(contents(path)).object().size(), 52);
}

// A merged change is made to what the file holds at the save: another store's value under the
// same key is built on, also by a change a full disk held back, in the order they were made.
TEST(DefaultsOnDisk, AMergedChangeBuildsOnTheFilesValue) {
    SmallDisk disk;
    const QString path = disk.path() + "/defaults.json";
    Defaults first(path), second(path);
    const auto append = [](const char* letter) {
        return [letter](const QJsonValue& stored) { return QJsonValue(stored.toString() + letter); };
    };
    const auto stored = [&] { return QJsonDocument::fromJson(contents(path)).object().value("list"); };
    first.set("list", "a");
    ASSERT_TRUE(first.flush());
    EXPECT_EQ(second.string("list"), "a");
    first.merge("list", append("b"));
    ASSERT_TRUE(first.flush());
    second.merge("list", append("c"));
    EXPECT_EQ(second.string("list"), "ac") << "at once, on this store's view";
    ASSERT_TRUE(second.flush());
    EXPECT_EQ(stored(), "abc");
    EXPECT_EQ(second.string("list"), "abc") << "and as written";

    // Changes a full disk held back are made in their order at the next write.
    disk.fill();
    second.set("list", "x");
    second.merge("list", append("y"));
    EXPECT_FALSE(second.flush());
    second.merge("list", append("z"));
    EXPECT_EQ(second.string("list"), "xyz");
    disk.free();
    ASSERT_TRUE(second.flush());
    EXPECT_EQ(stored(), "xyz") << "a value set first replaces";
    first.merge("list", append("d"));
    ASSERT_TRUE(first.flush());
    EXPECT_EQ(stored(), "xyzd");
    first.merge("list", [](const QJsonValue&) { return QJsonValue(QJsonValue::Undefined); });
    ASSERT_TRUE(first.flush());
    EXPECT_FALSE(QJsonDocument::fromJson(contents(path)).object().contains("list"));
}

TEST(DefaultsOnDisk, InterruptedWritesAreCleanedUpAtStart) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    writeRaw(path, R"({"kept": true})");
    const QString leftover = dir.path() + u'/' + WriteFolder::tempPrefix("defaults.json") + "k1ll3d";
    writeRaw(leftover, "{\"half");
    writeRaw(dir.path() + "/notes.txt", "not ours");
    Defaults store(path);
    EXPECT_EQ(store.boolean("kept"), true);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/notes.txt"));
}
