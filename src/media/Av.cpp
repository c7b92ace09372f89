#include "media/Av.h"

#include "media/Mp4Guard.h"
#include "platform/LongPath.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const QString pictureTooLarge = QStringLiteral("not a camera file: its pictures are larger than any camera records");

// The file open as a regular one whose tables FFmpeg can read without running out of memory;
// -1 with `error` set otherwise, and `code` set to FFmpeg's form of the system's error when the
// file could not be opened at all. Opened without blocking: a FIFO would hold FFmpeg's own open,
// a device never end.
int openFitting(const QByteArray& path, QString* error, int* code) {
    const int fd = LongPath::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    QString refusal;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        refusal = QString::fromLocal8Bit(std::strerror(errno));
        if (code) *code = AVERROR(errno);
    } else if (!S_ISREG(st.st_mode)) refusal = QStringLiteral("not a regular file");
    else refusal = Mp4Guard::check(fd, st.st_size);
    if (refusal.isEmpty()) return fd;
    if (fd >= 0) ::close(fd);
    if (error) *error = refusal;
    return -1;
}

bool picturesFit(const AVFormatContext* format) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* codec = format->streams[i]->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && !Mp4Guard::pictureFits(codec->width, codec->height)) return false;
    }
    return true;
}

// FFmpeg's option text of the largest picture a decoder accepts.
QByteArray maxPixelsOption() { return QByteArray::number(qint64(Mp4Guard::maxPixels)); }
}  // namespace

QString av::errorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

void av::quietLogs() { av_log_set_level(AV_LOG_QUIET); }

av::Format av::openInput(const QString& path, QString* error, int* code, const AVIOInterruptCB* interrupt) {
    quietLogs();
    const QByteArray local = QFile::encodeName(path);
    const int checked = openFitting(local, error, code);
    if (checked < 0) return nullptr;
    // FFmpeg opens the file by name; past the path limit, by the name of the handle checked.
    const QByteArray url = local.size() >= PATH_MAX ? LongPath::nameOf(checked) : local;
    const auto closeChecked = qScopeGuard([checked] { ::close(checked); });
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        if (error) *error = QStringLiteral("out of memory");
        if (code) *code = AVERROR(ENOMEM);
        return nullptr;
    }
    if (interrupt) raw->interrupt_callback = *interrupt;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    // avformat_open_input frees the context itself when it fails.
    int rc = avformat_open_input(&raw, url.constData(), mp4, &options);
    av_dict_free(&options);
    const auto failed = [&](int why) {
        if (error) *error = errorText(why);
        if (code) *code = why;
        return nullptr;
    };
    if (rc < 0) return failed(rc);
    Format format(raw);
    // The sizes the header states are known before any picture is decoded; the decoders that
    // read the stream info refuse a larger picture the header understated.
    const auto tooLarge = [&] {
        if (error) *error = pictureTooLarge;
        return nullptr;
    };
    if (!picturesFit(format.get())) return tooLarge();
    std::vector<AVDictionary*> decoderOptions(format->nb_streams, nullptr);
    for (AVDictionary*& d : decoderOptions) av_dict_set(&d, "max_pixels", maxPixelsOption().constData(), 0);
    rc = avformat_find_stream_info(format.get(), decoderOptions.data());
    for (AVDictionary*& d : decoderOptions) av_dict_free(&d);
    if (rc < 0) return failed(rc);
    if (!picturesFit(format.get())) return tooLarge();
    return format;
}

int av::videoStream(const AVFormatContext* format) {
    return av_find_best_stream(const_cast<AVFormatContext*>(format), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
}

av::Format av::openVideo(const QString& path, int* stream, QString* error, const AVIOInterruptCB* interrupt) {
    Format format = openInput(path, error, nullptr, interrupt);
    if (!format) return nullptr;
    const int video = videoStream(format.get());
    if (video < 0) {
        if (error) *error = QStringLiteral("no video track");
        return nullptr;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != video) format->streams[i]->discard = AVDISCARD_ALL;
    *stream = video;
    return format;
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
    codec->max_pixels = Mp4Guard::maxPixels;  // a picture the file's header understated is refused too
    codec->pkt_timebase = stream->time_base;
    const int rc = avcodec_open2(codec.get(), decoder, nullptr);
    if (rc < 0) {
        if (error) *error = errorText(rc);
        return nullptr;
    }
    return codec;
}
