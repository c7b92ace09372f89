// The export session on generated clips: pieces end to end sampled at the output rate, the
// written file's form (h264, yuv420p, BT.709, the moov box first, no audio), progress, failures
// that leave no file, and the encoder's temporary file.
#include "support/MediaClips.h"
#include "media/ExportSession.h"
#include "support/VideoProbe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {
MediaTime at600(double seconds) { return MediaTime::fromSeconds(seconds, 600); }

ExportSession::Settings quick() {
    ExportSession::Settings settings;
    settings.preset = "ultrafast";
    settings.threads = 2;
    return settings;
}

ExportSession::Piece piece(const QString& file, double start, double duration) {
    return {file, at600(start), at600(duration), {QTransform(), std::nullopt}};
}

// Fails every picture of its piece.
struct Failing : SegmentSource {
    Result at(MediaTime) override { return {nullptr, SegmentReader::decodeFailed()}; }
};

QStringList namesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
}  // namespace

TEST(ExportSession, LaysPiecesEndToEndAtTheOutputRate) {
    const QString a = MediaClips::clip("front.mp4"), b = MediaClips::clip("front-24.mp4", 24);
    QTemporaryDir dir;
    struct Case {
        int rate;
        std::vector<int> frames;
    };
    std::vector<int> at36, at24;
    for (int i = 36; i < 54; ++i) at36.push_back(i);  // a: 1.0 s to 1.5 s
    for (int j = 0; j < 18; ++j) at36.push_back(int(std::floor((2.0 + j / 36.0) * 24 + 1e-9)));  // b from 2.0 s
    for (int i = 0; i < 12; ++i) at24.push_back(int(std::floor((1.0 + i / 24.0) * 36 + 1e-9)));
    for (int i = 0; i < 12; ++i) at24.push_back(48 + i);
    for (const Case& c : {Case{36, at36}, Case{24, at24}}) {
        ExportSession::Plan plan{{320, 208}, c.rate, {piece(a, 1, 0.5), piece(b, 2, 0.5)}, true, {}};
        ExportSession session(plan, quick());
        ASSERT_TRUE(session.ok());
        EXPECT_EQ(session.pictures(), c.rate);
        std::vector<double> progress;
        const QString path = dir.filePath(QString("out-%1.mp4").arg(c.rate));
        const auto error = session.run(path, [&](double p) { progress.push_back(p); });
        ASSERT_FALSE(error) << error->text().toStdString();
        const VideoProbe probe = VideoProbe::of(path);
        EXPECT_EQ(probe.frames, c.frames) << c.rate;
        EXPECT_DOUBLE_EQ(probe.rate, c.rate);
        EXPECT_NEAR(probe.duration, 1.0, 1e-6);
        ASSERT_EQ(progress.size(), size_t(c.rate));
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    }
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"out-24.mp4", "out-36.mp4"}));  // no temporary file left
}

TEST(ExportSession, WritesH264Bt709WithTheMoovBoxFirstAndNoAudio) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.mp4");
    ExportSession session({{320, 208}, 36, {piece(MediaClips::clip("front.mp4"), 0.05, 1)}, true, {}}, quick());
    ASSERT_FALSE(session.run(path, {}));
    EXPECT_TRUE(isExport(VideoProbe::of(path), {320, 208}, 36, 1.0));
}

TEST(ExportSession, AFailureLeavesNoFile) {
    QTemporaryDir dir;
    const QString clip = MediaClips::clip("front.mp4");
    // A piece that cannot be read, after one that can.
    ExportSession::Settings failing = quick();
    failing.open = [](const QString& file, MediaTime start) -> std::unique_ptr<SegmentSource> {
        if (start > at600(1)) return std::make_unique<Failing>();
        return std::make_unique<SegmentReader>(file, start, 1);
    };
    ExportSession broken({{320, 208}, 36, {piece(clip, 0, 1), piece(clip, 2, 0.5)}, true, {}}, failing);
    const QString path = dir.filePath("out.mp4");
    EXPECT_EQ(broken.run(path, {}), SegmentReader::decodeFailed());
    EXPECT_TRUE(namesIn(dir.path()).isEmpty());

    // A folder that is not there; an empty export; odd sizes no encoder takes.
    ExportSession nowhere({{320, 208}, 36, {piece(clip, 0, 1)}, true, {}}, quick());
    const auto missing = nowhere.run(dir.filePath("gone/out.mp4"), {});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->domain, "media");
    ExportSession empty({{320, 208}, 36, {piece(clip, 0, 0)}, true, {}}, quick());
    EXPECT_TRUE(empty.run(path, {}));
    EXPECT_FALSE(ExportSession({{321, 208}, 36, {piece(clip, 0, 1)}, true, {}}, quick()).ok());
    EXPECT_FALSE(ExportSession({{0, 0}, 24, {}, true, {}}, quick()).ok());
    EXPECT_TRUE(namesIn(dir.path()).isEmpty());
}

TEST(Encoder, AnAbandonedFileNeverReachesItsName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.mp4");
    QFile reserved(path);
    ASSERT_TRUE(reserved.open(QIODevice::WriteOnly));
    reserved.close();
    const av::Frame picture = MediaClips::yuvOf(QImage(64, 48, QImage::Format_RGB32));
    {
        Encoder encoder({{64, 48}, 24, "ultrafast", 20, 1});
        ASSERT_FALSE(encoder.open(path));
        for (int i = 0; i < 5; ++i) ASSERT_FALSE(encoder.write(picture.get()));
        EXPECT_EQ(namesIn(dir.path()).size(), 2);  // the reserved name and the file being written
    }
    EXPECT_EQ(namesIn(dir.path()), QStringList{"kept.mp4"});
    EXPECT_EQ(QFileInfo(path).size(), 0);
}
