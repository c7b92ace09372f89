/*
 * Runs CheckedFile against real temporary folders and checks both what it reports and what is left
 * on disk. Writes are followed by reading the target back and listing its folder, so a damaged
 * target or a stray temporary shows up. Failures come from real obstacles or from an injected
 * fault, which is shared state that has to be cleared after use. Clean-up by age and size-limited
 * reads are covered last.
 */
#include "platform/CheckedFile.h"
#include "platform/WriteFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <utime.h>

namespace {
// The marker text keeps a file that cannot be opened distinct from an empty one.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
}  // namespace

TEST(CheckedFile, WritesWholeFileAndLeavesNoTemporary) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/sub/a.json";
    ASSERT_TRUE(CheckedFile::write(path, "first"));
    ASSERT_TRUE(CheckedFile::write(path, "second, longer"));
    EXPECT_EQ(contents(path), "second, longer");
    // Temporaries have names starting with a dot, so without QDir::Hidden a leftover would go
    // unnoticed.
    EXPECT_EQ(QDir(dir.path() + "/sub").entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"});
}

TEST(CheckedFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    // A folder cannot be renamed over: the write fails at its last step.
    const QString blocked = dir.path() + "/blocked";
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    QString error;
    EXPECT_FALSE(CheckedFile::write(blocked, "x", &error));
    EXPECT_TRUE(error.startsWith("rename")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(blocked + "/inside").isDir());
    // Only files are listed, so the folder in the way does not count and an empty list means the
    // temporary is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});

    // A parent that is a file: nothing can be created.
    ASSERT_TRUE(CheckedFile::write(dir.path() + "/file", "kept"));
    EXPECT_FALSE(CheckedFile::write(dir.path() + "/file/child", "x", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(contents(dir.path() + "/file"), "kept");
}

TEST(CheckedFile, EveryFailingStepKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/a.json";
    ASSERT_TRUE(CheckedFile::write(path, "old"));
    for (const char* step : {"create", "write", "flush", "close", "rename"}) {
        SCOPED_TRACE(step);
        // The hook returns an errno for the named step and 0 to let the others pass: for "flush",
        // create and write succeed first. string_view compares the text, not the pointers.
        CheckedFile::setFaultForTesting([step](const char* at) { return std::string_view(at) == step ? ENOSPC : 0; });
        QString error;
        EXPECT_FALSE(CheckedFile::write(path, "new and longer", &error));
        CheckedFile::setFaultForTesting(nullptr);
        EXPECT_TRUE(error.startsWith(QLatin1String(step))) << error.toStdString();
        EXPECT_EQ(contents(path), "old");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.json"});
    }
}

TEST(CheckedFile, LeftoversOfInterruptedWritesGoOnceOldEnough) {
    QTemporaryDir dir;
    const QString old = dir.path() + u'/' + WriteFolder::tempPrefix("a.json") + "x1";
    const QString young = dir.path() + u'/' + WriteFolder::tempPrefix("b.json") + "x2";
    for (const QString& name : {old, young, dir.path() + "/c.json", dir.path() + "/.zt-tmp-lookalike"})
        ASSERT_TRUE(CheckedFile::write(name, "x"));
    // Both access and modification time go back 3600 s, past the 600 s limit below, while the
    // young leftover was written just now and stays.
    const utimbuf hourAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
    ASSERT_EQ(::utime(QFile::encodeName(old).constData(), &hourAgo), 0);
    EXPECT_EQ(CheckedFile::removeLeftovers(dir.path(), 600), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({".b.json.zt-tmp-x2", ".zt-tmp-lookalike", "c.json"}));
}

TEST(CheckedFile, BoundedReadOfRegularFilesOnly) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/f";
    ASSERT_TRUE(CheckedFile::write(file, "12345"));
    const QString fifo = dir.path() + "/fifo";
    // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.path() + "/zero";
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString linked = dir.path() + "/linked";
    ASSERT_TRUE(QFile::link(file, linked));

    struct Case {
        QString path;
        qint64 limit;
        CheckedFile::ReadStatus status;
    };
    using S = CheckedFile::ReadStatus;
    // The limit is inclusive: 5 bytes pass a limit of 5, and a limit of 4 gives tooLarge. Links
    // are judged by their target, so the one to the file reads and the one to the endless device
    // is refused.
    for (const Case& c : {Case{file, 5, S::ok}, Case{linked, 5, S::ok}, Case{file, 4, S::tooLarge},
                          Case{fifo, 100, S::notRegular}, Case{zero, 100, S::notRegular},
                          Case{dir.path(), 100, S::notRegular}, Case{dir.path() + "/none", 100, S::missing}}) {
        const auto r = CheckedFile::read(c.path, c.limit);
        EXPECT_EQ(int(r.status), int(c.status)) << c.path.toStdString();
        if (c.status == S::ok) {
            EXPECT_EQ(r.bytes, "12345");
        }
    }
}
