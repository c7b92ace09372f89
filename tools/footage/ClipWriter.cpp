/*
 * Turns a ClipPlan into one MP4 file. A plan that passes its checks is either written as a bare
 * file-type box or run through Encoding, which paints each picture, sends it to libx264, rebuilds
 * every packet with the driving data in front and hands it to the muxer one packet late. Damage
 * the plan asks for is done on the finished file. Errors travel as QStrings, an empty one meaning
 * success, and each step runs only while the error is still empty. The encoder counts time in
 * pictures, so a packet's pts doubles as the frame number until it is rescaled for the stream.
 */
#include "ClipWriter.h"

#include "core/Camera.h"
#include "media/Av.h"
#include "DriveScript.h"
#include "FramePainter.h"
#include "SeiRecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <mutex>
#include <vector>

extern "C" {
#include <libavutil/opt.h>
}

namespace {

// A view into someone else's buffer, valid only as long as that buffer. type() reads the first
// byte, so a unit must not be empty; splitUnits leaves empty ones out.
struct Nal {
    const uint8_t* data;
    int size;
    int type() const { return data[0] & 0x1F; }
};

// Splits Annex B data (start codes) or, failing that, 4-byte length-prefixed data into units.
std::vector<Nal> splitUnits(const uint8_t* d, int n) {
    std::vector<Nal> units;
    const bool annexB = n >= 4 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || (d[2] == 0 && d[3] == 1));
    if (!annexB) {
        // Stops at the first length that is zero, negative as an int or longer than what is left,
        // and keeps the units found before it. With n = 10 and a prefix of 6, 6 <= 10 - 0 - 4
        // holds, and p moves to 10, which ends the loop.
        for (int p = 0; p + 4 <= n;) {
            const int len = int(uint32_t(d[p]) << 24 | uint32_t(d[p + 1]) << 16 | uint32_t(d[p + 2]) << 8 | d[p + 3]);
            if (len <= 0 || len > n - p - 4) break;
            units.push_back({d + p + 4, len});
            p += 4 + len;
        }
        return units;
    }
    int start = -1;
    for (int i = 0; i + 2 < n;) {
        // The three-byte pattern also finds four-byte start codes, one byte in: for 00 00 00 01 67
        // it matches at i = 1 and the unit starts at 4.
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1) {
            if (start >= 0) {
                int end = i;
                while (end > start && d[end - 1] == 0) --end;  // zero byte of a 4-byte start code
                if (end > start) units.push_back({d + start, end - start});
            }
            start = i + 3;
            i += 3;
        } else {
            ++i;
        }
    }
    // No start code follows the last unit, so it runs to the end of the buffer.
    if (start >= 0 && start < n) units.push_back({d + start, n - start});
    return units;
}

// The length goes out as four bytes, high byte first, matching the length size avcConfig declares:
// 300 becomes 00 00 01 2C.
void appendUnit(QByteArray& out, const uint8_t* data, int size) {
    const auto s = uint32_t(size);
    const char len[4] = {char(s >> 24), char(s >> 16), char(s >> 8), char(s)};
    out.append(len, 4);
    out.append(reinterpret_cast<const char*>(data), size);
}

// The avcC record (ISO 14496-15) of x264's global header, so the muxer takes our
// length-prefixed packets as they are.
QByteArray avcConfig(const uint8_t* extradata, int size) {
    // An avcC record begins with version 1, while Annex B data begins with a zero byte, so a
    // leading 1 means the record is ready to be copied.
    if (size > 0 && extradata[0] == 1) return QByteArray(reinterpret_cast<const char*>(extradata), size);
    std::vector<Nal> sps, pps;
    for (const Nal& u : splitUnits(extradata, size)) {
        if (u.type() == 7) sps.push_back(u);
        if (u.type() == 8) pps.push_back(u);
    }
    // Bytes 1 to 3 of the first SPS (profile, compatibility, level) are copied below, hence the
    // minimum of four. The empty result is what open() reports as missing SPS/PPS.
    if (sps.empty() || pps.empty() || sps[0].size < 4) return {};
    QByteArray c;
    c.append(char(1));
    c.append(char(sps[0].data[1]));
    c.append(char(sps[0].data[2]));
    c.append(char(sps[0].data[3]));
    c.append(char(0xFF));  // 4-byte NAL lengths
    // The count sits in the low five bits under three reserved one bits: a single SPS gives 0xE1.
    c.append(char(0xE0 | sps.size()));
    for (const Nal& u : sps) {
        // Parameter sets carry two-byte lengths here, unlike the four-byte ones in the packets.
        c.append(char(u.size >> 8));
        c.append(char(u.size));
        c.append(reinterpret_cast<const char*>(u.data), u.size);
    }
    c.append(char(pps.size()));
    for (const Nal& u : pps) {
        c.append(char(u.size >> 8));
        c.append(char(u.size));
        c.append(reinterpret_cast<const char*>(u.data), u.size);
    }
    return c;
}

QString avError(const char* what, int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(buf));
}

// Returns an empty string for a usable plan. The size must be even because 4:2:0 chroma has half
// the width and height. The negated comparisons, as in !(seconds > 0), also turn away NaN, which a
// plain <= would let through.
QString checkPlan(const ClipPlan& s) {
    if (s.width < 16 || s.height < 16 || s.width > 4096 || s.height > 4096 || s.width % 2 || s.height % 2)
        return QStringLiteral("the picture size must be even and 16 to 4096 pixels a side");
    if (s.fps < 1 || s.fps > 240) return QStringLiteral("the frame rate must be 1 to 240");
    if (!(s.seconds > 0) || s.seconds > 3600) return QStringLiteral("the clip length must be above 0 and at most 3600 s");
    if (s.bFrames < 0 || s.bFrames > 3) return QStringLiteral("the B-picture count must be 0 to 3");
    if (s.truncateAt && *s.truncateAt < 0) return QStringLiteral("the truncation point must not be negative");
    if (!(s.padEnd >= 0) || s.padEnd > 10) return QStringLiteral("the padding at the end must be 0 to 10 s");
    return {};
}

// One clip being encoded; every FFmpeg object is owned here.
class Encoding {
public:
    Encoding(const QString& path, const ClipPlan& plan)
        : path_(path), plan_(plan), script_(plan.seed), painter_(plan.camera, plan.width, plan.height) {}

    QString run() {
        if (QString e = open(); !e.isEmpty()) return e;
        for (int i = 0; i < plan_.frames(); ++i) {
            // The encoder may still hold a reference to the last picture's buffer; this gives the
            // frame its own buffer in that case. It must come before the plane pointers are taken,
            // since it can replace them.
            if (int r = av_frame_make_writable(frame_.get()); r < 0) return avError("frame buffer", r);
            const FramePainter::Planes planes{frame_->data[0], frame_->data[1], frame_->data[2],
                                              frame_->linesize[0], frame_->linesize[1], frame_->linesize[2]};
            // A still clip repaints picture 0, yet pts goes on counting, so its driving data still
            // moves with time.
            const int shown = plan_.still ? 0 : i;
            painter_.paint(planes, shown, script_.pose(timeOf(shown)));
            const double t = double(i) / plan_.fps;
            // Measured in clip time, without driveStart. The first test keeps the divisor above
            // zero; from 1 to 3 s, t = 2 places the block at 0.5.
            if (plan_.blockTo > plan_.blockFrom && t >= plan_.blockFrom && t <= plan_.blockTo)
                painter_.paintBlock(planes, (t - plan_.blockFrom) / (plan_.blockTo - plan_.blockFrom));
            // Comes after the block so that the block is stretched too.
            if (plan_.fullRange) painter_.stretchToFullRange(planes);
            frame_->pts = i;
            if (int r = avcodec_send_frame(enc_.get(), frame_.get()); r < 0) return avError("encoding", r);
            if (QString e = drain(); !e.isEmpty()) return e;
        }
        // A null frame tells the encoder that no more input comes, so the drain after it collects
        // the pictures it was still holding back.
        if (int r = avcodec_send_frame(enc_.get(), nullptr); r < 0) return avError("encoding", r);
        if (QString e = drain(); !e.isEmpty()) return e;
        // Turns seconds into stream ticks: with a time base of 1/18432, 0.5 s adds 9216. It has to
        // happen before writeHeld(), which gives the packet away.
        if (held_) held_->duration += std::llround(plan_.padEnd * av_q2d(av_inv_q(stream_->time_base)));
        if (QString e = writeHeld(); !e.isEmpty()) return e;
        if (int r = av_write_trailer(out_.get()); r < 0) return avError("finishing the file", r);
        return {};
    }

private:
    double timeOf(int64_t frame) const { return plan_.driveStart + double(frame) / plan_.fps; }

    QString open() {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (!codec) return QStringLiteral("the libx264 encoder is not available");
        const QByteArray file = QFile::encodeName(path_);
        AVFormatContext* raw = nullptr;
        if (int r = avformat_alloc_output_context2(&raw, nullptr, "mp4", file.constData()); r < 0) return avError("mp4 muxer", r);
        out_.reset(raw);
        stream_ = avformat_new_stream(out_.get(), nullptr);
        enc_.reset(avcodec_alloc_context3(codec));
        pkt_.reset(av_packet_alloc());
        frame_.reset(av_frame_alloc());
        if (!stream_ || !enc_ || !pkt_ || !frame_) return QStringLiteral("out of memory");

        AVCodecContext* c = enc_.get();
        c->width = plan_.width;
        c->height = plan_.height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = AVRational{1, plan_.fps};
        c->framerate = AVRational{plan_.fps, 1};
        c->sample_aspect_ratio = AVRational{1, 1};
        // Equal upper and lower limits, with scenecut=0 below, put a key picture at every fps-th
        // picture, once a second.
        c->gop_size = plan_.fps;
        c->keyint_min = plan_.fps;
        c->max_b_frames = plan_.bFrames;
        c->thread_count = std::max(1, plan_.threads);
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_range = plan_.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
        // Makes x264 put SPS and PPS in extradata when it is opened; avcConfig needs them there.
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(c->priv_data, "preset", plan_.preset.toLatin1().constData(), 0);
        if (plan_.bitrate > 0) {
            // The car's encoder runs at a near-constant rate whatever the picture shows.
            c->bit_rate = plan_.bitrate;
            c->rc_max_rate = plan_.bitrate;
            // The buffer holds one second's worth of bits.
            c->rc_buffer_size = int(plan_.bitrate);
            c->rc_min_rate = plan_.bitrate * 3 / 4;
        } else {
            av_opt_set(c->priv_data, "crf", "20", 0);
        }
        const QByteArray params = "bframes=" + QByteArray::number(plan_.bFrames) +
                                  ":b-adapt=0:slices=1:sliced-threads=0:scenecut=0:aud=0";
        av_opt_set(c->priv_data, "x264-params", params.constData(), 0);
        if (int r = avcodec_open2(c, codec, nullptr); r < 0) return avError("opening libx264", r);

        if (int r = avcodec_parameters_from_context(stream_->codecpar, c); r < 0) return avError("stream parameters", r);
        const QByteArray config = avcConfig(c->extradata, c->extradata_size);
        if (config.isEmpty()) return QStringLiteral("libx264 gave no SPS/PPS");
        AVCodecParameters* par = stream_->codecpar;
        // The parameters copied x264's own extradata, so that is freed before the avcC record
        // takes its place. The new block comes from FFmpeg's allocator because the stream will
        // free it, and it needs the zeroed padding that FFmpeg's readers may run into.
        av_freep(&par->extradata);
        par->extradata = static_cast<uint8_t*>(av_mallocz(size_t(config.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata) return QStringLiteral("out of memory");
        memcpy(par->extradata, config.constData(), size_t(config.size()));
        par->extradata_size = int(config.size());
        // Only a request: the muxer may pick another time base while writing the header, so
        // packets are rescaled to whatever the stream has afterwards.
        stream_->time_base = c->time_base;
        stream_->avg_frame_rate = c->framerate;

        if (int r = avio_open(&out_->pb, file.constData(), AVIO_FLAG_WRITE); r < 0) return avError("creating the file", r);
        if (int r = avformat_write_header(out_.get(), nullptr); r < 0) return avError("writing the header", r);

        // Format and size must be set before av_frame_get_buffer, which works out the planes from
        // them.
        frame_->format = c->pix_fmt;
        frame_->width = c->width;
        frame_->height = c->height;
        if (int r = av_frame_get_buffer(frame_.get(), 0); r < 0) return avError("frame buffer", r);
        return {};
    }

    QString drain() {
        for (;;) {
            int r = avcodec_receive_packet(enc_.get(), pkt_.get());
            // Neither is a failure: EAGAIN means the encoder wants another picture first, EOF that
            // it has been flushed.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
            if (r < 0) return avError("encoding", r);
            QString e = writePacket();
            av_packet_unref(pkt_.get());
            if (!e.isEmpty()) return e;
        }
    }

    // Rewrites x264's access unit as length-prefixed units: our SEI first, then the slices;
    // x264's SEI and any parameter sets (they live in avcC) are dropped.
    QString writePacket() {
        QByteArray au;
        if (plan_.drivingData) {
            // pts is still in units of 1/fps here, so it is the number of the picture shown. With
            // B-pictures packets arrive in decode order, and a running counter would pair them
            // with the wrong state.
            const DriveState state = plan_.record ? plan_.record(pkt_->pts) : script_.state(timeOf(pkt_->pts));
            const QByteArray sei = SeiRecord::unit(state, uint64_t(pkt_->pts));
            appendUnit(au, reinterpret_cast<const uint8_t*>(sei.constData()), int(sei.size()));
        }
        for (const Nal& u : splitUnits(pkt_->data, pkt_->size)) {
            const int t = u.type();
            // 6 is SEI, 7 SPS, 8 PPS and 9 the access unit delimiter.
            if (t == 6 || t == 7 || t == 8 || t == 9) continue;
            appendUnit(au, u.data, u.size);
        }
        av::Packet out(av_packet_alloc());
        if (!out || av_new_packet(out.get(), int(au.size())) < 0) return QStringLiteral("out of memory");
        memcpy(out->data, au.constData(), size_t(au.size()));
        out->pts = pkt_->pts;
        out->dts = pkt_->dts;
        // One picture in the encoder's time base; the rescaling below converts it together with
        // pts and dts.
        out->duration = 1;
        out->flags = pkt_->flags;
        out->stream_index = stream_->index;
        av_packet_rescale_ts(out.get(), enc_->time_base, stream_->time_base);
        // Each packet waits for the next, so the last one can still be stretched.
        QString e = writeHeld();
        held_ = std::move(out);
        return e;
    }

    // Does nothing before the first packet. av_write_frame leaves the packet with its caller, so
    // it is released here whether or not the write succeeded.
    QString writeHeld() {
        if (!held_) return {};
        const int r = av_write_frame(out_.get(), held_.get());
        held_.reset();
        return r < 0 ? avError("writing a picture", r) : QString();
    }

    QString path_;
    ClipPlan plan_;
    DriveScript script_;
    FramePainter painter_;
    // The output closes last: the encoder may still hold packets while it goes.
    av::Output out_;
    AVStream* stream_ = nullptr;  // owned by out_
    av::Codec enc_;
    av::Frame frame_;
    av::Packet pkt_;
    av::Packet held_;  // written when the next one comes, or last
};

// The box starts with its own size, 24, as a big-endian number, then its type and brands.
QString writeStub(const QString& path) {
    static const char box[24] = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0,
                                 'i', 's', 'o', 'm', 'm', 'p', '4', '2'};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(box, sizeof box) != qint64(sizeof box))
        return QStringLiteral("cannot write the file");
    return {};
}

QString damage(const QString& path, const ClipPlan& plan) {
    QFile f(path);
    if (plan.breakFileType) {
        if (!f.open(QIODevice::ReadWrite) || !f.seek(4)) return QStringLiteral("cannot reopen the file");
        const QByteArray type = f.read(4);
        QByteArray scrambled = type;
        // Inverting every bit changes each byte for certain: 'f' (0x66) becomes 0x99.
        for (char& c : scrambled) c = char(~c);
        if (!f.seek(4) || f.write(scrambled) != scrambled.size()) return QStringLiteral("cannot rewrite the file");
        f.close();
    }
    // A cut at or beyond the end leaves the file as it is. This applies to stubs too: a cut at 10
    // leaves 10 of the 24 bytes.
    if (plan.truncateAt && *plan.truncateAt < f.size() && !f.resize(*plan.truncateAt))
        return QStringLiteral("cannot cut the file");
    return {};
}

}  // namespace

// Rounds to the nearest picture: 0.01 s at 36 fps is 0.36, which rounds to 0 and is raised to 1.
int ClipPlan::frames() const { return std::max(1, int(std::lround(seconds * fps))); }

const QStringList& ClipWriter::cameras() {
    // Built on the first call; the language makes that initialisation safe across threads, and the
    // returned reference stays good until the program ends.
    static const QStringList keys = [] {
        QStringList out;
        for (Camera c : Cameras::allCases) out << Cameras::key(c);
        return out;
    }();
    return keys;
}

FootageResult ClipWriter::write(const QString& path, const ClipPlan& plan) {
    FootageResult result;
    QString error = checkPlan(plan);
    if (error.isEmpty() && !QDir().mkpath(QFileInfo(path).absolutePath()))
        error = QStringLiteral("cannot create the folder");
    if (error.isEmpty()) {
        av::quietLogs();
        // The temporary Encoding is destroyed at the end of this statement, letting go of its
        // FFmpeg objects before damage() reopens the file.
        error = plan.stub ? writeStub(path) : Encoding(path, plan).run();
        if (error.isEmpty()) error = damage(path, plan);
        // Any failure in encoding or damaging removes the path. A plan refused earlier never
        // reaches this, so a file already there stays.
        if (!error.isEmpty()) QFile::remove(path);
    }
    if (!error.isEmpty()) {
        // Both values go into a single arg() call, so a "%2" inside the path is not taken for a
        // placeholder.
        result.error = QStringLiteral("%1: %2").arg(path, error);
        return result;
    }
    result.files << path;
    return result;
}
