/*
 * Turns a run of pictures into an H.264 MP4. The constructor opens the codec once, open() creates
 * the temporary file and its muxer, write() sends one picture and passes on the packets ready so
 * far, and finish() flushes the codec, completes the file and then names it. Calls must come in
 * that order: write() and finish() refuse while output_ is null. Failures after that check go
 * through failed(), which drops the unfinished file.
 */
#include "media/Encoder.h"

#include "platform/WriteFolder.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cerrno>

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
    // One tick is one picture, so a plain counter serves as the timestamp: at rate 36, picture 72
    // has pts 72 and is shown at 2 s.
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
    // Set only once the codec has opened, since ok() takes a non-null codec_ as ready.
    codec_ = std::move(c);
}

Encoder::~Encoder() { abandon(); }

std::optional<ErrorValue> Encoder::failed(const QString& what, int code) {
    abandon();
    return ErrorValue{QStringLiteral("media"), code, what + QStringLiteral(": ") + av::errorText(code)};
}

void Encoder::abandon() {
    // The muxer goes before the file it writes into.
    output_.reset();
    file_.reset();
}

std::optional<ErrorValue> Encoder::open(std::shared_ptr<const WriteFolder> folder, const QString& stem) {
    if (!ok()) return ErrorValue{QStringLiteral("media"), AVERROR(EINVAL), error_};
    abandon();
    folder_ = std::move(folder);
    stem_ = stem;
    path_.clear();
    file_ = folder_->createFile(stem + QStringLiteral(".mp4"));
    // errno is read into the argument before failed() runs abandon(), whose cleanup could change
    // it.
    if (!file_) return failed(QStringLiteral("Could not write the video"), AVERROR(errno));

    // Written through the file protocol only, to the temporary file itself: its name under
    // /proc/self/fd never leads through the folder's path again.
    const QByteArray url = "file:" + file_->openName();
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, nullptr, "mp4", url.constData());
    if (rc < 0 || !raw) return failed(QStringLiteral("Could not write the video"), rc < 0 ? rc : AVERROR(ENOMEM));
    output_.reset(raw);
    // The context frees this string itself, hence the av_strdup copy. It matters again in
    // av_write_trailer(): faststart reopens the output for reading to move the media data behind
    // the moov box, so file_ has to stay open until then.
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
    // The new reference shares the pixels but has its own fields, so the time and type are set
    // without touching the caller's const picture.
    int rc = av_frame_ref(staged_.get(), picture);
    if (rc < 0) return failed(QStringLiteral("Could not encode the video"), rc);
    staged_->pts = next_++;
    // A type left over from the source's decoder would be taken as a request for that kind of
    // picture.
    staged_->pict_type = AV_PICTURE_TYPE_NONE;
    rc = avcodec_send_frame(codec_.get(), staged_.get());
    av_frame_unref(staged_.get());
    if (rc < 0) return failed(QStringLiteral("Could not encode the video"), rc);
    return drain();
}

std::optional<ErrorValue> Encoder::drain() {
    for (;;) {
        int rc = avcodec_receive_packet(codec_.get(), packet_.get());
        // Both are normal ends: EAGAIN means the codec wants more pictures first, as x264 may hold
        // some back to look ahead, and EOF that the flush is complete.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return std::nullopt;
        if (rc < 0) return failed(QStringLiteral("Could not encode the video"), rc);
        // avformat_write_header() may replace the stream's time base. Were it 1/18432 at rate 36,
        // one codec tick would be 512 stream ticks and pts 3 would become 1536.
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
    // Closed explicitly so that an error in writing the last buffered bytes is still reported
    // before the file gets its name.
    rc = avio_closep(&output_->pb);
    if (rc < 0) return failed(QStringLiteral("Could not write the video"), rc);
    output_.reset();
    const std::optional<QString> name = file_->placeFree(stem_, QStringLiteral(".mp4"));
    if (!name) return failed(QStringLiteral("Could not write the video"), AVERROR(errno));
    file_.reset();
    path_ = folder_->currentPath() + u'/' + *name;
    return std::nullopt;
}
