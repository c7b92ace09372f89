/*
 * Turns a run of pictures into one GIF held in memory, with a single palette for all of them. The
 * first add() calls start() to build the filter graph, encoder and muxer; each add() then feeds a
 * picture to the graph. finish() ends the input, which releases the paletted pictures through
 * encodeReady() and writePackets(), and returns the bytes. Pictures must be added in display
 * order, as their times come from a running count.
 */
#include "media/GifWriter.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

namespace {
// The libavfilter functions take the address of a pointer and clear it; here that is the deleter's
// own parameter.
struct GraphFreer { void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); } };
struct InOutFreer { void operator()(AVFilterInOut* io) const { avfilter_inout_free(&io); } };
// An output context writing into a growing buffer of its own; the buffer goes with it.
struct MemoryOutputCloser {
    // A dynamic buffer has to be closed to get at its bytes and free them, as
    // avformat_free_context() leaves pb alone. finish() sets pb to null after taking the bytes, so
    // this step is then skipped.
    void operator()(AVFormatContext* f) const {
        if (f->pb) {
            uint8_t* bytes = nullptr;
            avio_close_dyn_buf(f->pb, &bytes);
            av_free(bytes);
        }
        avformat_free_context(f);
    }
};
using Graph = std::unique_ptr<AVFilterGraph, GraphFreer>;
using InOut = std::unique_ptr<AVFilterInOut, InOutFreer>;
using MemoryOutput = std::unique_ptr<AVFormatContext, MemoryOutputCloser>;
}  // namespace

// The filter graph from the first picture's shape to paletted pictures, and the encoder and
// muxer those go through.
struct GifWriter::Graph {
    ::Graph graph{avfilter_graph_alloc()};
    AVFilterContext* source = nullptr;  // owned by the graph
    AVFilterContext* sink = nullptr;
    av::Codec codec;
    MemoryOutput output;
    // Owned by the output context, so it is not freed separately.
    AVStream* stream = nullptr;
    av::Packet packet = av::makePacket();
    av::Frame filtered = av::makeFrame();
};

GifWriter::GifWriter(QSize size, int rate) : size_(size), rate_(rate) { av::quietLogs(); }

GifWriter::~GifWriter() = default;

// The result is never empty. Returning the optional type lets callers pass it straight on, where
// an empty one stands for success.
std::optional<ErrorValue> GifWriter::failed(const QString& what, int code) const {
    return ErrorValue{QStringLiteral("media"), code, what + QStringLiteral(": ") + av::errorText(code)};
}

// Everything is built in a local object and moved to graph_ only at the end. A failure on the way
// frees what exists and leaves graph_ null, so a half-built graph is not used.
std::optional<ErrorValue> GifWriter::start(const AVFrame* picture) {
    if (size_.isEmpty() || rate_ <= 0) return failed(QStringLiteral("Unusable GIF size or rate"), AVERROR(EINVAL));
    auto g = std::make_unique<Graph>();
    if (!g->graph) return failed(QStringLiteral("No filter graph"), AVERROR(ENOMEM));

    // One tick is one picture, so add() can number pictures 0, 1, 2. For 640 x 480, format 0 and
    // rate 10 this reads video_size=640x480:pix_fmt=0:time_base=1/10:pixel_aspect=1/1.
    const QByteArray source = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/%4:pixel_aspect=1/1")
                                  .arg(picture->width)
                                  .arg(picture->height)
                                  .arg(picture->format)
                                  .arg(rate_)
                                  .toLatin1();
    int rc = avfilter_graph_create_filter(&g->source, avfilter_get_by_name("buffer"), "in", source.constData(), nullptr,
                                          g->graph.get());
    if (rc < 0) return failed(QStringLiteral("Could not take the pictures"), rc);
    rc = avfilter_graph_create_filter(&g->sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, g->graph.get());
    if (rc < 0) return failed(QStringLiteral("Could not take the pictures"), rc);
    // The sink accepts palette pictures only, matching the pix_fmt the encoder is opened with
    // below.
    const AVPixelFormat paletted[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
    rc = av_opt_set_int_list(g->sink, "pix_fmts", paletted, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    if (rc < 0) return failed(QStringLiteral("Could not take the pictures"), rc);

    // The graph's open ends: its input is fed by the source, its output feeds the sink.
    InOut outputs(avfilter_inout_alloc()), inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) return failed(QStringLiteral("No filter graph"), AVERROR(ENOMEM));
    // The names are seen from outside the chain: the source's output feeds the chain's input,
    // hence "in" on `outputs`. They are allocated with av_strdup() because avfilter_inout_free()
    // frees them.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g->source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g->sink;
    // One copy of each scaled picture goes into the palette statistics and the other waits to be
    // mapped. The palette appears only at the end of input, so the graph holds all scaled pictures
    // until then and memory grows with their number.
    const QByteArray chain = QStringLiteral("scale=%1:%2,split[a][b];[a]palettegen[p];[b][p]paletteuse")
                                 .arg(size_.width())
                                 .arg(size_.height())
                                 .toLatin1();
    // The parser may replace both lists with whatever ends remain open, so ownership is given up
    // before the call and the returned lists are freed after it, whether or not it succeeded.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    rc = avfilter_graph_parse_ptr(g->graph.get(), chain.constData(), &in, &out, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (rc >= 0) rc = avfilter_graph_config(g->graph.get(), nullptr);
    if (rc < 0) return failed(QStringLiteral("Could not make the palette"), rc);

    const AVCodec* gif = avcodec_find_encoder(AV_CODEC_ID_GIF);
    if (!gif) return failed(QStringLiteral("No GIF encoder"), AVERROR_ENCODER_NOT_FOUND);
    g->codec.reset(avcodec_alloc_context3(gif));
    if (!g->codec) return failed(QStringLiteral("No GIF encoder"), AVERROR(ENOMEM));
    g->codec->width = size_.width();
    g->codec->height = size_.height();
    g->codec->pix_fmt = AV_PIX_FMT_PAL8;
    g->codec->time_base = AVRational{1, rate_};
    g->codec->framerate = AVRational{rate_, 1};
    rc = avcodec_open2(g->codec.get(), gif, nullptr);
    if (rc < 0) return failed(QStringLiteral("Could not start the GIF"), rc);

    AVFormatContext* made = nullptr;
    rc = avformat_alloc_output_context2(&made, nullptr, "gif", nullptr);
    // A missing context without an error code would otherwise be reported as success, so it
    // becomes ENOMEM.
    if (rc < 0 || !made) return failed(QStringLiteral("Could not start the GIF"), rc < 0 ? rc : AVERROR(ENOMEM));
    g->output.reset(made);
    rc = avio_open_dyn_buf(&g->output->pb);
    if (rc < 0) return failed(QStringLiteral("Could not start the GIF"), rc);
    g->stream = avformat_new_stream(g->output.get(), nullptr);
    if (!g->stream) return failed(QStringLiteral("Could not start the GIF"), AVERROR(ENOMEM));
    rc = avcodec_parameters_from_context(g->stream->codecpar, g->codec.get());
    if (rc < 0) return failed(QStringLiteral("Could not start the GIF"), rc);
    // Only a proposal: the muxer may choose another time base while writing the header, which is
    // why writePackets() rescales.
    g->stream->time_base = g->codec->time_base;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "loop", "0", 0);  // repeat for ever
    rc = avformat_write_header(g->output.get(), &options);
    // avformat_write_header() leaves the options it did not use in the dictionary, so it is freed
    // on success and failure alike.
    av_dict_free(&options);
    if (rc < 0) return failed(QStringLiteral("Could not start the GIF"), rc);
    graph_ = std::move(g);
    return std::nullopt;
}

// The first picture fixes the graph's input size and pixel format, so later ones should have the
// same.
std::optional<ErrorValue> GifWriter::add(const AVFrame* picture) {
    if (!picture) return failed(QStringLiteral("No picture"), AVERROR(EINVAL));
    if (!graph_)
        if (auto error = start(picture)) return error;
    // The clone shares the pixels but has its own fields, so setting pts leaves the caller's frame
    // unchanged.
    av::Frame frame(av_frame_clone(picture));
    if (!frame) return failed(QStringLiteral("Could not take the picture"), AVERROR(ENOMEM));
    frame->pts = next_++;
    const int rc = av_buffersrc_add_frame(graph_->source, frame.get());
    if (rc < 0) return failed(QStringLiteral("Could not take the picture"), rc);
    return encodeReady();
}

// Encodes every paletted picture the graph has ready (none until the palette is made at the end).
std::optional<ErrorValue> GifWriter::encodeReady() {
    Graph& g = *graph_;
    for (;;) {
        int rc = av_buffersink_get_frame(g.sink, g.filtered.get());
        // EAGAIN means the graph wants more input and EOF that it has given everything; both end
        // the loop normally.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return std::nullopt;
        if (rc < 0) return failed(QStringLiteral("Could not make the palette"), rc);
        // Clears the type carried over from the source video, which an encoder could take as a
        // request for that kind of picture.
        g.filtered->pict_type = AV_PICTURE_TYPE_NONE;
        rc = avcodec_send_frame(g.codec.get(), g.filtered.get());
        // The encoder keeps its own reference. Releasing ours before the error check covers both
        // outcomes and frees the frame for the next round.
        av_frame_unref(g.filtered.get());
        if (rc < 0) return failed(QStringLiteral("Could not encode the GIF"), rc);
        // Emptying the encoder after each picture keeps it ready to accept the next one.
        if (auto error = writePackets()) return error;
    }
}

// Writes every packet the encoder has ready.
std::optional<ErrorValue> GifWriter::writePackets() {
    Graph& g = *graph_;
    for (;;) {
        int rc = avcodec_receive_packet(g.codec.get(), g.packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return std::nullopt;
        if (rc < 0) return failed(QStringLiteral("Could not encode the GIF"), rc);
        g.packet->duration = 1;  // the last picture is shown as long as the others
        // The GIF muxer counts hundredths of a second: at rate 10, picture 3 moves from time 3 to
        // 30 and its duration from 1 to 10. The duration must therefore be set before this call.
        av_packet_rescale_ts(g.packet.get(), g.codec->time_base, g.stream->time_base);
        g.packet->stream_index = g.stream->index;
        // Takes over the packet's data and leaves the packet blank, so no unref is needed before
        // it is used again.
        rc = av_interleaved_write_frame(g.output.get(), g.packet.get());
        if (rc < 0) return failed(QStringLiteral("Could not write the GIF"), rc);
    }
}

// The order is fixed: end the graph's input, encode what it releases, flush the encoder, write the
// trailer, then take the buffer. Moving a step forward would lose pictures or the end of the file.
GifWriter::Written GifWriter::finish() {
    if (!graph_) return {{}, failed(QStringLiteral("No pictures"), AVERROR(EINVAL))};
    Graph& g = *graph_;
    // A null frame marks the end of input; only then does palettegen give its palette and
    // paletteuse start to deliver.
    int rc = av_buffersrc_add_frame(g.source, nullptr);
    if (rc < 0) return {{}, failed(QStringLiteral("Could not make the palette"), rc)};
    if (auto error = encodeReady()) return {{}, error};
    rc = avcodec_send_frame(g.codec.get(), nullptr);
    if (rc < 0) return {{}, failed(QStringLiteral("Could not encode the GIF"), rc)};
    if (auto error = writePackets()) return {{}, error};
    rc = av_write_trailer(g.output.get());
    if (rc < 0) return {{}, failed(QStringLiteral("Could not complete the GIF"), rc)};
    uint8_t* bytes = nullptr;
    // Closing the buffer passes its bytes to us. pb is cleared next because MemoryOutputCloser
    // would otherwise close it again.
    const int length = avio_close_dyn_buf(g.output->pb, &bytes);
    g.output->pb = nullptr;
    // QByteArray copies the bytes, so the libav buffer can be freed right after.
    QByteArray gif(reinterpret_cast<const char*>(bytes), length);
    av_free(bytes);
    // Releases the graph, encoder and muxer; a second finish() then reports that there are no
    // pictures.
    graph_.reset();
    return {gif, std::nullopt};
}
