/*
 * Checks the mode that lists a folder's recordings on stdout. One test writes a sample footage
 * tree, runs the mode inside this process with stdout captured, and compares the result with lines
 * built from the same sample. The other checks for which arguments the mode takes the run at all.
 */
#include "FootageTree.h"
#include "app/TestModes.h"
#include "support/StreamCapture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>

TEST(ScanTestMode, PrintsRecordingsNewestFirst) {
    QTemporaryDir dir;
    ClipPlan clip;
    clip.seconds = 0.25;
    const QDateTime now = QDateTime::currentDateTime();
    const QList<FootageTree::Recording> sample = FootageTree::sample(now, clip);
    ASSERT_TRUE(FootageTree::write(dir.path(), sample).ok());
    // A FIFO named like a clip must not hold the scan up.
    const QString fifo = dir.path() + "/TeslaCam/RecentClips/" + FootageTree::clipName(now, "front");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    bool ran = false;
    const QString out = captured(stdout, [&] { ran = TestModes::scan({"zentrel", "--scan-test", dir.path()}); });
    EXPECT_TRUE(ran);
    // The sample is a Sentry event of one clip, a Saved event of two and three recent minutes.
    QString expected;
    const char* kinds[] = {"Sentry", "Saved", "Recent"};
    // The sample holds its recordings oldest first, so counting down gives the order expected in
    // the output: Recent, Saved, Sentry.
    for (int i = 2; i >= 0; --i) {
        const QDateTime start = sample[i].start.toLocalTime();
        expected += QStringLiteral("%1 %2 %3 %4 clips\n")
                        .arg(QLatin1String(kinds[i]), start.toString("yyyy-MM-dd"), start.toString("HH:mm:ss"))
                        .arg(sample[i].clips);
    }
    EXPECT_EQ(out, expected);
}

TEST(ScanTestMode, AppliesOnlyWithAValue) {
    struct Case { QStringList args; bool ran; };
    // The answer tells that the mode applied, not that it found footage: a folder that does not
    // exist still gives true and prints nothing. In the last case the bare flag at the end does
    // not cancel the earlier one that has its value.
    for (const Case& c : {Case{{"zentrel"}, false}, Case{{"zentrel", "--scan-test"}, false},
                          Case{{"zentrel", "--scan-test", "/nonexistent/folder"}, true},
                          Case{{"zentrel", "-x", "--scan-test", "/nonexistent", "--scan-test"}, true}}) {
        bool ran = false;
        const QString out = captured(stdout, [&] { ran = TestModes::scan(c.args); });
        EXPECT_EQ(ran, c.ran) << c.args.join(' ').toStdString();
        EXPECT_EQ(out, "");
    }
}
