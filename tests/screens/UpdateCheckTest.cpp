/*
 * Tests the update check in three layers: splitting and comparing version strings, judging a feed
 * body against the running version, and the full asynchronous check. The first two use literal
 * input and need no network. The rest go through check(), which answers by callback from the event
 * loop, so each waits with spinUntil(). checked() turns that callback into a plain return value
 * for the tests that use a local server or files.
 */
#include "screens/UpdateCheck.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <sys/stat.h>

using Kind = UpdateCheck::Result::Kind;

TEST(UpdateCheck, VersionPiecesAndOrder) {
    EXPECT_EQ(UpdateCheck::parts("1.10.2-beta"), QList<qint64>({1, 10, 2}));
    EXPECT_EQ(UpdateCheck::parts("1..3"), QList<qint64>({1, 3}));
    // A piece that is not wholly a number counts as 0, so "3b" does not become 3. An empty piece,
    // as in "1..3", is dropped instead.
    EXPECT_EQ(UpdateCheck::parts("3b.1"), QList<qint64>({0, 1}));
    // Twenty nines exceed the range of qint64 (about 9.2e18), and the piece then counts as 0.
    EXPECT_EQ(UpdateCheck::parts("99999999999999999999"), QList<qint64>({0}));
    EXPECT_TRUE(UpdateCheck::parts("").isEmpty());
    EXPECT_TRUE(UpdateCheck::parts("-").isEmpty());
    struct Case { const char* a; const char* b; bool newer; };
    // Pieces compare as numbers and a missing one counts as 0: 1.10 beats 1.9 because 10 > 9,
    // while 1.2.0 equals 1.2.
    for (const Case& c : {Case{"1.2.0", "1.2", false}, Case{"1.10", "1.9", true}, Case{"2", "1.9.9", true},
                          Case{"1.9.9", "2", false}, Case{"0.1", "0", true}, Case{"2.0-rc1", "2.0", false}})
        EXPECT_EQ(UpdateCheck::isNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
}

TEST(UpdateCheck, JudgesFeeds) {
    const QUrl web("https://example.test/latest.json");
    const QUrl file = QUrl::fromLocalFile("/tmp/latest.json");
    struct Case { QUrl from; int status; QByteArray body; Kind kind; QString notes; };
    // All rows are judged against 1.9.4, so 1.2.0 is current and 2.0 is newer. A newer version
    // also needs a full https download address. A web feed must answer 200, while a file has no
    // HTTP status and passes 0. Notes of the wrong type are ignored without failing the feed.
    const Case cases[] = {
        {web, 200, R"({"version":"1.2.0"})", Kind::current, {}},
        {web, 200, R"({"version":"2.0-rc1","download":"https://x.test/d"})", Kind::newer, {}},
        {web, 200, R"({"version":"2.0","download":"http://x.test/d"})", Kind::failed, {}},
        {web, 200, R"({"version":"2.0","download":"x.test/d"})", Kind::failed, {}},
        {web, 200, R"({"version":2,"download":"https://x.test/d"})", Kind::failed, {}},
        {web, 200, R"({"version":"2.0","download":"https://x.test/d","notes":5})", Kind::newer, {}},
        {web, 200, R"({"version":"2.0","download":"https://x.test/d","notes":"Faster"})", Kind::newer, "Faster"},
        {web, 304, R"({"version":"2.0","download":"https://x.test/d"})", Kind::failed, {}},
        {web, 404, R"({"version":"2.0","download":"https://x.test/d"})", Kind::failed, {}},
        {file, 0, R"({"version":"2.0","download":"https://x.test/d"})", Kind::newer, {}},
        {web, 200, "[1]", Kind::failed, {}},
        {web, 200, "", Kind::failed, {}},
    };
    for (const Case& c : cases) {
        const auto r = UpdateCheck::judge(c.from, c.status, c.body, "1.9.4");
        EXPECT_EQ(r.kind, c.kind) << c.body.constData() << " " << c.status;
        if (r.kind == Kind::newer) {
            EXPECT_EQ(r.notes, c.notes);
        }
    }
    // The suffix "-rc1" plays no part in the comparison but stays in the reported version.
    const auto newer = UpdateCheck::judge(web, 200, R"({"version":"2.0-rc1","download":"https://x.test/d"})", "1.9.4");
    EXPECT_EQ(newer.version, "2.0-rc1");
    EXPECT_EQ(newer.download, QUrl("https://x.test/d"));
}

TEST(UpdateCheck, RefusedAddressStillCallsBackOnTheMainQueue) {
    bool called = false;
    UpdateCheck::check(QUrl("nosuchscheme://x"), "1.0", [&](UpdateCheck::Result r) {
        EXPECT_EQ(r.kind, Kind::failed);
        called = true;
    });
    EXPECT_FALSE(called);  // never synchronously
    EXPECT_TRUE(spinUntil([&] { return called; }, 10));
}

namespace {
// Runs one check as version 1.0 and spins the event loop for up to 60 s until the callback fills
// `answer`. On a timeout the test is marked failed and a default Result is returned.
UpdateCheck::Result checked(const QUrl& from) {
    std::optional<UpdateCheck::Result> answer;
    UpdateCheck::check(from, "1.0", [&](UpdateCheck::Result r) { answer = r; });
    EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }, 60));
    return answer.value_or(UpdateCheck::Result{});
}
}  // namespace

// A server whose feed never ends: the check stops reading at its limit and fails.
TEST(UpdateCheck, AFeedThatNeverEndsFailsAtItsLimit) {
    // The server lives on this thread, so its handlers run while checked() spins the event loop.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    qint64 sent = 0;
    bool hungUp = false;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* client = server.nextPendingConnection();
        const QByteArray chunk(64 * 1024, ' ');
        const auto more = [client, chunk, &sent] {
            // Keeps up to about 256 KiB queued (4 × 64 KiB). The bound lets the loop return to the
            // event loop, and bytesWritten calls it again as the queue drains.
            while (client->state() == QAbstractSocket::ConnectedState && client->bytesToWrite() < 4 * chunk.size())
                sent += client->write(chunk);
        };
        QObject::connect(client, &QTcpSocket::readyRead, client, [client, more] {
            client->readAll();
            // With no Content-Length the body lasts until the connection closes, and the spaces
            // that follow fall inside the unclosed "notes" string.
            client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"version\":\"2.0\",\"notes\":\"");
            more();
        });
        QObject::connect(client, &QTcpSocket::bytesWritten, client, more);
        QObject::connect(client, &QTcpSocket::disconnected, client, [&hungUp] { hungUp = true; });
    });
    const QUrl feed(QStringLiteral("http://127.0.0.1:%1/latest.json").arg(server.serverPort()));
    EXPECT_EQ(checked(feed).kind, Kind::failed);
    // The disconnect shows that the check dropped the transfer as well as reporting failure.
    EXPECT_TRUE(spinUntil([&] { return hungUp; }, 10));
    // `sent` also counts bytes still queued in the socket, so the bound of 64 MiB is a loose one.
    EXPECT_LT(sent, qint64(64) << 20);
}

TEST(UpdateCheck, FeedFilesAreReadOnlyWhenRegularAndSmall) {
    QTemporaryDir dir;
    const QString good = dir.path() + "/good.json", fifo = dir.path() + "/fifo.json", zero = dir.path() + "/zero.json";
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"version":"2.0","download":"https://x.test/d"})");
    file.close();
    // A blocking open of a FIFO for reading waits for a writer, and none comes here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link leads to a device that yields zeros without end, so the file type has to be judged
    // at the link's target.
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    EXPECT_EQ(checked(QUrl::fromLocalFile(good)).kind, Kind::newer);
    EXPECT_EQ(checked(QUrl::fromLocalFile(fifo)).kind, Kind::failed);
    EXPECT_EQ(checked(QUrl::fromLocalFile(zero)).kind, Kind::failed);
}
