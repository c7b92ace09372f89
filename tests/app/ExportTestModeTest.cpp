// `--export-test FILE START LENGTH` run as the built program: the piece rendered into the export
// folder under free names and checked frame by frame, values that are not numbers, a missing
// file, and too few values.
#include "AppProcess.h"
#include "support/MediaClips.h"
#include "support/VideoProbe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// A support folder whose settings name an export folder of the test's own.
struct ExportFolder {
    QTemporaryDir support;
    QString out = support.filePath("out");
    ExportFolder() {
        QFile settings(support.filePath("settings.json"));
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject{{"outDir", out}}).toJson());
    }
    QStringList files() const { return QDir(out).entryList(QDir::Files | QDir::Hidden); }

    struct Run {
        QString out;
        int status = -1;
    };
    Run zentrel(const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZENTREL_SUPPORT", support.path());
        env.remove("QT_QPA_PLATFORM");  // the mode needs no display of any kind
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZT_ZENTREL_BIN), args);
        p.waitForFinished(120000);
        return {QString::fromUtf8(p.readAllStandardOutput()), p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1};
    }
};

std::vector<int> frames(int from, int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(from + i);
    return numbers;
}
}  // namespace

TEST(ExportTestMode, RendersThePieceUnderFreeNames) {
    const QString clip = MediaClips::clip("front-14s.mp4", 36, 14);
    ExportFolder folder;
    const auto first = folder.zentrel({"--export-test", clip, "10", "3"});
    EXPECT_EQ(first.status, 0);
    const QString path = folder.out + "/exporttest.mp4";
    EXPECT_EQ(first.out, "OK " + path + "\n");
    const VideoProbe probe = VideoProbe::of(path);
    EXPECT_TRUE(isExport(probe, {320, 208}, 36, 3.0));
    EXPECT_EQ(probe.frames, frames(360, 108));  // the source's pictures from 10.0 s on

    EXPECT_EQ(folder.zentrel({"--export-test", clip, "10", "3"}).out, "OK " + folder.out + "/exporttest 2.mp4\n");
    EXPECT_EQ(folder.files(), (QStringList{"exporttest 2.mp4", "exporttest.mp4"}));
}

TEST(ExportTestMode, ValuesThatAreNotNumbersTakeTheirDefaults) {
    const QString clip = MediaClips::clip("front-14s.mp4", 36, 14);
    struct Case {
        QString start, length;
        int first, count;  // 0.05 s shows picture 1; 3 s are 108 pictures
    };
    for (const Case& c : {Case{"x", "2", 1, 72}, Case{"1", "y", 36, 108}, Case{" 1", "1", 1, 36}, Case{"1", "1s", 36, 108}}) {
        ExportFolder folder;
        const auto run = folder.zentrel({"--export-test", clip, c.start, c.length});
        ASSERT_TRUE(run.out.startsWith("OK ")) << run.out.toStdString();
        EXPECT_EQ(VideoProbe::of(folder.out + "/exporttest.mp4").frames, frames(c.first, c.count)) << c.start.toStdString();
    }
}

TEST(ExportTestMode, AMissingFilePrintsFailAndLeavesNoFile) {
    ExportFolder folder;
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone-front.mp4");
    const auto run = folder.zentrel({"--export-test", missing, "10", "3"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "FAIL media -2 Could not open " + missing + ": No such file or directory\n");
    EXPECT_TRUE(folder.files().isEmpty());
}

TEST(ExportTestMode, TooFewValuesStartTheApplication) {
    EXPECT_TRUE(startsTheApplication({"--export-test", "clip.mp4", "10"}));
}
