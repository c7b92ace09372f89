// The export session on generated clips: pieces end to end sampled at the output rate, the
// written file's form (h264, yuv420p, BT.709, the moov box first, no audio), progress, failures
// and a stop that leave no file, and the encoder's temporary file and free name.
#include "support/Files.h"
#include "support/MediaClips.h"
#include "media/ExportSession.h"
#include "platform/WriteFolder.h"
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

std::shared_ptr<const WriteFolder> held(const QTemporaryDir& dir) { return WriteFolder::open(dir.path()); }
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
        const auto written = session.run(held(dir), QString("out-%1").arg(c.rate), [&](double p) { progress.push_back(p); });
        ASSERT_FALSE(written.error) << written.error->text().toStdString();
        EXPECT_EQ(written.path, path);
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
    ASSERT_FALSE(session.run(held(dir), "out", {}).error);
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
    EXPECT_EQ(broken.run(held(dir), "out", {}).error, SegmentReader::decodeFailed());
    EXPECT_TRUE(namesIn(dir.path()).isEmpty());

    // Stopped part way: the stop is the answer, and nothing is left.
    std::atomic<bool> cancel{false};
    ExportSession stopped({{320, 208}, 36, {piece(clip, 0, 1)}, true, {}}, quick());
    const auto halted = stopped.run(held(dir), "out", [&](double p) { cancel = p > 0.25; }, &cancel);
    EXPECT_EQ(halted.error, ExportSession::stoppedError());
    EXPECT_TRUE(halted.path.isEmpty());
    EXPECT_TRUE(namesIn(dir.path()).isEmpty());

    // A folder gone after it was opened; an empty export; odd sizes no encoder takes.
    QTemporaryDir gone;
    const auto removed = held(gone);
    ASSERT_TRUE(gone.remove());
    ExportSession nowhere({{320, 208}, 36, {piece(clip, 0, 1)}, true, {}}, quick());
    const auto missing = nowhere.run(removed, "out", {});
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->domain, "media");
    ExportSession empty({{320, 208}, 36, {piece(clip, 0, 0)}, true, {}}, quick());
    EXPECT_TRUE(empty.run(held(dir), "out", {}).error);
    EXPECT_FALSE(ExportSession({{321, 208}, 36, {piece(clip, 0, 1)}, true, {}}, quick()).ok());
    EXPECT_FALSE(ExportSession({{0, 0}, 24, {}, true, {}}, quick()).ok());
    EXPECT_TRUE(namesIn(dir.path()).isEmpty());
}

// A user's file of the name stays as it is: an abandoned file never reaches a name, and a
// complete one takes the next free name.
TEST(Encoder, TheFileTakesAFreeNameOnlyWhenComplete) {
    QTemporaryDir dir;
    writeFile(dir.filePath("kept.mp4"), "the user's");
    const auto folder = held(dir);
    const av::Frame picture = MediaClips::yuvOf(QImage(64, 48, QImage::Format_RGB32));
    for (const bool finished : {false, true}) {
        Encoder encoder({{64, 48}, 24, "ultrafast", 20, 1});
        ASSERT_FALSE(encoder.open(folder, "kept"));
        for (int i = 0; i < 5; ++i) ASSERT_FALSE(encoder.write(picture.get()));
        EXPECT_EQ(namesIn(dir.path()).size(), 2);  // the user's file and the hidden one being written
        if (finished) {
            ASSERT_FALSE(encoder.finish());
            EXPECT_EQ(encoder.path(), dir.filePath("kept 2.mp4"));
        }
    }
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"kept 2.mp4", "kept.mp4"}));
    EXPECT_EQ(readFile(dir.filePath("kept.mp4")), "the user's");
    EXPECT_EQ(VideoProbe::of(dir.filePath("kept 2.mp4")).frames.size(), 5u);
}
