/*
 * Times how long plain FFmpeg needs to land on an exact picture. The one-file form opens the file
 * and its decoder first, starts the clock just before the seek, then drains frames and feeds
 * packets until a frame lies past the target. The list form runs that on one thread per file and
 * keeps the slowest time. A negative answer means failure and passes from the one form to the
 * other.
 */
#include "support/SeekFloor.h"

#include "media/Av.h"
#include "platform/HostClock.h"

#include <algorithm>
#include <thread>
#include <vector>

double exactSeekFloor(const QString& file, double seconds) {
    int stream = -1;
    av::Format format = av::openVideo(file, &stream);
    if (!format) return -1;
    const AVStream* video = format->streams[stream];
    av::Codec codec = av::openDecoder(video, 1);
    if (!codec) return -1;
    const int64_t target = int64_t(seconds / av_q2d(video->time_base));
    av::Packet packet = av::makePacket();
    av::Frame frame = av::makeFrame();
    const double start = HostClock::now();
    if (av_seek_frame(format.get(), stream, target, AVSEEK_FLAG_BACKWARD) < 0) return -1;
    for (;;) {
        const int got = avcodec_receive_frame(codec.get(), frame.get());
        if (got == 0) {
            // The picture after the one on screen at the target ends the decode.
            if (frame->best_effort_timestamp > target) return HostClock::now() - start;
            continue;
        }
        if (got != AVERROR(EAGAIN)) return HostClock::now() - start;
        const int read = av_read_frame(format.get(), packet.get());
        if (read < 0) {
            // A null packet starts the decoder's drain: pictures it still holds come out, then the
            // end-of-file code ends the loop, so a target on the last picture gets a time too.
            avcodec_send_packet(codec.get(), nullptr);
            continue;
        }
        if (packet->stream_index == stream) avcodec_send_packet(codec.get(), packet.get());
        av_packet_unref(packet.get());
    }
}

double exactSeekFloor(const QStringList& files, double seconds) {
    std::vector<double> took(size_t(files.size()));
    std::vector<std::thread> decoders;
    for (qsizetype i = 0; i < files.size(); ++i)
        decoders.emplace_back([&, i] { took[size_t(i)] = exactSeekFloor(files[i], seconds); });
    for (std::thread& decoder : decoders) decoder.join();
    // One failed file voids the answer: 0.2, -1 and 0.3 give -1, not 0.3.
    if (took.empty() || *std::min_element(took.begin(), took.end()) < 0) return -1;
    return *std::max_element(took.begin(), took.end());
}
