#include "media/SegmentReader.h"

namespace {
// A picture of the car's footage lasts 1/36 s; the first one decoded must be on screen within a
// few of them of the piece's start, or the start counts as undecodable.
const MediaTime kStartTolerance(1, 10);

Picture share(av::Frame frame) {
    return Picture(frame.release(), [](const AVFrame* f) {
        AVFrame* owned = const_cast<AVFrame*>(f);
        av_frame_free(&owned);
    });
}
}  // namespace

ErrorValue SegmentReader::decodeFailed() { return {QStringLiteral("media"), kDecodeFailed, QStringLiteral("decode failed")}; }

SegmentReader::SegmentReader(const QString& path, MediaTime start, int threads)
    : decoder_(path, threads), start_(start) {}

int64_t SegmentReader::ticks(MediaTime t) const {
    const AVRational base = decoder_.timeBase();
    return av_rescale_rnd(t.value(), int64_t(base.den), int64_t(t.timescale()) * base.num, AV_ROUND_DOWN);
}

bool SegmentReader::begin() {
    begun_ = true;
    av::Frame first;
    if (!decoder_.ok() || !decoder_.seekExact(ticks(start_)) || decoder_.read(first) != ClipDecoder::Result::frame ||
        first->best_effort_timestamp > ticks(start_ + kStartTolerance)) {
        error_ = decodeFailed();
        return false;
    }
    shown_ = share(std::move(first));
    readAhead();
    return true;
}

void SegmentReader::readAhead() {
    next_.reset();
    if (ended_) return;
    // A break in the file ends the piece's pictures; the last one stays on screen.
    if (decoder_.read(next_) != ClipDecoder::Result::frame) {
        next_.reset();
        ended_ = true;
    }
}

SegmentSource::Result SegmentReader::at(MediaTime sourceTime) {
    if (!begun_ && !begin()) return {nullptr, error_};
    if (error_) return {nullptr, error_};
    const int64_t target = ticks(sourceTime);
    while (next_ && next_->best_effort_timestamp <= target) {
        shown_ = share(std::move(next_));
        readAhead();
    }
    return {shown_, std::nullopt};
}
