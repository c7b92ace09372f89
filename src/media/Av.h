#pragma once
// Owning handles for FFmpeg objects, and the one way camera files are opened.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}
#include <QFile>
#include <QString>
#include <memory>

namespace av {
struct FormatCloser { void operator()(AVFormatContext* c) const { avformat_close_input(&c); } };
struct CodecFreer { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
struct FrameFreer { void operator()(AVFrame* f) const { av_frame_free(&f); } };
struct PacketFreer { void operator()(AVPacket* p) const { av_packet_free(&p); } };
struct SwsFreer { void operator()(SwsContext* s) const { sws_freeContext(s); } };
// An output context together with the file it opened: closes the file, then frees the context.
struct OutputCloser {
    void operator()(AVFormatContext* f) const {
        if (f->pb && !(f->oformat->flags & AVFMT_NOFILE)) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};

using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Sws = std::unique_ptr<SwsContext, SwsFreer>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

inline Frame makeFrame() { return Frame(av_frame_alloc()); }
inline Packet makePacket() { return Packet(av_packet_alloc()); }

// Silences FFmpeg's own logging for the process: damaged clips are expected and reported as
// values. Idempotent.
void quietLogs();

// FFmpeg's message for an error code.
QString errorText(int code);

// Opens a local MP4-family file for demuxing, with the file protocol and the MP4 demuxer only,
// and reads its stream info. Null with `error` (and FFmpeg's `code`) set on failure. `interrupt`,
// when given, is asked between reads whether to give up (the owner is going away).
Format openInput(const QString& path, QString* error = nullptr, int* code = nullptr,
                 const AVIOInterruptCB* interrupt = nullptr);

// The index of the first video stream, or -1.
int videoStream(const AVFormatContext* format);
// `openInput` for reading the first video stream only (`*stream` its index; every other stream
// is discarded so the demuxer skips their packets). Null with `error` set, and "no video track"
// when the file opens but has none.
Format openVideo(const QString& path, int* stream, QString* error = nullptr,
                 const AVIOInterruptCB* interrupt = nullptr);

// A decoder for `stream`, opened with `threads` threads (0: FFmpeg chooses). Null on failure.
Codec openDecoder(const AVStream* stream, int threads, QString* error = nullptr);
}  // namespace av
