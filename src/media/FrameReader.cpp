/*
 * Decodes one video stream forwards and hands out its brightness samples. The constructor opens
 * the file and seeks to a point at or before the start time; next() repeats decode() until a
 * picture reaches that time, and luma() then describes the current picture. decode() drives the
 * libavcodec cycle of taking a picture and feeding a packet, and once packets run out it drains
 * the decoder before it reports the end or a stored read error.
 */
#include "media/FrameReader.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QFile>
#include <array>
#include <cmath>
#include <sys/stat.h>

namespace {
constexpr double kSlack = 0.0001;  // seconds: a picture this close to the start counts as at it
constexpr int kMaxErrors = 64;     // damaged packets in a row before the video counts as undecodable

// stat() looks at the path without opening it, so a FIFO cannot block here. It follows symbolic
// links, so a link to a regular file passes.
bool isRegularFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Accepts formats whose first plane holds one luma byte after another, as luma() reads it
// directly. YUV420P and NV12 pass; 10-bit formats fail on depth, and packed YUYV422 fails on its
// step of 2.
bool hasPlainLuma(int format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(format));
    if (!d || d->nb_components < 1) return false;
    constexpr auto notYuv = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM;
    const AVComponentDescriptor& y = d->comp[0];
    return !(d->flags & notYuv) && y.plane == 0 && y.depth == 8 && y.step == 1 && y.shift == 0;
}

// The YUVJ formats imply full range by themselves, so for them color_range is not consulted.
bool isFullRange(const AVFrame* f) {
    switch (f->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return f->color_range == AVCOL_RANGE_JPEG;
    }
}

// Full range (0..255) to video range (16..235), rounded.
const std::array<uint8_t, 256>& videoRange() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        // Adding 127 before the division rounds to nearest: 0 gives 16, 128 gives 126 and 255
        // gives 235.
        for (int v = 0; v < 256; ++v) t[size_t(v)] = uint8_t(16 + (v * 219 + 127) / 255);
        return t;
    }();
    return table;
}
}  // namespace

FrameReader::FrameReader(const QString& path, double start, Options options) : start_(start) {
    if (!isRegularFile(path)) {
        error_ = QStringLiteral("not a regular file");
        return;
    }
    format_ = av::openVideo(path, &stream_, &error_);
    if (!format_) return;
    const AVStream* stream = format_->streams[stream_];
    tick_ = av_q2d(stream->time_base);
    first_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    codec_ = av::openDecoder(stream, std::max(1, options.threads), &error_);
    if (!codec_ || !(tick_ > 0)) {
        // ok() tests only the codec, so it is dropped when the time base is unusable; times could
        // not be computed without one.
        codec_.reset();
        if (error_.isEmpty()) error_ = QStringLiteral("the video has no time base");
        return;
    }
    if (options.skipLoopFilter) codec_->skip_loop_filter = AVDISCARD_ALL;
    if (start > 0) {
        // Rounded down, and the backward flag picks a key picture at or before the target, so the
        // picture at `start` is not jumped over. With start 2.5, a tick of 1/1000 and first_ 100
        // the target is 2600.
        const auto ticks = first_ + int64_t(std::floor(start / tick_));
        // A failed seek leaves the demuxer at the start; the pictures before `start` are passed over.
        if (av_seek_frame(format_.get(), stream_, ticks, AVSEEK_FLAG_BACKWARD) >= 0) avcodec_flush_buffers(codec_.get());
    }
}

FrameReader::Result FrameReader::next() {
    if (!ok()) return Result::error;
    for (;;) {
        const Result r = decode();
        // End and error pass straight through; only pictures that are too early are dropped. For a
        // start of 1.0 a picture at 0.99995 is still given.
        if (r != Result::frame || time_ >= start_ - kSlack) return r;
    }
}

// Asks for a picture first and reads a packet only when none came out, as one packet may release
// several pictures. Dropping the old frame here is what ends the life of a LumaPlane that points
// into it.
FrameReader::Result FrameReader::decode() {
    av_frame_unref(frame_.get());
    int errors = 0;
    for (;;) {
        const int got = avcodec_receive_frame(codec_.get(), frame_.get());
        if (got == 0) {
            int64_t ts = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? frame_->best_effort_timestamp : frame_->pts;
            if (ts == AV_NOPTS_VALUE) {  // a picture without a time cannot be placed
                av_frame_unref(frame_.get());
                continue;
            }
            time_ = double(ts - first_) * tick_;
            return Result::frame;
        }
        // A read error kept in readError_ surfaces only now, after the pictures decoded before it
        // have been given.
        if (got == AVERROR_EOF || (draining_ && got == AVERROR(EAGAIN))) {
            if (readError_.isEmpty()) return Result::endOfFile;
            error_ = readError_;
            return Result::error;
        }
        // `errors` is local and shared with the packet failures below, so the limit applies to one
        // search for a picture: the 65th failure ends it, and a delivered picture starts the count
        // afresh.
        if (got != AVERROR(EAGAIN) && ++errors > kMaxErrors) {
            error_ = av::errorText(got);
            return Result::error;
        }
        if (draining_) continue;  // the flushed decoder ends in AVERROR_EOF
        const int rc = av_read_frame(format_.get(), packet_.get());
        if (rc < 0) {
            // The end of the file, or packets that stop early (a file cut short, a read error):
            // either way the pictures the decoder holds are still given.
            if (rc != AVERROR_EOF && !(rc == AVERROR(EIO) && avio_feof(format_->pb))) readError_ = av::errorText(rc);
            draining_ = true;
            // A null packet tells the decoder that no more input follows, so it releases the
            // pictures it holds back for reordering.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == stream_ && avcodec_send_packet(codec_.get(), packet_.get()) < 0 && ++errors > kMaxErrors) {
            av_packet_unref(packet_.get());
            error_ = QStringLiteral("the video cannot be decoded");
            return Result::error;
        }
        av_packet_unref(packet_.get());
    }
}

std::optional<LumaPlane> FrameReader::luma() {
    const AVFrame* f = frame_.get();
    if (!f->data[0] || f->width <= 0 || f->height <= 0 || !hasPlainLuma(f->format)) return std::nullopt;
    // Video-range samples are handed out in place, so the stride is the decoder's and may exceed
    // the width. The remapped copy below has no padding, and its stride is the width.
    LumaPlane plane{f->data[0], f->width, f->height, f->linesize[0]};
    if (!isFullRange(f)) return plane;
    const auto& table = videoRange();
    remapped_.resize(size_t(f->width) * size_t(f->height));
    for (int y = 0; y < f->height; ++y) {
        const uint8_t* in = f->data[0] + std::ptrdiff_t(y) * f->linesize[0];
        uint8_t* out = remapped_.data() + size_t(y) * size_t(f->width);
        for (int x = 0; x < f->width; ++x) out[x] = table[in[x]];
    }
    return LumaPlane{remapped_.data(), f->width, f->height, f->width};
}
