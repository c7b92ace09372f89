#include "FootageTree.h"
#include "support/ZipBytes.h"
#include "core/Core.h"
#include "core/ScanResult.h"
#include "platform/Queue.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class ZipImport : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(library).removeRecursively();
        ASSERT_TRUE(drop.isValid());
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = drop.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static std::string filesBelow(const QString& folder) {
        QStringList names;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
        names.sort();
        return names.join(", ").toStdString();
    }

    const QString library = Core::shared().defaultOut() + "/Library";
    QTemporaryDir drop;
};

QByteArray archiveOf(const QByteArray& name, const QByteArray& data = "x") {
    return ZipBytes::build({{name, data}});
}
}  // namespace

TEST_F(ZipImport, EveryImportGetsAFreshFolderNamedAfterTheArchive) {
    const QString clips = write("clips.zip", archiveOf("TeslaCam/readme.txt"));
    for (const char* expected : {"clips", "clips 2", "clips 3"}) {
        const auto result = Core::shared().importZip(clips);
        ASSERT_EQ(result.folder, library + u'/' + QLatin1String(expected)) << result.error.toStdString();
        EXPECT_EQ(filesBelow(*result.folder), "TeslaCam/readme.txt");
    }
    // A file in the way counts as taken; only the last extension goes.
    QFile(library + "/one.two").open(QIODevice::WriteOnly);
    EXPECT_EQ(Core::shared().importZip(write("one.two.zip", archiveOf("a"))).folder, library + "/one.two 2");
}

TEST_F(ZipImport, UnpackedFootageScansLikeAFolder) {
    QTemporaryDir footage;
    ClipPlan clip;
    clip.seconds = 0.25;
    const FootageResult written = FootageTree::write(footage.path(), FootageTree::sample(QDateTime::currentDateTime(), clip));
    ASSERT_TRUE(written.ok());
    std::vector<ZipBytes::Entry> entries;
    for (const QString& file : written.files) {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        entries.emplace_back(QDir(footage.path()).relativeFilePath(file).toUtf8(), f.readAll());
    }
    const auto result = Core::shared().importZip(write("footage.zip", ZipBytes::build(entries)));
    ASSERT_TRUE(result.folder) << result.error.toStdString();
    const ScanResult scan = Core::shared().scan(*result.folder);
    ASSERT_EQ(scan.events.size(), 3u);
    EXPECT_EQ(scan.plain, written.files.size() - 2);  // less the two event.json files
    EXPECT_TRUE(scan.events[2].trigger);              // the Sentry event's
}

TEST_F(ZipImport, AnArchiveWithoutClipsStillGivesItsFolder) {
    const auto result = Core::shared().importZip(write("notes.zip", archiveOf("notes.txt")));
    ASSERT_TRUE(result.folder);
    EXPECT_TRUE(Core::shared().scan(*result.folder).events.empty());
}

TEST_F(ZipImport, DamagedArchivesFailWithAMessage) {
    const QByteArray good = archiveOf("data.bin", QByteArray(64, 'd'));
    QByteArray badData = good;
    badData[40] = 'X';  // inside the stored data: the CRC no longer matches
    struct Case { const char* name; QByteArray bytes; bool leavesFolder; };
    for (const Case& c : {Case{"text.zip", "not an archive at all, just text", false},
                          Case{"cut.zip", good.left(good.size() - 10), false},
                          Case{"empty.zip", "", false},
                          Case{"crc.zip", badData, true}}) {
        const auto result = Core::shared().importZip(write(c.name, c.bytes));
        EXPECT_FALSE(result.folder) << c.name;
        EXPECT_FALSE(result.error.isEmpty()) << c.name;
        // Unpacking that fails midway leaves its folder; a file that is no archive gets none.
        EXPECT_EQ(QFileInfo::exists(library + u'/' + QFileInfo(c.name).baseName()), c.leavesFolder) << c.name;
    }
    EXPECT_FALSE(Core::shared().importZip(drop.path() + "/missing.zip").folder);
}

TEST_F(ZipImport, EntriesThatWouldLeaveTheFolderRefuseTheArchive) {
    std::vector<ZipBytes::Entry> hostile = {
        {"../outside.txt", "x"},
        {"/tmp/absolute.txt", "x"},
        {"in/../../outside.txt", "x"},
        {"..\\outside.txt", "x"},
        {"link", "/etc", 0120777},
        {"innocent.txt", "x", 0100644, "../unicode.txt"},
    };
    for (const ZipBytes::Entry& entry : hostile) {
        SCOPED_TRACE(entry.name.toStdString());
        const auto result = Core::shared().importZip(write("hostile.zip", ZipBytes::build({{"ok.txt", "ok"}, entry})));
        EXPECT_FALSE(result.folder);
        EXPECT_TRUE(result.error.contains("outside"));
        EXPECT_FALSE(QFileInfo::exists(library + "/hostile"));
    }
    EXPECT_FALSE(QFileInfo::exists(drop.path() + "/../outside.txt"));
    EXPECT_FALSE(QFileInfo::exists(library + "/../outside.txt"));
}

TEST_F(ZipImport, WildcardsInTheArchiveNameAreTakenLiterally) {
    struct Case { QString name; QString lookalike; };
    for (const Case& c : {Case{"a[1].zip", "a1.zip"}, Case{"b*.zip", "bb.zip"}, Case{"c?.zip", "cc.zip"},
                          Case{"d\\[1].zip", "d\\1.zip"}}) {
        write(c.lookalike, archiveOf("wrong.txt"));
        const auto result = Core::shared().importZip(write(c.name, archiveOf("right.txt")));
        ASSERT_TRUE(result.folder) << c.name.toStdString() << ": " << result.error.toStdString();
        EXPECT_EQ(QFileInfo(*result.folder).fileName(), QFileInfo(c.name).completeBaseName());
        EXPECT_EQ(filesBelow(*result.folder), "right.txt") << c.name.toStdString();
    }
}

TEST_F(ZipImport, ReadsArchivesEndedByZip64Records) {
    const QByteArray bytes = ZipBytes::build({{"big/part.txt", "p"}, {"big/", "", 040755}}, true);
    const auto result = Core::shared().importZip(write("big.zip", bytes));
    ASSERT_TRUE(result.folder) << result.error.toStdString();
    EXPECT_EQ(filesBelow(*result.folder), "big/part.txt");
}

TEST_F(ZipImport, BackgroundImportAnswersOnTheMainThread) {
    std::optional<Core::ZipResult> answer;
    bool onMain = false;
    Core::shared().importZip(write("bg.zip", archiveOf("f.txt")), [&](Core::ZipResult result) {
        onMain = Queue::isMainThread();
        answer = std::move(result);
    });
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(answer->folder, library + "/bg");
}

// unzip asks for an encrypted entry's password on the terminal it runs under and waits for an
// answer. Started from a terminal, the import must still fail at once. The test runs itself on
// a terminal of its own, with ZT_ZIP_UNDER_TTY naming the archive that run imports.
TEST_F(ZipImport, APasswordProtectedArchiveFailsWithoutAsking) {
    if (const QByteArray archive = qgetenv("ZT_ZIP_UNDER_TTY"); !archive.isEmpty()) {
        const auto result = Core::shared().importZip(QFile::decodeName(archive));
        std::printf("imported=%s\n", result.folder ? "yes" : "no");
        std::fflush(stdout);
        return;
    }
    ZipBytes::Entry secret("clip.txt", QByteArray(16, 'k'));
    secret.encrypted = true;
    const QString archive = write("secret.zip", ZipBytes::build({secret}));
    QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray filter = "--gtest_filter=ZipImport.APasswordProtectedArchiveFailsWithoutAsking";
    char* const argv[] = {self.data(), filter.data(), nullptr};

    qputenv("ZT_ZIP_UNDER_TTY", QFile::encodeName(archive));
    int terminal = -1;
    const pid_t run = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (run == 0) {
        ::execv(self.constData(), argv);
        ::_exit(127);
    }
    qunsetenv("ZT_ZIP_UNDER_TTY");
    if (run < 0) GTEST_SKIP() << "no pseudo-terminal to be had";

    QByteArray seen;
    bool ended = false;
    int status = 0;
    for (QDeadlineTimer deadline(20000); !ended && !deadline.hasExpired();) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0) seen.append(buffer, n);
        }
        ended = ::waitpid(run, &status, WNOHANG) == run;
    }
    if (!ended) {
        ::kill(run, SIGKILL);
        ::waitpid(run, &status, 0);
    }
    ::close(terminal);
    EXPECT_TRUE(ended) << "the import waited for a password:\n" << seen.constData();
    EXPECT_TRUE(seen.contains("imported=no")) << seen.constData();
}
