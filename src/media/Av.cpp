#include "media/Av.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

QString av::errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

void av::quietLogs() { av_log_set_level(AV_LOG_QUIET); }

av::Format av::openInput(const QString& path, QString* error, const AVIOInterruptCB* interrupt) {
    quietLogs();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        if (error) *error = QStringLiteral("out of memory");
        return nullptr;
    }
    if (interrupt) raw->interrupt_callback = *interrupt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    const QByteArray local = QFile::encodeName(path);
    // avformat_open_input frees the context itself when it fails.
    int rc = avformat_open_input(&raw, local.constData(), mp4, &options);
    av_dict_free(&options);
    if (rc < 0) {
        if (error) *error = errorText(rc);
        return nullptr;
    }
    Format format(raw);
    rc = avformat_find_stream_info(format.get(), nullptr);
    if (rc < 0) {
        if (error) *error = errorText(rc);
        return nullptr;
    }
    return format;
}

int av::videoStream(const AVFormatContext* format) {
    return av_find_best_stream(const_cast<AVFormatContext*>(format), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
}

av::Codec av::openDecoder(const AVStream* stream, int threads, QString* error) {
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        if (error) *error = QStringLiteral("no decoder for the video");
        return nullptr;
    }
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
        if (error) *error = QStringLiteral("could not set up the decoder");
        return nullptr;
    }
    codec->thread_count = threads;
    codec->pkt_timebase = stream->time_base;
    const int rc = avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0) {
        if (error) *error = errorText(rc);
        return nullptr;
    }
    return codec;
}
