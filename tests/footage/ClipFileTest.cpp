// Camera clips checked from the outside: the MP4 boxes and NAL units walked by hand, the
// driving-data units taken apart the way the car's readers do, and the video decoded by FFmpeg.
#include "ClipWriter.h"
#include "DriveState.h"
#include "FrameBarcode.h"
#include "SeiRecord.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so the tests assert
// that the write succeeded before they compare contents.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads a big-endian number without a bounds check: callers make sure that p + 4 lies within the
// data. Each byte passes through uint8_t because char may be signed, and 0x80 would otherwise
// spread ones into the higher bits. The bytes 00 00 01 02 give 258.
uint32_t be32(const QByteArray& d, qsizetype p) {
    return uint32_t(uint8_t(d[p])) << 24 | uint32_t(uint8_t(d[p + 1])) << 16 | uint32_t(uint8_t(d[p + 2])) << 8 | uint8_t(d[p + 3]);
}

// Offsets count from the start of the file, and end is one past the last payload byte.
struct Box {
    QByteArray type;
    qsizetype begin, end;  // payload
};

// A box's size counts its own 8-byte header, so a 24-byte box at 0 has its payload at 8 to 24. The
// walk ends at the first size under 8 or past the end of the data, keeping the boxes found so far.
// This also means that p grows by at least 8 each time and the loop must finish.
QList<Box> topBoxes(const QByteArray& d) {
    QList<Box> boxes;
    for (qsizetype p = 0; p + 8 <= d.size();) {
        const qsizetype size = be32(d, p);
        if (size < 8 || p + size > d.size()) break;
        boxes.append({d.mid(p + 4, 4), p + 8, p + size});
        p += size;
    }
    return boxes;
}

struct Units {
    QList<int> types;       // every unit's type, in file order
    QList<QByteArray> sei;  // the SEI units' bytes
};

// Walks the length-prefixed units of the first mdat box. Unlike a box size, a unit's length leaves
// out its own four bytes, hence the step of 4 + len.
Units mdatUnits(const QByteArray& d) {
    Units u;
    for (const Box& b : topBoxes(d)) {
        if (b.type != "mdat") continue;
        // Five bytes are the least a unit can take: four of length and the header byte read for
        // the type.
        for (qsizetype p = b.begin; p + 5 <= b.end;) {
            const qsizetype len = be32(d, p);
            if (len == 0 || p + 4 + len > b.end) break;
            // The type is the low five bits of the header byte: 0x65 gives 5, a key picture's
            // slice, and 0x06 gives 6, an SEI unit.
            const int type = uint8_t(d[p + 4]) & 0x1F;
            u.types.append(type);
            // The length prefix is left out, so byte 0 is the unit header, as recordOf expects.
            if (type == 6) u.sei.append(d.mid(p + 4, len));
            p += 4 + len;
        }
        break;
    }
    return u;
}

// The record inside a driving-data unit, as the car's readers take it out: the payload size byte
// is not read, the 0x42 run must not be empty, the unit's last byte is not part of the record.
std::optional<QByteArray> recordOf(const QByteArray& b) {
    const qsizetype n = b.size();
    if (n <= 4 || (uint8_t(b[0]) & 0x1F) != 6 || b[1] != 5) return std::nullopt;
    // Bytes 0 to 2 are the unit header, the payload type and the payload size, so the marker run
    // starts at 3.
    qsizetype k = 3;
    while (k < n && uint8_t(b[k]) == 0x42) ++k;
    // With k still at 3 there was no 0x42 at all. With k at n - 1 the 0x69 could only be the
    // unit's last byte, leaving no room for a record.
    if (k >= n - 1 || uint8_t(b[k]) != 0x69 || k < 4) return std::nullopt;
    QByteArray r;
    int zeros = 0;
    for (qsizetype i = k + 1; i < n - 1; ++i) {
        const auto c = uint8_t(b[i]);
        // Drops the 3 that was put in after two zeros: 00 00 03 01 becomes 00 00 01. The count
        // restarts after a dropped byte, so 00 00 03 00 00 03 becomes four zeros.
        if (c == 3 && zeros >= 2) {
            zeros = 0;
            continue;
        }
        r.append(char(c));
        zeros = c == 0 ? zeros + 1 : 0;
    }
    return r;
}

struct Decoded {
    int frames = 0;
    double duration = 0;  // the video stream's, in seconds
    int width = 0, height = 0;
    QList<int> barcodes;         // read from each decoded luma plane
    QList<int> scaledBarcodes;   // read after scaling each picture to a quarter
};

// FFmpeg's close and free calls used here take the address of a pointer and clear it. The
// deleter's parameter is a copy that can be cleared. Only sws_freeContext below takes the pointer
// itself.
struct FormatClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Failures are not reported separately: a file that cannot be opened or has no video comes back
// with frames at 0, which the callers' comparisons then reject.
Decoded decode(const QString& path) {
    Decoded out;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return out;
    // Ownership starts only after a successful open, because avformat_open_input frees the context
    // itself when it fails.
    std::unique_ptr<AVFormatContext, FormatClose> fmt(raw);
    if (avformat_find_stream_info(fmt.get(), nullptr) < 0) return out;
    const int si = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (si < 0) return out;
    AVStream* st = fmt->streams[si];
    // The stream's duration is in ticks of its time base; multiplying by the base turns it into
    // seconds.
    out.duration = double(st->duration) * av_q2d(st->time_base);
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, CodecFree> dec(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(dec.get(), st->codecpar);
    if (avcodec_open2(dec.get(), codec, nullptr) < 0) return out;
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
    std::unique_ptr<SwsContext, ScaleFree> scaler;
    // One packet may yield no picture or several, so this empties the decoder after each packet
    // and once more after the flush.
    auto take = [&] {
        while (avcodec_receive_frame(dec.get(), frame.get()) == 0) {
            ++out.frames;
            out.width = frame->width;
            out.height = frame->height;
            // Decoded rows may be padded beyond the picture's width, so the line size goes along
            // with the plane.
            out.barcodes.append(FrameBarcode::read(frame->data[0], frame->width, frame->height, frame->linesize[0]));
            QImage small(frame->width / 4, frame->height / 4, QImage::Format_RGB32);
            // The cached-context call may free the context it is given and return another. The
            // pointer must therefore be released first and the result taken back, or the old one
            // could be freed twice.
            scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height, AVPixelFormat(frame->format),
                                              small.width(), small.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
            uint8_t* dst[1] = {small.bits()};
            const int dstStride[1] = {int(small.bytesPerLine())};
            sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            out.scaledBarcodes.append(FrameBarcode::read(small));
        }
    };
    while (av_read_frame(fmt.get(), pkt.get()) >= 0) {
        // Packets of other streams are skipped, but they still need the unref below before the
        // packet is reused.
        if (pkt->stream_index == si) avcodec_send_packet(dec.get(), pkt.get());
        av_packet_unref(pkt.get());
        take();
    }
    // A null packet tells the decoder that the input has ended, so it hands out the pictures it
    // held back for reordering. Without it the last ones could be missing.
    avcodec_send_packet(dec.get(), nullptr);
    take();
    return out;
}

QList<int> upTo(int n) {
    QList<int> l;
    for (int i = 0; i < n; ++i) l.append(i);
    return l;
}

// GoogleTest builds a new fixture for each test, so each has its own folder, removed at the end,
// and names such as a.mp4 can recur between tests.
class ClipFile : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ClipFile, OneDrivingDataUnitAheadOfEverySinglePictureSlice) {
    ClipPlan plan;
    plan.seed = 9;
    plan.driveStart = 40;  // moving, signals and FSD somewhere ahead
    plan.seconds = 2;
    ASSERT_TRUE(ClipWriter::write(path("a.mp4"), plan).ok());
    const QByteArray file = readAll(path("a.mp4"));

    QList<QByteArray> types;
    for (const Box& b : topBoxes(file)) types.append(b.type);
    EXPECT_EQ(types, (QList<QByteArray>{"ftyp", "free", "mdat", "moov"}));  // moov after mdat, as the car writes it
    EXPECT_TRUE(file.contains("avcC"));

    const Units units = mdatUnits(file);
    QList<int> expected;
    // Each picture adds a 6 and then its slice, giving 144 units for 2 s at 36 pictures a second;
    // pictures 0 and 36 are the key pictures.
    for (int i = 0; i < 72; ++i) expected << 6 << (i % 36 == 0 ? 5 : 1);  // key picture every second
    EXPECT_EQ(units.types, expected);  // no x264 SEI, no parameter sets, one slice per picture

    ASSERT_EQ(units.sei.size(), 72);
    for (int i = 0; i < 72; ++i) {
        const QByteArray& u = units.sei[i];
        // Picture i shows the drive at driveStart + i / 36 s, so picture 18 carries the state at
        // 40.5 s.
        const DriveState want = DriveState::at(40 + i / 36.0, 9);
        const auto record = recordOf(u);
        ASSERT_TRUE(record) << i;
        EXPECT_EQ(*record, SeiRecord::encode(want, uint64_t(i))) << i;
        // The size byte counts the marker run, the 0x69 and the record before escaping. Inserted
        // prevention bytes are not part of it, which is why the unescaped record is measured here.
        EXPECT_EQ(uint8_t(u[2]), SeiRecord::kMarkerRun + 1 + record->size()) << "payload size, unit " << i;
        EXPECT_EQ(uint8_t(u.back()), 0x80);
        EXPECT_EQ(u, SeiRecord::unit(want, uint64_t(i)));
    }
}

TEST_F(ClipFile, DecodesToTheExpectedFramesWithReadableBarcodes) {
    struct Case {
        // The frame count is the length times 36: 0.25 s gives 9. Each case writes over the
        // previous d.mp4.
        int width, height;
        double seconds;
        int frames;
    } cases[] = {{64, 48, 1.0, 36}, {96, 64, 0.5, 18}, {1448, 938, 0.25, 9}};
    for (const Case& c : cases) {
        ClipPlan plan;
        plan.width = c.width;
        plan.height = c.height;
        plan.seconds = c.seconds;
        plan.driveStart = 50;
        ASSERT_TRUE(ClipWriter::write(path("d.mp4"), plan).ok());
        const Decoded d = decode(path("d.mp4"));
        EXPECT_EQ(d.frames, c.frames) << c.width;
        EXPECT_DOUBLE_EQ(d.duration, c.frames / 36.0) << c.width;
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.barcodes, upTo(c.frames)) << c.width;
        if (c.width == 1448) {
            EXPECT_EQ(d.scaledBarcodes, upTo(c.frames));  // the player's quarter-size tiles
        }
    }
}

// With B-pictures the file is stored in decode order, carries composition offsets and an edit
// list, and still decodes to the pictures in display order.
TEST_F(ClipFile, BFramesAreReorderedBehindAnEditList) {
    // The plan sets neither length, seed nor drive start, so the 36 pictures and the states
    // expected below rest on ClipPlan's defaults.
    ClipPlan plan;
    plan.bFrames = 2;
    ASSERT_TRUE(ClipWriter::write(path("b.mp4"), plan).ok());
    const QByteArray file = readAll(path("b.mp4"));
    EXPECT_TRUE(file.contains("ctts"));
    EXPECT_TRUE(file.contains("elst"));
    const QList<QByteArray> units = mdatUnits(file).sei;  // one per picture, in file order
    ASSERT_EQ(units.size(), 36);
    // Display numbers in the order stored: picture 3 comes before 1 and 2, which refer to it, and
    // 6 before 4 and 5. The record must travel with its own picture, not with its place in the
    // file.
    const int decodeOrder[] = {0, 3, 1, 2, 6, 4, 5};
    for (size_t i = 0; i < std::size(decodeOrder); ++i) {
        const int frame = decodeOrder[i];
        EXPECT_EQ(recordOf(units[qsizetype(i)]), SeiRecord::encode(DriveState::at(frame / 36.0, 1), uint64_t(frame))) << i;
    }
    EXPECT_EQ(decode(path("b.mp4")).barcodes, upTo(36));

    plan.bFrames = 4;
    EXPECT_FALSE(ClipWriter::write(path("c.mp4"), plan).ok());
}

// Equal plans must give equal bytes, so nothing like the time of writing may enter a clip. The
// third clip differs in its seed alone, which shows that the seed reaches the file.
TEST_F(ClipFile, SamePlanWritesTheSameBytes) {
    ClipPlan plan;
    plan.camera = "left_repeater";
    plan.seed = 3;
    ASSERT_TRUE(ClipWriter::write(path("a.mp4"), plan).ok());
    ASSERT_TRUE(ClipWriter::write(path("b.mp4"), plan).ok());
    plan.seed = 4;
    ASSERT_TRUE(ClipWriter::write(path("c.mp4"), plan).ok());
    EXPECT_EQ(readAll(path("a.mp4")), readAll(path("b.mp4")));
    EXPECT_NE(readAll(path("a.mp4")), readAll(path("c.mp4")));
}

// Each variant changes one setting of the default plan, so the plain clip's bytes serve as the
// reference for the cut and scrambled ones.
TEST_F(ClipFile, OddFilesForTheScanAndReaders) {
    ClipPlan plain;
    ASSERT_TRUE(ClipWriter::write(path("plain.mp4"), plain).ok());
    const QByteArray whole = readAll(path("plain.mp4"));

    ClipPlan noData;
    noData.drivingData = false;
    ASSERT_TRUE(ClipWriter::write(path("nodata.mp4"), noData).ok());
    const Units units = mdatUnits(readAll(path("nodata.mp4")));
    EXPECT_EQ(units.types.size(), 36);
    EXPECT_FALSE(units.types.contains(6));
    EXPECT_EQ(decode(path("nodata.mp4")).frames, 36);

    ClipPlan cut;
    cut.truncateAt = 1000;
    ASSERT_TRUE(ClipWriter::write(path("cut.mp4"), cut).ok());
    EXPECT_EQ(readAll(path("cut.mp4")), whole.left(1000));

    ClipPlan scrambled;
    scrambled.breakFileType = true;
    ASSERT_TRUE(ClipWriter::write(path("enc.mp4"), scrambled).ok());
    const QByteArray enc = readAll(path("enc.mp4"));
    // Only the box type at bytes 4 to 7 is spoiled; the length and everything from byte 8 on must
    // match the plain clip.
    EXPECT_NE(enc.mid(4, 4), "ftyp");
    EXPECT_EQ(enc.size(), whole.size());
    EXPECT_EQ(enc.mid(8), whole.mid(8));

    ClipPlan stub;
    stub.stub = true;
    ASSERT_TRUE(ClipWriter::write(path("stub.mp4"), stub).ok());
    const QByteArray s = readAll(path("stub.mp4"));
    EXPECT_EQ(s.size(), 24);
    EXPECT_EQ(s.mid(4, 4), "ftyp");
}

TEST_F(ClipFile, FailuresAreReportedAndLeaveNoFile) {
    ClipPlan odd;
    odd.width = 63;
    const FootageResult bad = ClipWriter::write(path("odd.mp4"), odd);
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.files.isEmpty());
    EXPECT_FALSE(QFile::exists(path("odd.mp4")));

    // A plain file stands where the folder would have to be, so the path below it cannot be opened
    // whatever the user's rights.
    QFile blocker(path("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const FootageResult unwritable = ClipWriter::write(path("file/x.mp4"), ClipPlan());
    EXPECT_FALSE(unwritable.ok());
    EXPECT_TRUE(unwritable.error.startsWith(path("file/x.mp4")));

    ClipPlan zero;
    zero.seconds = 0;
    EXPECT_FALSE(ClipWriter::write(path("zero.mp4"), zero).ok());
}
