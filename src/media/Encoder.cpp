#include "media/Encoder.h"

#include "platform/CheckedFile.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Encoder::Encoder(const Settings& settings) : settings_(settings) {
    av::quietLogs();
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264) {
        error_ = QStringLiteral("no H.264 encoder");
        return;
    }
    const QSize size = settings.size;
    if (size.isEmpty() || size.width() % 2 || size.height() % 2 || settings.rate <= 0) {
        error_ = QStringLiteral("unusable picture size or rate");
        return;
    }
    av::Codec c(avcodec_alloc_context3(x264));
    if (!c) return;
    c->width = size.width();
    c->height = size.height();
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, settings.rate};
    c->framerate = AVRational{settings.rate, 1};
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    c->thread_count = settings.threads;
    // MP4 keeps the parameter sets in its header.
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!settings.preset.isEmpty()) av_opt_set(c->priv_data, "preset", settings.preset.toLatin1().constData(), 0);
    av_opt_set_double(c->priv_data, "crf", settings.crf, 0);
    const int rc = avcodec_open2(c.get(), x264, nullptr);
    if (rc < 0) {
        error_ = av::errorText(rc);
        return;
    }
    codec_ = std::move(c);
}

Encoder::~Encoder() { abandon(); }

std::optional<ErrorValue> Encoder::failed(const QString& what, int code) {
    abandon();
    return ErrorValue{QStringLiteral("media"), code, what + QStringLiteral(": ") + av::errorText(code)};
}

void Encoder::abandon() {
    output_.reset();
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
}

std::optional<ErrorValue> Encoder::open(const QString& path) {
    if (!ok()) return ErrorValue{QStringLiteral("media"), AVERROR(EINVAL), error_};
    path_ = path;
    // The temporary name is taken exclusively, so no other writer shares it.
    for (int attempt = 0; attempt < 16 && temp_.isEmpty(); ++attempt) {
        const QString name = CheckedFile::tempPrefix(path) + QString::number(QRandomGenerator::global()->generate64(), 36);
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            temp_ = name;
        } else if (errno != EEXIST) {
            return failed(QStringLiteral("Could not write the video"), AVERROR(errno));
        }
    }
    if (temp_.isEmpty()) return failed(QStringLiteral("Could not write the video"), AVERROR(EEXIST));

    // Written through the file protocol only, whatever the name holds.
    const QByteArray url = "file:" + QFile::encodeName(temp_);
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, nullptr, "mp4", url.constData());
    if (rc < 0 || !raw) return failed(QStringLiteral("Could not write the video"), rc < 0 ? rc : AVERROR(ENOMEM));
    output_.reset(raw);
    output_->protocol_whitelist = av_strdup("file");
    stream_ = avformat_new_stream(output_.get(), nullptr);
    if (!stream_) return failed(QStringLiteral("Could not write the video"), AVERROR(ENOMEM));
    rc = avcodec_parameters_from_context(stream_->codecpar, codec_.get());
    if (rc < 0) return failed(QStringLiteral("Could not write the video"), rc);
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    rc = avio_open2(&output_->pb, url.constData(), AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) return failed(QStringLiteral("Could not write the video"), rc);
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(output_.get(), &options);
    av_dict_free(&options);
    if (rc < 0) return failed(QStringLiteral("Could not write the video"), rc);
    next_ = 0;
    return std::nullopt;
}

std::optional<ErrorValue> Encoder::write(const AVFrame* picture) {
    if (!output_) return ErrorValue{QStringLiteral("media"), AVERROR(EINVAL), QStringLiteral("the video is not open")};
    av_frame_unref(staged_.get());
    int rc = av_frame_ref(staged_.get(), picture);
    if (rc < 0) return failed(QStringLiteral("Could not encode the video"), rc);
    staged_->pts = next_++;
    staged_->pict_type = AV_PICTURE_TYPE_NONE;
    rc = avcodec_send_frame(codec_.get(), staged_.get());
    av_frame_unref(staged_.get());
    if (rc < 0) return failed(QStringLiteral("Could not encode the video"), rc);
    return drain();
}

std::optional<ErrorValue> Encoder::drain() {
    for (;;) {
        int rc = avcodec_receive_packet(codec_.get(), packet_.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return std::nullopt;
        if (rc < 0) return failed(QStringLiteral("Could not encode the video"), rc);
        av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        rc = av_interleaved_write_frame(output_.get(), packet_.get());
        if (rc < 0) return failed(QStringLiteral("Could not write the video"), rc);
    }
}

std::optional<ErrorValue> Encoder::finish() {
    if (!output_) return ErrorValue{QStringLiteral("media"), AVERROR(EINVAL), QStringLiteral("the video is not open")};
    int rc = avcodec_send_frame(codec_.get(), nullptr);
    if (rc < 0) return failed(QStringLiteral("Could not encode the video"), rc);
    if (auto error = drain()) return error;
    rc = av_write_trailer(output_.get());
    if (rc < 0) return failed(QStringLiteral("Could not write the video"), rc);
    rc = avio_closep(&output_->pb);
    if (rc < 0) return failed(QStringLiteral("Could not write the video"), rc);
    output_.reset();
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0)
        return failed(QStringLiteral("Could not write the video"), AVERROR(errno));
    temp_.clear();
    return std::nullopt;
}
