#include "app/ScanTestMode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What `fn` writes to standard output, and its answer.
std::pair<bool, QString> captureStdout(const std::function<bool()>& fn) {
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.path() + "/out.txt");
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    FILE* sink = std::fopen(file.constData(), "w");
    ::dup2(::fileno(sink), STDOUT_FILENO);
    const bool answer = fn();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::fclose(sink);
    QFile out(QString::fromLocal8Bit(file));
    out.open(QIODevice::ReadOnly);
    return {answer, QString::fromUtf8(out.readAll())};
}

void writeClip(const QString& folder, const QString& stamp, const QString& camera = "front") {
    QDir().mkpath(folder);
    QFile file(folder + u'/' + stamp + u'-' + camera + ".mp4");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\0\0\0\x18" "ftypisom", 12));
}
}  // namespace

TEST(ScanTestMode, PrintsRecordingsNewestFirst) {
    QTemporaryDir dir;
    writeClip(dir.path() + "/TeslaCam/RecentClips", "2024-03-01_12-00-00");
    writeClip(dir.path() + "/TeslaCam/RecentClips", "2024-03-01_12-01-00", "back");
    writeClip(dir.path() + "/TeslaCam/RecentClips", "2024-03-01_12-01-00");
    writeClip(dir.path() + "/TeslaCam/SentryClips/2024-03-02_08-00-00", "2024-03-02_07-59-00");
    // A FIFO named like a clip must not hold the scan up.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + "/TeslaCam/RecentClips/2024-03-01_12-02-00-front.mp4").constData(), 0644), 0);
    const auto [ran, out] = captureStdout([&] { return runScanTestMode({"zentrel", "--scan-test", dir.path()}); });
    EXPECT_TRUE(ran);
    EXPECT_EQ(out, "Sentry 2024-03-02 07:59:00 1 clips\n"
                   "Clips 2024-03-01 12:00:00 2 clips\n");
}

TEST(ScanTestMode, AppliesOnlyWithAValue) {
    struct Case { QStringList args; bool ran; };
    for (const Case& c : {Case{{"zentrel"}, false}, Case{{"zentrel", "--scan-test"}, false},
                          Case{{"zentrel", "--scan-test", "/nonexistent/folder"}, true},
                          Case{{"zentrel", "-x", "--scan-test", "/nonexistent", "--scan-test"}, true}}) {
        const auto [ran, out] = captureStdout([&] { return runScanTestMode(c.args); });
        EXPECT_EQ(ran, c.ran) << c.args.join(' ').toStdString();
        EXPECT_EQ(out, "");
    }
}
