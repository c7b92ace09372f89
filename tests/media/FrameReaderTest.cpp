// The frame reader on generated camera files: pictures in order as video-range luma, from a
// start time, and files it cannot or can only partly decode.
#include "media/FrameReader.h"

#include "ClipWriter.h"
#include "FrameBarcode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {
QString writeClip(const QString& path, const ClipPlan& spec) {
    const FootageResult written = ClipWriter::write(path, spec);
    EXPECT_TRUE(written.ok()) << written.error.toStdString();
    return path;
}

ClipPlan oneSecond() {
    ClipPlan spec;
    spec.width = 320;
    spec.height = 208;
    spec.seconds = 1;
    return spec;
}

// Frame numbers of the pictures a reader gives, in order, until it stops (at most `limit`).
std::vector<int> frameNumbers(FrameReader& reader, int limit = 10000) {
    std::vector<int> numbers;
    while (int(numbers.size()) < limit && reader.next() == FrameReader::Result::frame) {
        const auto luma = reader.luma();
        numbers.push_back(luma ? FrameBarcode::read(luma->data, luma->width, luma->height, int(luma->stride)) : -2);
    }
    return numbers;
}

// Overwrites `count` bytes of the file from `offset` with `byte`.
void overwrite(const QString& path, qint64 offset, qint64 count, char byte) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(QByteArray(count, byte)), count);
}
}  // namespace

TEST(FrameReader, GivesEveryPictureInOrderAsVideoRangeLuma) {
    QTemporaryDir dir;
    for (const bool fullRange : {false, true}) {
        ClipPlan spec = oneSecond();
        spec.fullRange = fullRange;
        const QString path = writeClip(dir.filePath(fullRange ? "full.mp4" : "video.mp4"), spec);
        FrameReader reader(path, 0, {});
        ASSERT_TRUE(reader.ok()) << reader.error().toStdString();
        for (int i = 0; i < 36; ++i) {
            ASSERT_EQ(reader.next(), FrameReader::Result::frame) << i;
            EXPECT_NEAR(reader.time(), i / 36.0, 1e-9);
            const auto luma = reader.luma();
            ASSERT_TRUE(luma);
            EXPECT_EQ(luma->width, 320);
            EXPECT_EQ(luma->height, 208);
            EXPECT_EQ(FrameBarcode::read(luma->data, luma->width, luma->height, int(luma->stride)), i);
            // The barcode's white and black guard cells, left of the middle of the top edge:
            // a full-range source is brought back to 235 and 16.
            EXPECT_NEAR(luma->at(2, 4), 235, 3) << "full range " << fullRange;
            EXPECT_NEAR(luma->at(2, 20), 16, 3) << "full range " << fullRange;
        }
        EXPECT_EQ(reader.next(), FrameReader::Result::endOfFile);
        EXPECT_TRUE(reader.error().isEmpty());
    }
}

TEST(FrameReader, StartsAtTheStartTime) {
    QTemporaryDir dir;
    const QString path = writeClip(dir.filePath("a.mp4"), oneSecond());
    struct Case { double start; int first; };
    for (const Case c : {Case{0.5, 18}, Case{0.51, 19}, Case{5, 36}}) {
        FrameReader reader(path, c.start, {});
        const std::vector<int> numbers = frameNumbers(reader);
        ASSERT_EQ(numbers.size(), size_t(36 - c.first)) << c.start;
        if (!numbers.empty()) EXPECT_EQ(numbers.front(), c.first) << c.start;
    }
}

TEST(FrameReader, FilesItCannotOpenGiveNoVideo) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.mp4");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile text(dir.filePath("text.mp4"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a video at all");
    text.close();
    ClipPlan cut = oneSecond();
    cut.truncateAt = 4000;  // the index comes last in the car's files: gone
    const QString truncated = writeClip(dir.filePath("cut.mp4"), cut);
    for (const QString& path : {fifo, text.fileName(), truncated, dir.filePath("missing.mp4"), dir.path()}) {
        FrameReader reader(path, 0, {});  // a FIFO would block an open: it must never be opened
        EXPECT_FALSE(reader.hasVideo()) << path.toStdString();
        EXPECT_FALSE(reader.ok());
        EXPECT_FALSE(reader.error().isEmpty());
        EXPECT_EQ(reader.next(), FrameReader::Result::error);
    }
}

TEST(FrameReader, DamagedPicturesEndTheReadingWithThePicturesBefore) {
    QTemporaryDir dir;
    ClipPlan spec = oneSecond();
    spec.seconds = 2;
    const QString path = writeClip(dir.filePath("a.mp4"), spec);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const qint64 mdat = bytes.indexOf("mdat") - 4;
    ASSERT_GT(mdat, 0);
    const qint64 mdatSize = qFromBigEndian<quint32>(bytes.constData() + mdat);
    f.close();
    // The second half of the pictures' data becomes noise the decoder cannot take.
    for (const char byte : {'\x00', '\xA7'}) {
        overwrite(path, mdat + mdatSize / 2, mdatSize / 2 - 8, byte);
        FrameReader reader(path, 0, {});
        ASSERT_TRUE(reader.ok());
        const std::vector<int> numbers = frameNumbers(reader, 200);
        ASSERT_LT(numbers.size(), 200u) << "the reading must end";
        ASSERT_GE(numbers.size(), 20u);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(numbers[size_t(i)], i);
    }
}
