/*
 * Builds zip archives in memory with ZipBytes, writes them to a temporary drop folder, imports
 * them and checks the resulting folder name, the error and what is left on disk. Imports go
 * through Core::importZip, or through ZipUnpack directly where a test needs its own limits or a
 * hook between files. The library folder is the state carried from one test to the next, so it is
 * removed before each one. Two tests run their own body again in a second process; the branch at
 * the top of each is that process's part.
 */
#include "FootageTree.h"
#include "support/ZipBytes.h"
#include "core/Core.h"
#include "core/ZipUnpack.h"
#include "core/ScanResult.h"
#include "platform/Queue.h"
#include "support/ChildRun.h"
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
#include <limits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class ZipImport : public ::testing::Test {
protected:
    // Removing the library here, not after a test, also clears what a failed or killed run left.
    // Without it the numbering would shift: an old "clips" would turn the next import into "clips
    // 2".
    void SetUp() override {
        QDir(library).removeRecursively();
        ASSERT_TRUE(drop.isValid());
    }
    // Returns the full path of the new file. The file closes as the function returns, so the bytes
    // are on disk before an import opens them.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = drop.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Lists files only, so an empty folder doesn't show. Hidden files are included so that a stray
    // temporary can't go unnoticed.
    static std::string filesBelow(const QString& folder) {
        QStringList names;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
        // QDirIterator promises no order; sorting makes the joined text comparable, as in
        // "TeslaCam/a.txt, TeslaCam/b.txt".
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
    // The same archive three times: the first takes the plain name, the next ones count from 2.
    // These imports also bring back the library folder that SetUp removed, which the file placed
    // below needs.
    for (const char* expected : {"clips", "clips 2", "clips 3"}) {
        const auto result = Core::shared().importZip(clips);
        ASSERT_EQ(result.folder, library + u'/' + QLatin1String(expected)) << result.error.toStdString();
        EXPECT_EQ(filesBelow(*result.folder), "TeslaCam/readme.txt");
    }
    // A file in the way counts as taken; only the last extension goes.
    QFile(library + "/one.two").open(QIODevice::WriteOnly);
    // "one.two.zip" loses only ".zip"; "one.two" is taken by the plain file, so the result is
    // "one.two 2".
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
        // Entry names are relative to the footage folder, so the archive unpacks to the same tree
        // that was written.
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
    // A local header is 30 fixed bytes and then the name; "data.bin" has 8, so the data starts at
    // 38 and byte 40 is its third.
    badData[40] = 'X';  // inside the stored data: the CRC no longer matches
    // A good entry first, then one that fails part way: the first goes too.
    QByteArray failsLate = ZipBytes::build({{"first.bin", QByteArray(64, 'f')}, {"second.bin", QByteArray(64, 'd')}});
    // The first match is the name in the entry's local header, as the directory comes later. The
    // name has 10 characters, so 20 past its start is 10 bytes into the 64 of data.
    failsLate[failsLate.indexOf("second.bin") + 20] = 'X';
    struct Case { const char* name; QByteArray bytes; };
    // Cutting 10 bytes off the end breaks the 22-byte end record, from which a reader finds the
    // directory.
    for (const Case& c : {Case{"text.zip", "not an archive at all, just text"}, Case{"cut.zip", good.left(good.size() - 10)},
                          Case{"empty.zip", ""}, Case{"crc.zip", badData}, Case{"late.zip", failsLate}}) {
        const auto result = Core::shared().importZip(write(c.name, c.bytes));
        EXPECT_FALSE(result.folder) << c.name;
        EXPECT_FALSE(result.error.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(library + u'/' + QFileInfo(c.name).baseName())) << c.name;
    }
    EXPECT_FALSE(Core::shared().importZip(drop.path() + "/missing.zip").folder);
}

// Whatever fails, nothing stays in the library: a name marked as UTF-8 that is not, after a good
// entry; a file unpacked below a folder whose name is no UTF-8, and then a damaged entry.
TEST_F(ZipImport, AnArchiveThatFailsPartWayLeavesNothingInTheLibrary) {
    // The byte e9 opens a three-byte UTF-8 sequence, but a slash follows it, so the name is
    // invalid as UTF-8.
    ZipBytes::Entry latin1("caf\xe9/a.txt", "a");
    latin1.utf8 = true;
    ZipBytes::Entry named = latin1;
    // The same bytes without the UTF-8 mark: this entry does get unpacked, so there is a file
    // below an oddly named folder to clear away when the next entry fails.
    named.utf8 = false;
    QByteArray damagedLate = ZipBytes::build({named, {"TeslaCam/b.txt", QByteArray(64, 'b')}});
    damagedLate[damagedLate.indexOf("TeslaCam/b.txt") + 20] = 'X';
    struct Case { const char* name; QByteArray bytes; };
    for (const Case& c : {Case{"latin1.zip", ZipBytes::build({{"ok.txt", "ok"}, latin1})},
                          Case{"late.zip", damagedLate}}) {
        SCOPED_TRACE(c.name);
        const auto result = Core::shared().importZip(write(c.name, c.bytes));
        EXPECT_FALSE(result.folder);
        EXPECT_FALSE(result.error.isEmpty());
        // Lists the whole library with hidden entries, not just the final name, because an import
        // under way works in a hidden folder named like ".clips.zt-tmp-".
        EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList{});
    }
}

// The library swapped for a link to another folder part way: the import ends where the library
// went, and nothing reaches the other folder.
TEST_F(ZipImport, TheLibrarySwappedForALinkIsWrittenWhereItWent) {
    QTemporaryDir elsewhere;
    const QString moved = library + " moved";
    QDir(moved).removeRecursively();
    ZipUnpack unpack(library);
    bool swapped = false;
    unpack.afterEachFile([&] {
        // The hook runs after each file, but the swap must happen once: after a.txt, so that b.txt
        // is written with the link already in place.
        if (std::exchange(swapped, true)) return;
        ASSERT_TRUE(QDir().rename(library, moved));
        ASSERT_TRUE(QFile::link(elsewhere.path(), library));
    });
    const auto result = unpack.run(write("clips.zip", ZipBytes::build({{"TeslaCam/a.txt", "a"}, {"TeslaCam/b.txt", "b"}})));
    // Removes the link itself, not the folder it points to. It goes before the assertions so that
    // a failing one can't leave it behind.
    QFile::remove(library);
    ASSERT_TRUE(result.folder) << result.error.toStdString();
    EXPECT_EQ(*result.folder, moved + "/clips");
    EXPECT_EQ(filesBelow(*result.folder), "TeslaCam/a.txt, TeslaCam/b.txt");
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    QDir(moved).removeRecursively();
}

// The child unpacks into the library and is killed once its first file is written.
TEST_F(ZipImport, AKilledImportLeavesNoFolderUnderItsNameAndTheNextStartSweepsIt) {
    const QByteArray archive = ZipBytes::build({{"TeslaCam/a.mp4", QByteArray(4096, 'a')}, {"TeslaCam/b.mp4", "b"}});
    // The child's part. The hook never lets the import go on to the second file, so the kill
    // always finds it unfinished.
    if (ChildRun::childRole() == "zip") {
        ZipUnpack unpack(library);
        unpack.afterEachFile([] {
            ChildRun::reach("unpacked");
            ChildRun::waitToBeKilled();
        });
        unpack.run(write("clips.zip", archive));
        return;
    }
    const ChildRun::Ended child = ChildRun::untilPoint("zip", "unpacked", SIGKILL);
    ASSERT_TRUE(child.reached) << child.out.toStdString();
    const QStringList left = QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Exactly one entry: the hidden temporary, and no "clips" that could pass for a complete
    // import.
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.first().startsWith(".clips.zt-tmp-")) << left.first().toStdString();

    const QString temporary = library + u'/' + left.first();
    Core::shared().sweepLeftovers();
    EXPECT_TRUE(QFileInfo::exists(temporary));  // young: it could be another copy's import under way
    // The two times are last access and last modification, both set an hour back so that the
    // folder counts as abandoned without the test waiting.
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(temporary).constData(), hourAgo, 0), 0);
    Core::shared().sweepLeftovers();
    EXPECT_FALSE(QFileInfo::exists(temporary));
    // The killed import hasn't used up the name: the result is "clips", not "clips 2".
    EXPECT_EQ(Core::shared().importZip(write("clips.zip", archive)).folder, library + "/clips");
}

TEST_F(ZipImport, EntriesThatWouldLeaveTheFolderRefuseTheArchive) {
    // Climbing, absolute and backslash paths, then a symbolic link (file type 0120000) to a folder
    // outside, and last a harmless name that carries a second, climbing one.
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
        // A good entry goes first, so a missing folder shows that the whole archive was refused,
        // not just the bad entry.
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
        // The lookalike lies beside the real archive with other contents. Were "a[1].zip" taken as
        // a pattern, it would match "a1.zip" and wrong.txt would come out.
        write(c.lookalike, archiveOf("wrong.txt"));
        const auto result = Core::shared().importZip(write(c.name, archiveOf("right.txt")));
        ASSERT_TRUE(result.folder) << c.name.toStdString() << ": " << result.error.toStdString();
        EXPECT_EQ(QFileInfo(*result.folder).fileName(), QFileInfo(c.name).completeBaseName());
        EXPECT_EQ(filesBelow(*result.folder), "right.txt") << c.name.toStdString();
    }
}

TEST_F(ZipImport, ReadsArchivesEndedByZip64Records) {
    // The folder entry comes after a file inside it, so the folder already exists when its own
    // entry is reached.
    const QByteArray bytes = ZipBytes::build({{"big/part.txt", "p"}, {"big/", "", 040755}}, true);
    const auto result = Core::shared().importZip(write("big.zip", bytes));
    ASSERT_TRUE(result.folder) << result.error.toStdString();
    EXPECT_EQ(filesBelow(*result.folder), "big/part.txt");
}

// Archives whose tables of contents disagree are read one way only, and these not at all.
TEST_F(ZipImport, ArchivesThatContradictThemselvesLeaveNothing) {
    const std::vector<ZipBytes::Entry> entries = {{"TeslaCam/a.txt", "a"}, {"TeslaCam/b.txt", "b"}};
    // The Zip64 end record points its directory at the first entry's data, the end record
    // where the directory really is.
    QByteArray zip64 = ZipBytes::build(entries, true);
    const qsizetype record = zip64.lastIndexOf("PK\x06\x06");
    // The directory offset is the last 8 bytes of the fixed 56-byte Zip64 record, at 48, lowest
    // byte first: 30 and then seven zeros.
    for (int i = 0; i < 8; ++i) zip64[record + 48 + i] = char(i == 0 ? 30 : 0);
    // A directory of no entries after entries that are there.
    const QByteArray full = ZipBytes::build(entries);
    QByteArray noDirectory = full.left(ZipBytes::directoryAt(full));
    const quint32 at = quint32(noDirectory.size());
    // A 22-byte end record by hand: signature, 12 zero bytes for disk numbers, entry counts and
    // directory size, the directory's offset, and a comment length of 0.
    noDirectory += QByteArray("PK\x05\x06", 4) + QByteArray(12, '\0') +
                   QByteArray::fromRawData(reinterpret_cast<const char*>(&at), 4) + QByteArray(2, '\0');
    for (const auto& [name, bytes] : {std::pair{"zip64.zip", zip64}, std::pair{"nodir.zip", noDirectory}}) {
        const auto result = Core::shared().importZip(write(name, bytes));
        EXPECT_FALSE(result.folder) << name;
        EXPECT_FALSE(result.error.isEmpty()) << name;
        EXPECT_FALSE(QFileInfo::exists(library + u'/' + QFileInfo(name).baseName())) << name;
    }
}

TEST_F(ZipImport, BombsAndFullDisksStopWithNothingLeft) {
    ZipBytes::Entry bomb("TeslaCam/zeros.bin", QByteArray(8 << 20, '\0'));
    bomb.deflated = true;
    ZipBytes::Entry liar = bomb;
    liar.declaredSize = 100;  // claims to be small: counted as it unpacks
    const QByteArray small = archiveOf("TeslaCam/clip.txt", QByteArray(1000, 'c'));
    ZipUnpack::Limits tight;
    // 1 MiB of slack against 8 MiB of zeros, which deflate to a few kilobytes.
    tight.slack = 1 << 20;
    ZipUnpack::Limits fullDisk;
    // About 2.3e18 bytes to be kept free, more than a disk has, so even a 1000-byte file is
    // refused. A quarter of the maximum leaves room to add sizes without overflow.
    fullDisk.keepFree = std::numeric_limits<qint64>::max() / 4;
    struct Case { const char* name; QByteArray bytes; ZipUnpack::Limits limits; QString says; };
    for (const Case& c : {Case{"bomb.zip", ZipBytes::build({{"first.txt", "f"}, bomb}), tight, "far more"},
                          Case{"liar.zip", ZipBytes::build({liar}), tight, ""},
                          Case{"nospace.zip", small, fullDisk, "free space"}}) {
        SCOPED_TRACE(c.name);
        const auto result = ZipUnpack(library, c.limits).run(write(c.name, c.bytes));
        EXPECT_FALSE(result.folder);
        EXPECT_TRUE(result.error.contains(c.says)) << result.error.toStdString();
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(library + u'/' + QFileInfo(c.name).baseName()));
    }
    // Within its limits the same bomb is only a big file.
    ZipUnpack::Limits roomy;
    roomy.slack = 16 << 20;
    const auto unpacked = ZipUnpack(library, roomy).run(write("roomy.zip", ZipBytes::build({bomb})));
    ASSERT_TRUE(unpacked.folder) << unpacked.error.toStdString();
    EXPECT_EQ(QFileInfo(*unpacked.folder + "/TeslaCam/zeros.bin").size(), 8 << 20);
}

TEST_F(ZipImport, ACancelledImportLeavesNothingAndProgressEndsFull) {
    const QString archive = write("task.zip", ZipBytes::build({{"a.txt", "a"}, {"b.txt", "b"}}));
    Core::ZipTask task;
    // Set before the import starts, so the outcome doesn't depend on timing. Cancelling is
    // reported by its own flag, with no error text.
    task.cancel = true;
    const auto cancelled = Core::shared().importZip(archive, &task);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(cancelled.folder);
    EXPECT_TRUE(cancelled.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(library + "/task"));

    Core::ZipTask running;
    EXPECT_TRUE(Core::shared().importZip(archive, &running).folder);
    // Compared exactly: the last step has to set 1.0, not come close to it.
    EXPECT_EQ(running.pct, 1.0);
}

TEST_F(ZipImport, BackgroundImportAnswersOnTheMainThread) {
    std::optional<Core::ZipResult> answer;
    bool onMain = false;
    Core::shared().importZip(write("bg.zip", archiveOf("f.txt")), [&](Core::ZipResult result) {
        // Set before the answer, since the answer is what ends the wait below.
        onMain = Queue::isMainThread();
        answer = std::move(result);
    });
    // The wait keeps this thread's events running so that the callback can arrive, and keeps alive
    // the locals it holds by reference.
    ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(answer->folder, library + "/bg");
}

// An archive with an encrypted entry fails at once, never asking for a password on the terminal
// the program runs under. The test runs itself on a terminal of its own, with ZT_ZIP_UNDER_TTY
// naming the archive that run imports.
TEST_F(ZipImport, APasswordProtectedArchiveFailsWithoutAsking) {
    // The run on the terminal has a drop folder of its own, so it gets the archive's full path
    // through the environment.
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

    // Set before the fork so that the child inherits it, and cleared in the parent right after; a
    // parent that kept it would take the child's branch if the test were repeated.
    qputenv("ZT_ZIP_UNDER_TTY", QFile::encodeName(archive));
    int terminal = -1;
    // The child gets the new terminal as its controlling one, so a prompt written to /dev/tty
    // would land there as well as one on its standard output.
    const pid_t run = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    // The child only replaces itself or leaves by _exit; returning would run the remaining tests a
    // second time in a forked copy.
    if (run == 0) {
        ::execv(self.constData(), argv);
        ::_exit(127);
    }
    qunsetenv("ZT_ZIP_UNDER_TTY");
    if (run < 0) GTEST_SKIP() << "no pseudo-terminal to be had";

    QByteArray seen;
    bool ended = false;
    int status = 0;
    // Up to 20 s, in steps of at most 100 ms: output is drained so that the child can't block on a
    // full terminal, then WNOHANG asks whether it has ended without waiting for it.
    for (QDeadlineTimer deadline(20000); !ended && !deadline.hasExpired();) {
        pollfd ready{terminal, POLLIN, 0};
        if (::poll(&ready, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n > 0) seen.append(buffer, n);
        }
        ended = ::waitpid(run, &status, WNOHANG) == run;
    }
    // A child stuck at a prompt is killed and then reaped, so it doesn't outlive the test or stay
    // as a zombie.
    if (!ended) {
        ::kill(run, SIGKILL);
        ::waitpid(run, &status, 0);
    }
    ::close(terminal);
    EXPECT_TRUE(ended) << "the import waited for a password:\n" << seen.constData();
    // Ending in time isn't enough, as a failed exec ends too; this line shows that the import ran
    // and was refused.
    EXPECT_TRUE(seen.contains("imported=no")) << seen.constData();
}
