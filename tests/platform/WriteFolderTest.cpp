// A folder written through its handle: a link never followed, new entries under temporary names
// that take a free name only when complete, abandoned ones removed whole, and the sweep of what
// interrupted work left.
#include "platform/WriteFolder.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

std::unique_ptr<PendingEntry> fileWith(const WriteFolder& folder, const QString& name, const QByteArray& bytes) {
    std::unique_ptr<PendingEntry> file = folder.createFile(name);
    EXPECT_TRUE(file);
    if (file) {
        EXPECT_EQ(::write(file->fd(), bytes.constData(), size_t(bytes.size())), bytes.size());
    }
    return file;
}

void makeOld(const QString& path) {
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), hourAgo, AT_SYMLINK_NOFOLLOW), 0);
}
}  // namespace

TEST(WriteFolder, ALinkInItsPlaceIsRefusedAndAMovedFolderIsWrittenWhereItWent) {
    QTemporaryDir dir;
    const QString other = dir.filePath("other");
    writeFile(other + "/clip.mp4", "the user's own");
    ASSERT_TRUE(QFile::link(other, dir.filePath("link")));
    writeFile(dir.filePath("file"), "x");
    QString error;
    EXPECT_FALSE(WriteFolder::open(dir.filePath("link"), &error));
    EXPECT_TRUE(error.contains("is a link")) << error.toStdString();
    EXPECT_FALSE(WriteFolder::open(dir.filePath("file"), &error));
    EXPECT_TRUE(error.contains("not a folder")) << error.toStdString();

    // Opened (and made with its parents), then swapped for a link to the other folder while a
    // file is being written: the file lands in the folder that was opened, wherever it went.
    const QString exports = dir.filePath("a/b/exports");
    const auto folder = WriteFolder::open(exports);
    ASSERT_TRUE(folder);
    auto file = fileWith(*folder, "clip.mp4", "new video");
    ASSERT_TRUE(QDir().rename(exports, dir.filePath("moved")));
    ASSERT_TRUE(QFile::link(other, exports));
    EXPECT_EQ(file->placeFree("clip", ".mp4"), "clip.mp4");
    EXPECT_EQ(readFile(dir.filePath("moved/clip.mp4")), "new video");
    EXPECT_EQ(readFile(other + "/clip.mp4"), "the user's own");
    EXPECT_EQ(namesIn(other), QStringList{"clip.mp4"});
}

TEST(WriteFolder, ACompleteEntryTakesTheFirstFreeNameNeverOverAnything) {
    QTemporaryDir dir;
    const auto folder = WriteFolder::open(dir.path());
    ASSERT_TRUE(folder);
    writeFile(dir.filePath("clip.mp4"), "first");
    ASSERT_TRUE(QDir(dir.path()).mkdir("clip 2.mp4"));
    auto file = fileWith(*folder, "clip.mp4", "fourth");
    // Taken while it was being written, by a link that leads nowhere.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("clip 3.mp4")));
    EXPECT_EQ(file->placeFree("clip", ".mp4"), "clip 4.mp4");
    EXPECT_EQ(readFile(dir.filePath("clip 4.mp4")), "fourth");
    EXPECT_EQ(readFile(dir.filePath("clip.mp4")), "first");
    EXPECT_EQ(fileWith(*folder, "clip.mp4.mp4", "")->placeFree("clip.mp4", ".mp4"), "clip.mp4.mp4");
    // A folder takes a name without an extension.
    EXPECT_EQ(folder->createFolder("clip")->placeFree("clip", QString()), "clip");

    // Entries completed at once never share a name.
    std::vector<QString> names(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&, i] { names[i] = fileWith(*folder, "same", "x")->placeFree("same", ".gif").value_or("?"); });
    for (auto& t : threads) t.join();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(names.front(), "same 2.gif");  // "same 10.gif" sorts before it
    EXPECT_EQ(namesIn(dir.path()).filter(".zt-tmp-"), QStringList{});
}

TEST(WriteFolder, AnAbandonedFolderGoesWholeWithoutFollowingALink) {
    QTemporaryDir dir;
    writeFile(dir.filePath("outside/keep.txt"), "kept");
    const auto library = WriteFolder::open(dir.filePath("Library"));
    ASSERT_TRUE(library);
    {
        const auto pending = library->createFolder("clips");
        ASSERT_TRUE(pending);
        EXPECT_TRUE(namesIn(dir.filePath("Library")).first().startsWith(".clips.zt-tmp-"));
        // Names that are no UTF-8, a tree deeper than the files a process may hold open, and
        // a link out of the folder.
        int at = ::dup(pending->fd());
        for (int depth = 0; depth < 1200 && at >= 0; ++depth) {
            ::close(::openat(at, "caf\xe9.mp4", O_WRONLY | O_CREAT, 0644));
            ASSERT_EQ(::mkdirat(at, "d\xff", 0755), 0);
            const int next = ::openat(at, "d\xff", O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = next;
        }
        ::close(at);
        ASSERT_EQ(::symlinkat(QFile::encodeName(dir.filePath("outside")).constData(), pending->fd(), "out"), 0);
    }
    EXPECT_EQ(namesIn(dir.filePath("Library")), QStringList{});
    EXPECT_EQ(readFile(dir.filePath("outside/keep.txt")), "kept");
}

TEST(WriteFolder, TheSweepTakesOnlyThisProgramsTemporariesLeftLongEnough) {
    QTemporaryDir dir;
    const auto folder = WriteFolder::open(dir.path());
    ASSERT_TRUE(folder);
    const QString prefix = dir.path() + u'/' + WriteFolder::tempPrefix("clip.mp4");
    writeFile(prefix + "old", "killed export");
    writeFile(prefix + "young", "export under way");
    writeFile(dir.filePath(".clips.zt-tmp-old/TeslaCam/a.mp4"), "killed import");
    for (const char* name : {"clip.mp4", ".zt-tmp-lookalike", "clip.zt-tmp-x", ".clip.mp4.zt-tmp-link"}) {
        if (QByteArray(name).endsWith("link")) ASSERT_TRUE(QFile::link(dir.filePath("clip.mp4"), dir.filePath(name)));
        else writeFile(dir.filePath(name), "the user's");
    }
    for (const char* name : {"clip.mp4", ".clip.mp4.zt-tmp-old", ".clips.zt-tmp-old", ".zt-tmp-lookalike", "clip.zt-tmp-x",
                             ".clip.mp4.zt-tmp-link"})
        makeOld(dir.filePath(name));
    EXPECT_EQ(folder->sweep(600), 2);
    EXPECT_EQ(namesIn(dir.path()),
              QStringList({".clip.mp4.zt-tmp-link", ".clip.mp4.zt-tmp-young", ".zt-tmp-lookalike", "clip.mp4", "clip.zt-tmp-x"}));
}

// A cache cleared while its writers still write: files made, renamed and removed meanwhile
// neither stop the removal nor survive it.
TEST(WriteFolder, AFolderWrittenIntoWhileItIsRemovedGoesWhole) {
    QTemporaryDir dir;
    const auto support = WriteFolder::open(dir.path());
    ASSERT_TRUE(support);
    for (int round = 0; round < 20; ++round) {
        const auto cache = WriteFolder::open(dir.filePath("motion"));
        ASSERT_TRUE(cache);
        for (int i = 0; i < 200; ++i) fileWith(*cache, QString::number(i), "{}")->replace(QString::number(i) + ".json");
        std::atomic<bool> stop = false;
        std::thread writer([&] {
            for (int i = 0; !stop; ++i) {
                const std::unique_ptr<PendingEntry> file = cache->createFile(QString::number(i % 50));
                if (file) file->replace(QString::number(i % 50) + ".json");
            }
        });
        const bool removed = support->remove("motion");
        stop = true;
        writer.join();
        EXPECT_TRUE(removed) << "round " << round;
        for (const QString& left : namesIn(dir.path())) EXPECT_TRUE(WriteFolder::isTempName(left)) << left.toStdString();
        support->sweep(0);
    }
    EXPECT_EQ(namesIn(dir.path()), QStringList{});
}
