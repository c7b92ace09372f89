/*
 * Runs the built program as a child process with `--update-test`, a feed address and a version,
 * and compares the one line it prints. Feeds are local JSON files, an address that cannot be
 * fetched, or a local port that stays silent. A failed check still exits with 0, so the outcome is
 * read from the text.
 */
#include "AppProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// Waits at most 30 s and returns standard output only, so text on standard error cannot upset the
// exact comparisons.
QString run(const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(QStringLiteral(ZT_ZENTREL_BIN), args);
    p.waitForFinished(30000);
    if (status) *status = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The file is flushed and closed when `f` goes out of scope, before the caller starts the process
// that reads it.
QString feedFile(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(body);
    return QUrl::fromLocalFile(f.fileName()).toString();
}
}  // namespace

TEST(UpdateMode, FileFeeds) {
    QTemporaryDir dir;
    struct Case { QByteArray body; QString out; };
    // Against 1.5, 2.1 is newer and 1.0 is current; absent notes still leave the space before the
    // newline.
    const Case cases[] = {
        {R"({"version":"2.1","download":"https://zentrel.test/get","notes":"New wall"})",
         "NEWER 2.1 https://zentrel.test/get New wall\n"},
        {R"({"version":"2.1","download":"https://zentrel.test/get"})", "NEWER 2.1 https://zentrel.test/get \n"},
        {R"({"version":"1.0"})", "CURRENT\n"},
        {R"({"version":"2.1","download":"http://zentrel.test/get"})", "FAILED\n"},
        {"{broken", "FAILED\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        int status = -1;
        EXPECT_EQ(run({"--update-test", feedFile(dir, QString("f%1.json").arg(n++), c.body), "1.5"}, &status), c.out);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(run({"--update-test", QUrl::fromLocalFile(dir.filePath("none.json")).toString(), "1.5"}), "FAILED\n");
}

TEST(UpdateMode, TextThatReadsAsAnAddressIsTriedOtherTextOrTooFewValuesStartTheApp) {
    int status = -1;
    EXPECT_EQ(run({"--update-test", "hello", "1.0"}, &status), "FAILED\n");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(startsTheApplication({"--update-test", "not a url", "1.0"}));
    EXPECT_TRUE(startsTheApplication({"--update-test", "https://x.test/f.json"}));
}

// The program must give up within the 30 s `run` waits, or TIMEOUT would be missing from the
// output.
TEST(UpdateMode, SilentServerTimesOut) {
    QTcpServer server;  // listens but never answers: the kernel queues the connection
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString url = QString("https://127.0.0.1:%1/latest.json").arg(server.serverPort());
    int status = -1;
    EXPECT_EQ(run({"--update-test", url, "1.0"}, &status), "TIMEOUT\n");
    EXPECT_EQ(status, 0);
}
