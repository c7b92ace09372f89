// The private folder of the developer reports: made 0700, never a link, written through its handle.
#include "platform/PrivateFolder.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
}  // namespace

TEST(PrivateFolder, MadePrivateWithItsParentsOrNarrowed) {
    QTemporaryDir dir;
    const QString made = dir.filePath("a/b/reports");
    ASSERT_TRUE(PrivateFolder::open(made));
    EXPECT_EQ(modeOf(made), 0700);

    const QString wide = dir.filePath("wide");
    QDir().mkpath(wide);
    ::chmod(QFile::encodeName(wide).constData(), 0777);
    ASSERT_TRUE(PrivateFolder::open(wide));
    EXPECT_EQ(modeOf(wide), 0700);
}

TEST(PrivateFolder, ALinkOrAFileInItsPlaceIsRefused) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("elsewhere"));
    ASSERT_EQ(QFile::link(dir.filePath("elsewhere"), dir.filePath("link")), true);
    QString error;
    EXPECT_FALSE(PrivateFolder::open(dir.filePath("link"), &error));
    EXPECT_FALSE(error.isEmpty());
    writeFile(dir.filePath("file"), "x");
    EXPECT_FALSE(PrivateFolder::open(dir.filePath("file")));
    if (::geteuid() == 0) {  // only the superuser can hand a folder to another user
        QDir().mkpath(dir.filePath("theirs"));
        ASSERT_EQ(::chown(QFile::encodeName(dir.filePath("theirs")).constData(), 65534, 65534), 0);
        EXPECT_FALSE(PrivateFolder::open(dir.filePath("theirs"), &error));
        EXPECT_TRUE(error.contains("another user")) << error.toStdString();
    }
}

TEST(PrivateFolder, ReportsAreReplacedAppendedAndReadThroughTheHeldFolder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("reports");
    const auto folder = PrivateFolder::open(path);
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->append("sweep.txt", "events=2\n"));  // nothing there yet
    EXPECT_TRUE(folder->append("sweep.txt", "DONE\n"));
    EXPECT_EQ(folder->read("sweep.txt", 1024), QByteArray("events=2\nDONE\n"));
    EXPECT_TRUE(folder->write("sweep.txt", "new"));
    EXPECT_EQ(folder->read("sweep.txt", 1024), QByteArray("new"));
    EXPECT_EQ(QDir(path).entryList(QDir::Files | QDir::Hidden), QStringList{"sweep.txt"});

    // A link put in a report's place is replaced, never followed nor read.
    writeFile(dir.filePath("target"), "keep");
    QFile::remove(path + "/carry.txt");
    ASSERT_TRUE(QFile::link(dir.filePath("target"), path + "/carry.txt"));
    EXPECT_FALSE(folder->read("carry.txt", 1024));
    EXPECT_TRUE(folder->write("carry.txt", "cuts=0"));
    EXPECT_EQ(readFile(dir.filePath("target")), "keep");
    EXPECT_FALSE(QFileInfo(path + "/carry.txt").isSymLink());

    // The folder swapped for a link after it was opened: writes still land in the folder held.
    ASSERT_TRUE(QDir().rename(path, dir.filePath("moved")));
    QDir().mkpath(dir.filePath("attacker"));
    ASSERT_TRUE(QFile::link(dir.filePath("attacker"), path));
    EXPECT_TRUE(folder->write("pick-test.txt", "[]"));
    EXPECT_EQ(readFile(dir.filePath("moved/pick-test.txt")), "[]");
    EXPECT_TRUE(QDir(dir.filePath("attacker")).isEmpty());
}
