/*
 * Reads a written MP4 back in separate ways: a walk over its raw bytes for the box order, libav
 * for the stream's facts, and ClipDecoder for the barcode number in each picture. isExport judges
 * the facts and the box order but not the frame numbers. ffmpegPicture goes through the external
 * ffmpeg tool instead.
 */
#include "support/VideoProbe.h"

#include "media/ClipDecoder.h"

#include "FrameBarcode.h"

#include <QFile>
#include <QProcess>

#include <cmath>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace {
// Each box starts with a 4-byte big-endian size and a 4-byte type, and the size counts from the
// box's own start. Adding it skips the contents: a 32-byte box at 0 puts the next one at 32.
QStringList topLevelBoxes(const QString& path) {
    QFile file(path);
    QStringList boxes;
    if (!file.open(QIODevice::ReadOnly)) return boxes;
    qint64 at = 0;
    const qint64 end = file.size();
    while (at + 8 <= end && file.seek(at)) {
        const QByteArray head = file.read(16);
        if (head.size() < 8) break;
        quint64 size = (quint64(uchar(head[0])) << 24) | (uchar(head[1]) << 16) | (uchar(head[2]) << 8) | uchar(head[3]);
        // A size of 1 means that the real size follows the type as 8 bytes.
        if (size == 1 && head.size() == 16) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | uchar(head[i]);
        }
        boxes << QString::fromLatin1(head.mid(4, 4));
        // A size of 0 means the box runs to the end of the file, and one below 8 could not hold
        // its own header. The name is already listed, so the walk ends here; going on with 0 would
        // loop for ever.
        if (size < 8) break;
        at += qint64(size);
    }
    return boxes;
}
}  // namespace

VideoProbe VideoProbe::of(const QString& path) {
    VideoProbe probe;
    // Read before libav opens the file, so the boxes are listed even when opening fails.
    probe.boxes = topLevelBoxes(path);
    av::Format format = av::openInput(path);
    if (!format) return probe;
    const int index = av::videoStream(format.get());
    if (index < 0) return probe;
    probe.opened = true;
    probe.streams = int(format->nb_streams);
    const AVStream* stream = format->streams[index];
    const AVCodecParameters* p = stream->codecpar;
    probe.codec = QString::fromLatin1(avcodec_get_name(p->codec_id));
    probe.size = QSize(p->width, p->height);
    probe.pixelFormat = QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(p->format)));
    probe.bt709 = p->color_primaries == AVCOL_PRI_BT709 && p->color_trc == AVCOL_TRC_BT709 &&
                  p->color_space == AVCOL_SPC_BT709 && p->color_range == AVCOL_RANGE_MPEG;
    probe.rate = av_q2d(stream->avg_frame_rate);
    // An unknown duration is a negative marker in libav, hence the test before scaling.
    probe.duration = stream->duration > 0 ? double(stream->duration) * av_q2d(stream->time_base) : 0;

    ClipDecoder decoder(path, 2);
    av::Frame frame;
    while (decoder.read(frame) == ClipDecoder::Result::frame) {
        probe.frames.push_back(FrameBarcode::read(frame->data[0], frame->width, frame->height, frame->linesize[0]));
        av_frame_unref(frame.get());
    }
    return probe;
}

::testing::AssertionResult isExport(const VideoProbe& probe, QSize size, double rate, double seconds) {
    // A missing box has index -1, so a file without mdat fails `moov < mdat` as well.
    const qsizetype moov = probe.boxes.indexOf("moov"), mdat = probe.boxes.indexOf("mdat");
    if (probe.codec == "h264" && probe.pixelFormat == "yuv420p" && probe.bt709 && probe.streams == 1 && moov >= 0 &&
        moov < mdat && probe.size == size && probe.rate == rate && std::abs(probe.duration - seconds) < 1e-6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << probe.codec.toStdString() << " " << probe.pixelFormat.toStdString() << (probe.bt709 ? " BT.709 " : " not BT.709 ")
           << probe.streams << " streams, boxes " << probe.boxes.join(' ').toStdString() << ", " << probe.size.width() << "x"
           << probe.size.height() << " at " << probe.rate << " for " << probe.duration << " s";
}

QImage ffmpegPicture(const QString& file, double seconds, const QString& png) {
    QProcess ffmpeg;
    // With -ss ahead of -i, ffmpeg seeks in the input instead of decoding all that comes before.
    ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-y", "-ss", QString::number(seconds, 'f', 4), "-i", file,
                            "-frames:v", "1", png});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}
