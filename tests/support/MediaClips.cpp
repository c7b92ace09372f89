/*
 * Makes media files and pictures for tests, the files in one temporary folder that lasts as long
 * as the program. Camera clips are written on first request and found again by name. The broken
 * and late clips are derived from clip(), one by editing its bytes, the other by remuxing; yuvOf()
 * and rgbOf() go between RGB images and video frames.
 */
#include "support/MediaClips.h"

#include "media/FrameScaler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace MediaClips {
namespace {
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}
}  // namespace

QString clip(const QString& name, int fps, double seconds, QSize size) {
    const QString path = folder().filePath(name);
    // The name alone decides: a second call with another rate, length or size gets the first file
    // back.
    if (QFile::exists(path)) return path;
    ClipPlan plan;
    plan.width = size.width();
    plan.height = size.height();
    plan.fps = fps;
    plan.seconds = seconds;
    const FootageResult written = ClipWriter::write(path, plan);
    EXPECT_TRUE(written.ok()) << written.error.toStdString();
    return path;
}

QString brokenStart(const QString& name) {
    const QString path = folder().filePath(name);
    if (QFile::exists(path)) return path;
    // The prefix gives the source a file of its own, so the intact clip and the broken one do not
    // share a name.
    QFile source(clip(QStringLiteral("whole-") + name));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // Reads a big-endian 32-bit number, the form of both box sizes and unit lengths: bytes 00 00
    // 01 02 give 258.
    const auto be32 = [&](qsizetype at) {
        return (quint32(uchar(bytes[at])) << 24) | (quint32(uchar(bytes[at + 1])) << 16) |
               (quint32(uchar(bytes[at + 2])) << 8) | quint32(uchar(bytes[at + 3]));
    };
    // The clip's one track lies in its mdat as length-prefixed units, picture after picture.
    qsizetype box = 0;
    while (box + 8 <= bytes.size() && bytes.mid(box + 4, 4) != "mdat") box += be32(box);
    // The walk over the top-level boxes ends at the mdat or past the last box; this tells which.
    EXPECT_LT(box + 8, bytes.size());
    const qsizetype end = box + be32(box);
    int keys = 0;
    // Each unit is a 4-byte length and then its bytes, the first holding the type in its low five
    // bits. A unit at 100 with length 50 is followed by one at 154.
    for (qsizetype at = box + 8; at + 5 <= end;) {
        const quint32 length = be32(at);
        const int type = uchar(bytes[at + 4]) & 0x1f;
        // Type 5 is a slice of a key picture. Slices are counted, not pictures, so this relies on
        // one slice per key picture.
        if (type == 5 && ++keys == 2) break;
        // Only the type bits change, so 0x65 becomes 0x6c and 0x41 becomes 0x4c. All lengths stay
        // as they were, which keeps the file's index valid.
        if (type == 1 || type == 5) bytes[at + 4] = char((uchar(bytes[at + 4]) & 0xe0) | 12);
        at += 4 + length;
    }
    EXPECT_EQ(keys, 2);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

QString lateStart(const QString& name) {
    const QString path = folder().filePath(name);
    if (QFile::exists(path)) return path;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", clip(QStringLiteral("early-") + name), "-c", "copy",
                            "-output_ts_offset", "0.1", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return path;
}

QString withoutVideo(const QString& name) {
    const QString path = folder().filePath(name);
    AVFormatContext* raw = nullptr;
    const QByteArray file = QFile::encodeName(path);
    EXPECT_GE(avformat_alloc_output_context2(&raw, nullptr, "mp4", file.constData()), 0);
    av::Output out(raw);
    AVStream* text = avformat_new_stream(out.get(), nullptr);
    text->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    text->codecpar->codec_id = AV_CODEC_ID_MOV_TEXT;
    text->time_base = AVRational{1, 1000};
    EXPECT_GE(avio_open(&out->pb, file.constData(), AVIO_FLAG_WRITE), 0);
    EXPECT_GE(avformat_write_header(out.get(), nullptr), 0);
    // A text sample is a 2-byte length, here 5, and then the text. The size 7 is given because the
    // leading zero byte would otherwise end the string.
    const QByteArray cue = QByteArray("\x00\x05hello", 7);
    av::Packet packet = av::makePacket();
    av_new_packet(packet.get(), int(cue.size()));
    memcpy(packet->data, cue.constData(), size_t(cue.size()));
    packet->pts = packet->dts = 0;
    packet->duration = 1000;
    EXPECT_GE(av_interleaved_write_frame(out.get(), packet.get()), 0);
    EXPECT_GE(av_write_trailer(out.get()), 0);
    return path;
}

av::Frame yuvOf(const QImage& rgb) {
    const QImage image = rgb.convertToFormat(QImage::Format_RGB32);
    av::Frame frame = av::makeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = image.width();
    frame->height = image.height();
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    av::Sws sws(sws_getContext(image.width(), image.height(), AV_PIX_FMT_RGB32, image.width(), image.height(),
                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The 1 and the 0 after the tables mean full range in and limited range out, matching the tags
    // set on the frame. 1 << 16 is 1.0 in fixed point, so contrast and saturation stay unchanged.
    sws_setColorspaceDetails(sws.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    const uint8_t* planes[4] = {image.constBits()};
    const int strides[4] = {int(image.bytesPerLine())};
    sws_scale(sws.get(), planes, strides, 0, image.height(), frame->data, frame->linesize);
    return frame;
}

QImage rgbOf(const AVFrame* frame) { return FrameScaler().scale(frame, QSize(frame->width, frame->height)); }
}  // namespace MediaClips
