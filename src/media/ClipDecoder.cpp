/*
 * Feeds packets from the demuxer to the decoder until a picture comes out, and hands out pictures
 * decoded ahead before decoding more. Seeks and decoder changes leave such pictures in `pending_`,
 * so a caller goes through `read()`, while the seek itself uses `decode()`. A new thread count or
 * fuller decoding waits for a key picture or a seek, where no earlier picture is needed. Each seek
 * resets the latest times, from which `endOfFile()` tells a complete file from one that breaks
 * off.
 */
#include "media/ClipDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

ClipDecoder::ClipDecoder(const QString& path, int threads, std::function<bool()> interrupted)
    : path_(path), interrupted_(std::move(interrupted)), threads_(threads), wantedThreads_(threads) {
    const AVIOInterruptCB interrupt{&ClipDecoder::interruptOf, this};
    format_ = av::openVideo(path, &stream_, &error_, interrupted_ ? &interrupt : nullptr);
    if (!format_) return;
    AVStream* stream = format_->streams[stream_];
    codec_ = av::openDecoder(stream, threads, &error_);
    // MP4 carries H.264 as units behind big-endian lengths whose size its avcC record gives.
    const AVCodecParameters* p = stream->codecpar;
    // A leading 1 is the version byte of an avcC record; data with start codes begins with 0. The
    // low two bits of byte 4 hold the size less one: 0xFF gives 3 + 1 = 4 bytes. Otherwise the
    // size stays 0 and no picture counts as disposable.
    if (p->codec_id == AV_CODEC_ID_H264 && p->extradata_size >= 7 && p->extradata[0] == 1)
        nalLengthSize_ = (p->extradata[4] & 3) + 1;
}

int ClipDecoder::interruptOf(void* decoder) {
    const auto* self = static_cast<const ClipDecoder*>(decoder);
    return self->interrupted_() ? 1 : 0;
}

AVRational ClipDecoder::timeBase() const {
    return ok() ? format_->streams[stream_]->time_base : AVRational{1, 1};
}

int64_t ClipDecoder::pictureTicks() const {
    if (!ok()) return 0;
    const AVStream* stream = format_->streams[stream_];
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0) return 0;
    // The inverted rate is one picture's duration: 25 pictures a second in a 1/12800 time base
    // give 12800 / 25 = 512 ticks.
    return av_rescale_q(1, av_inv_q(rate), stream->time_base);
}

ClipDecoder::Result ClipDecoder::read(av::Frame& out) {
    if (!pending_.empty()) {
        out = std::move(pending_.front());
        pending_.pop_front();
        return Result::frame;
    }
    return decode(out);
}

ClipDecoder::Result ClipDecoder::decode(av::Frame& out) {
    if (!ok()) return Result::error;
    if (!out) out = av::makeFrame();
    int errors = 0;
    for (;;) {
        const int got = avcodec_receive_frame(codec_.get(), out.get());
        if (got == 0) {
            if (out->best_effort_timestamp == AV_NOPTS_VALUE) out->best_effort_timestamp = out->pts;
            if (out->best_effort_timestamp != AV_NOPTS_VALUE) {
                latestPicture_ = std::max(latestPicture_, out->best_effort_timestamp);
                return Result::frame;
            }
            av_frame_unref(out.get());  // a picture without a time cannot be placed
            continue;
        }
        if (got == AVERROR_EOF) return endOfFile();
        // EAGAIN only asks for more packets. Other failures share one allowance with rejected
        // packets, counted afresh in each call, so damage is read past until the 65th failure
        // without a picture between.
        if (got != AVERROR(EAGAIN) && ++errors > 64) {
            error_ = av::errorText(got);
            return Result::damaged;
        }
        if (draining_) return endOfFile();
        const int rc = av_read_frame(format_.get(), packet_.get());
        // A read cut off by the end of the file can answer EIO instead of EOF. Treating both as
        // the end lets the decoder give up the pictures it still holds before the result is
        // chosen.
        if (rc == AVERROR_EOF || (rc == AVERROR(EIO) && avio_feof(format_->pb))) {
            draining_ = true;
            // A null packet starts draining: pictures held back for reordering come out, then the
            // decoder answers EOF.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (rc < 0) {
            error_ = av::errorText(rc);
            return Result::error;
        }
        // A skipped picture was read all the same: the end still counts as reached.
        if (packet_->stream_index == stream_) lastDts_ = packet_->dts;
        // This comes before `latestPacket_` is raised: a picture left out on purpose must not look
        // like one that failed to decode when `endOfFile()` compares the times.
        if (packet_->stream_index == stream_ && skips(*packet_)) {
            av_packet_unref(packet_.get());
            continue;
        }
        // A new decoder has no reference pictures, so the change waits for a key packet. It is
        // made before that packet is sent, which makes the packet the new decoder's first.
        if (packet_->stream_index == stream_ && wantedThreads_ != threads_ && (packet_->flags & AV_PKT_FLAG_KEY) &&
            !changeThreads()) {
            av_packet_unref(packet_.get());
            return Result::error;
        }
        if (packet_->stream_index == stream_) {
            if (packet_->pts != AV_NOPTS_VALUE) latestPacket_ = std::max(latestPacket_, packet_->pts);
            // A damaged packet is skipped; the decoder conceals what it can of what follows.
            if (avcodec_send_packet(codec_.get(), packet_.get()) < 0 && ++errors > 64) {
                av_packet_unref(packet_.get());
                error_ = QStringLiteral("the video cannot be decoded");
                return Result::damaged;
            }
        }
        av_packet_unref(packet_.get());
        if (!pending_.empty()) return read(out);  // the old decoder's last pictures come first
    }
}

void ClipDecoder::setDecoding(Decoding decoding) {
    // Leaving out more can begin at once, but pictures already skipped may be needed by later
    // ones, so decoding more waits in `wantedDecoding_` for a key picture or a landed seek.
    wantedDecoding_ = decoding;
    decoding_ = std::max(decoding_, decoding);  // fewer at once
}

void ClipDecoder::landed() {
    positioning_ = false;
    decoding_ = wantedDecoding_;
}

bool ClipDecoder::skips(const AVPacket& packet) {
    const bool key = packet.flags & AV_PKT_FLAG_KEY;
    const bool disposable = !key && isDisposable(packet);
    // Counted before the seek check, so `disposableShare()` also covers packets read while
    // positioning.
    ++pictures_;
    if (disposable) ++disposable_;
    if (positioning_) return false;
    if (key) decoding_ = wantedDecoding_;  // a key picture needs nothing before it
    const bool skip = decoding_ == Decoding::keys ? !key : decoding_ == Decoding::references && disposable;
    const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (skip && time != AV_NOPTS_VALUE) skippedTo_ = std::max(skippedTo_.value_or(time), time);
    return skip;
}

// Walks the length-prefixed units to the first slice. With 4-byte lengths, a 6-byte unit at 0 puts
// the next one at 10. A length of zero or past the packet's end answers false, so a malformed
// packet is decoded, not skipped.
bool ClipDecoder::isDisposable(const AVPacket& packet) const {
    const int n = nalLengthSize_;
    if (n == 0) return false;
    for (int at = 0; at + n < packet.size;) {
        uint32_t length = 0;
        for (int i = 0; i < n; ++i) length = (length << 8) | packet.data[at + i];
        if (length == 0 || length > uint32_t(packet.size - at - n)) return false;
        const uint8_t header = packet.data[at + n];
        const int type = header & 0x1f;
        // Header 0x01 is a type 1 slice with no reference bits, so it is disposable; 0x41 has one
        // set and is kept, as is type 5, a key picture.
        if (type == 1 || type == 5) return type == 1 && (header & 0x60) == 0;  // the first slice decides
        at += n + int(length);
    }
    return false;
}

// FFmpeg fixes the thread count when a decoder is opened, so the old one is drained and replaced.
// Its pictures precede the key packet about to be sent and must raise `latestPicture_` here, since
// `decode()` never sees them.
bool ClipDecoder::changeThreads() {
    avcodec_send_packet(codec_.get(), nullptr);
    for (;;) {
        av::Frame frame = av::makeFrame();
        if (avcodec_receive_frame(codec_.get(), frame.get()) != 0) break;
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE) frame->best_effort_timestamp = frame->pts;
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE) continue;
        latestPicture_ = std::max(latestPicture_, frame->best_effort_timestamp);
        pending_.push_back(std::move(frame));
    }
    codec_ = av::openDecoder(format_->streams[stream_], wantedThreads_, &error_);
    threads_ = wantedThreads_;
    return ok();
}

ClipDecoder::Result ClipDecoder::endOfFile() const {
    AVStream* stream = format_->streams[stream_];
    const int count = avformat_index_get_entries_count(stream);
    // If the index ends at 51200 and the last packet read was at 30720, the file was cut short.
    // Without an index only the second test counts: whether the latest packet sent also came out
    // as a picture.
    const bool allRead = count == 0 || lastDts_ >= avformat_index_get_entry(stream, count - 1)->timestamp;
    return allRead && latestPicture_ >= latestPacket_ ? Result::endOfFile : Result::endedEarly;
}

// Needs an open decoder; both seeks check `ok()` first. The decoder is replaced or flushed even
// when the demuxer's seek fails, because old references must not reach new packets and a drained
// decoder takes none until flushed.
bool ClipDecoder::seekTo(int64_t ticks) {
    pending_.clear();
    draining_ = false;
    positioning_ = true;  // every picture up to the one it lands on
    skippedTo_.reset();
    lastDts_ = latestPacket_ = latestPicture_ = INT64_MIN;
    const int rc = av_seek_frame(format_.get(), stream_, ticks, AVSEEK_FLAG_BACKWARD);
    if (wantedThreads_ != threads_) {
        codec_ = av::openDecoder(format_->streams[stream_], wantedThreads_, &error_);
        threads_ = wantedThreads_;
        if (!ok()) return false;
    } else {
        avcodec_flush_buffers(codec_.get());
    }
    if (rc < 0) {
        error_ = av::errorText(rc);
        return false;
    }
    return true;
}

bool ClipDecoder::seekExact(int64_t ticks) {
    if (!ok()) return false;
    const AVStream* stream = format_->streams[stream_];
    const int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // The demuxer seeks by decode time; with reordered pictures the key frame it finds may be
    // shown after `ticks`, so step back to the key frame before it until one is not.
    int64_t at = ticks;
    constexpr int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (!seekTo(at)) return false;
        av::Frame shown, next;
        // `shown` trails `next` by one picture. For 1100 with pictures at 512, 1024 and 1536, it
        // stops with 1024 in `shown` and 1536 in `next`. Reaching the end of the file also stops
        // it, leaving the last picture in `shown`.
        for (;;) {
            if (cancelled_ && cancelled_()) return false;
            const Result r = decode(next);
            if (r != Result::frame) break;
            if (next->best_effort_timestamp > ticks) break;
            shown = std::move(next);
        }
        const bool tooLate = !shown && next && next->buf[0] && next->best_effort_timestamp > ticks;
        if (tooLate && at > first && attempt + 1 < attempts) {
            at = std::min(at, next->best_effort_timestamp) - 1;
            continue;
        }
        // Hand out the picture on screen at `ticks`, then the one after it.
        if (shown) pending_.push_back(std::move(shown));
        // `decode()` allocates the frame even when no picture comes, so only a filled buffer shows
        // that there is one.
        if (next && next->buf[0]) pending_.push_back(std::move(next));
        landed();
        return true;
    }
    return true;  // not reached: the last attempt hands out what it found
}

bool ClipDecoder::seekNear(int64_t ticks, int64_t before, int64_t after) {
    if (!ok()) return false;
    AVStream* stream = format_->streams[stream_];
    const int count = avformat_index_get_entries_count(stream);
    if (count == 0) return seekExact(ticks);
    // The index holds decode times, seeks take presentation times. With reordered pictures a key
    // picture is shown a fixed delay after it is decoded: the first picture's, as the edit list
    // sets it (x264 with B-frames: two pictures).
    const int64_t firstShown = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // With the first entry at -1024 and the first picture shown at 0, the delay is 1024, so a key
    // entry at 11776 is shown at 12800.
    const int64_t delay = std::max<int64_t>(0, firstShown - avformat_index_get_entry(stream, 0)->timestamp);
    std::optional<int64_t> best;
    for (int i = 0; i < count; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(stream, i);
        if (!(e->flags & AVINDEX_KEYFRAME)) continue;
        const int64_t shown = e->timestamp + delay;
        if (shown < ticks - before || shown > ticks + after) continue;
        // On a tie the earlier entry stays: for 5000, keys shown at 4000 and 6000 give 4000.
        if (!best || std::llabs(shown - ticks) < std::llabs(*best - ticks)) best = shown;
    }
    if (!best) return seekExact(ticks);
    if (!seekTo(*best)) return false;
    // Nothing is decoded here: the landing is a key picture, so the wanted decoding can apply at
    // once.
    landed();
    return true;
}
