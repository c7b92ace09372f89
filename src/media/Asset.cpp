/*
 * Measures a video file from what its container states: length, first picture's time, rate, coded
 * size and turn. load() fills the Asset step by step and returns early with the error set once
 * something needed is missing. The whole file is walked only when the stream gives no length.
 */
#include "media/Asset.h"

#include "media/Av.h"

extern "C" {
#include <libavutil/display.h>
}

#include <cmath>

namespace {
MediaTime streamTime(int64_t value, AVRational base) {
    // Time bases of MP4 tracks are 1/timescale; anything else is rescaled to a fine grid.
    if (base.num == 1 && base.den > 0) return MediaTime(value, base.den);
    // With base 1001/30000, value 30 is 1.001 s and becomes 600600.
    return MediaTime(av_rescale_q(value, base, AVRational{1, 600000}), 600000);
}

// The track length from its packets, when the header gives none.
int64_t scanDuration(AVFormatContext* format, int stream, int64_t first) {
    av::Packet packet = av::makePacket();
    int64_t end = first;
    while (av_read_frame(format, packet.get()) >= 0) {
        // Packets come in decoding order, so with reordered pictures the last one read may not end
        // last; hence the maximum.
        if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE)
            end = std::max(end, packet->pts + packet->duration);
        av_packet_unref(packet.get());
    }
    // With no timed packet this is 0, which load() rejects.
    return end - first;
}

int rotationOf(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) return 0;
    const double ccw = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(ccw)) return 0;
    int cw = int(std::lround(-ccw)) % 360;
    if (cw < 0) cw += 360;
    // Rounds to the nearest quarter turn: 88 gives 133 / 90 = 1, so 90; 350 gives 4, so 360,
    // wrapped to 0.
    return (cw + 45) / 90 * 90 % 360;
}
}  // namespace

Asset Asset::load(const QString& path) {
    Asset asset;
    asset.path = path;
    av::Format format = av::openInput(path, &asset.error);
    if (!format) return asset;
    const int index = av::videoStream(format.get());
    if (index < 0) {
        asset.error = QStringLiteral("no video track");
        return asset;
    }
    AVStream* stream = format->streams[index];
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t length = stream->duration > 0 ? stream->duration : scanDuration(format.get(), index, first);
    if (length <= 0) {
        asset.error = QStringLiteral("no pictures in the video track");
        return asset;
    }
    asset.duration = streamTime(length, stream->time_base);
    asset.start = streamTime(first, stream->time_base);
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    // A rate of 0 makes frameDuration() fall back to 1/36 s.
    asset.frameRate = rate.den > 0 ? av_q2d(rate) : 0;
    asset.naturalSize = QSize(stream->codecpar->width, stream->codecpar->height);
    asset.rotation = rotationOf(stream);
    return asset;
}
