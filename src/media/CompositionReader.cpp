#include "media/CompositionReader.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<uint64_t> nextFrameId{1};
}

CompositionReader::CompositionReader(const Composition& composition, int threads, std::function<bool()> cancelled,
                                     std::function<bool()> interrupted)
    : composition_(composition), threads_(threads), cancelled_(std::move(cancelled)),
      interrupted_(std::move(interrupted)) {}

bool CompositionReader::start(MediaTime time, MediaTime before, MediaTime after) {
    held_.reset();
    const int count = int(composition_.segments().size());
    int index = composition_.segmentAt(time);
    // At the very end the last picture stays on screen.
    if (index < 0 && count > 0 && !(time < composition_.duration())) index = count - 1;
    if (index < 0) {
        segment_ = count;
        return true;
    }
    return openSegment(index, time, before, after);
}

bool CompositionReader::openSegment(int index, MediaTime time, MediaTime before, MediaTime after) {
    segment_ = index;
    from_ = time.seconds();
    black_ = false;
    pinned_ = !(before > MediaTime::zero()) && !(after > MediaTime::zero());
    produced_ = false;
    held_.reset();
    const auto& segments = composition_.segments();
    if (index >= int(segments.size())) return true;
    const Composition::Segment& s = segments[size_t(index)];
    if (s.isEmpty()) {
        black_ = true;
        return true;
    }
    if (!clip_ || clip_->path() != s.path) {
        clip_ = std::make_unique<ClipDecoder>(s.path, threads_, interrupted_);
        clip_->setCancel(cancelled_);
        clip_->setDecoding(decoding_);
    }
    if (!clip_->ok()) {
        failure_ = s.path + QStringLiteral(": ") + clip_->error();
        clip_.reset();
        black_ = true;
        return true;
    }
    const MediaTime source = s.sourceStart + (time - s.timelineStart);
    endTicks_ = ticks(s.sourceStart + s.duration, AV_ROUND_UP);
    pictureTicks_ = clip_->pictureTicks();
    // A position at the segment's very end shows its last picture, not the file's next one.
    const int64_t at = std::min(ticks(source + cm(pictureStartSlack), AV_ROUND_DOWN), endTicks_ - 1);
    bool placed;
    if (pinned_) {
        placed = clip_->seekExact(at);
    } else {
        // Stay inside this segment's piece of the file.
        const int64_t first = ticks(s.sourceStart, AV_ROUND_UP);
        const int64_t back = std::max<int64_t>(0, std::min(ticks(before, AV_ROUND_DOWN), at - first));
        const int64_t ahead = std::max<int64_t>(0, std::min(ticks(after, AV_ROUND_DOWN), endTicks_ - 1 - at));
        placed = clip_->seekNear(at, back, ahead);
    }
    if (placed) return true;
    if (cancelled_ && cancelled_()) return false;
    failure_ = s.path + QStringLiteral(": ") + clip_->error();
    black_ = true;
    return true;
}

std::optional<CompositionReader::Piece> CompositionReader::next() {
    const auto& segments = composition_.segments();
    while (segment_ < int(segments.size())) {
        if (cancelled_ && cancelled_()) return std::nullopt;  // the caller drops what it reads now
        const Composition::Segment& s = segments[size_t(segment_)];
        const double end = s.timelineEnd().seconds();
        if (black_) {
            Piece piece{nullptr, std::max(from_, s.timelineStart.seconds()), end, true};
            advance();
            return piece;
        }
        av::Frame frame;
        const ClipDecoder::Result r = clip_->read(frame);
        if (r == ClipDecoder::Result::frame && frame->best_effort_timestamp < endTicks_) {
            if (!held_) {
                held_ = std::move(frame);
                continue;
            }
            std::optional<Piece> piece = pieceOfHeld(std::min(timelineSeconds(frame->best_effort_timestamp), end));
            held_ = std::move(frame);
            if (piece) return piece;
            continue;
        }
        if (r == ClipDecoder::Result::error && !(cancelled_ && cancelled_()))
            failure_ = s.path + QStringLiteral(": ") + clip_->error();
        // A file whose pictures all came keeps its last one to the segment's end, even where its
        // container says it lasts longer; one that breaks off early has no footage from there.
        if (r != ClipDecoder::Result::frame && r != ClipDecoder::Result::endOfFile) {
            if (std::optional<Piece> piece = breakOff(end)) return piece;
            if (black_) continue;
        }
        // The segment's piece of the file is over: its last picture stays on screen to the
        // segment's end; black when none decoded.
        std::optional<Piece> piece = pieceOfHeld(end);
        if (!piece && !produced_) piece = Piece{nullptr, std::max(from_, s.timelineStart.seconds()), end, true};
        advance();
        if (piece) return piece;
    }
    return std::nullopt;
}

std::optional<CompositionReader::Piece> CompositionReader::breakOff(double segmentEnd) {
    const double step = double(pictureTicks_) * av_q2d(clip_->timeBase());
    if (!held_) return std::nullopt;
    // Pictures left out after the held one were there: it stands for them.
    const int64_t last = std::max(held_->best_effort_timestamp, clip_->skippedTo().value_or(INT64_MIN));
    const double lastEnd = timelineSeconds(last) + step;
    // A file that ends within a picture of the segment's end simply ended.
    if (!(step > 0) || lastEnd + step >= segmentEnd) return std::nullopt;
    black_ = true;
    if (lastEnd <= from_) {  // it ended before the position read from
        held_.reset();
        return std::nullopt;
    }
    std::optional<Piece> piece = pieceOfHeld(lastEnd);
    from_ = piece->end;
    return piece;
}

std::optional<CompositionReader::Piece> CompositionReader::pieceOfHeld(double end) {
    if (!held_) return std::nullopt;
    const Composition::Segment& s = composition_.segments()[size_t(segment_)];
    double time = std::max(timelineSeconds(held_->best_effort_timestamp), s.timelineStart.seconds());
    // Damaged pictures before the first one decoded leave nothing on screen from `from_`: the
    // first decoded one covers them, so an exact position always has a picture.
    if (pinned_ && !produced_) time = std::min(time, from_);
    produced_ = true;
    auto frame = std::make_shared<VideoFrame>();
    frame->sourceTime = double(held_->best_effort_timestamp) * av_q2d(clip_->timeBase());
    frame->id = nextFrameId++;
    frame->picture = std::move(held_);
    const double step = double(pictureTicks_) * av_q2d(clip_->timeBase());
    end = std::max(end, time);
    return Piece{std::move(frame), time, end, false, step > 0 && end - time > 1.5 * step};
}

void CompositionReader::advance() {
    const int nextIndex = segment_ + 1;
    if (nextIndex < int(composition_.segments().size()))
        openSegment(nextIndex, composition_.segments()[size_t(nextIndex)].timelineStart, MediaTime::zero(),
                    MediaTime::zero());
    else
        segment_ = nextIndex;
}

void CompositionReader::setDecoding(Decoding decoding) {
    decoding_ = decoding;
    if (clip_) clip_->setDecoding(decoding);
}

void CompositionReader::setThreads(int threads) {
    threads_ = threads;
    if (clip_) clip_->setThreads(threads);
}

QString CompositionReader::takeFailure() {
    return std::exchange(failure_, QString());
}

int64_t CompositionReader::ticks(MediaTime t, AVRounding rounding) const {
    const AVRational base = clip_->timeBase();
    // value / timescale seconds in units of base.num / base.den seconds.
    return av_rescale_rnd(t.value(), int64_t(base.den), int64_t(t.timescale()) * base.num, rounding);
}

double CompositionReader::timelineSeconds(int64_t pts) const {
    const Composition::Segment& s = composition_.segments()[size_t(segment_)];
    return s.timelineStart.seconds() + (double(pts) * av_q2d(clip_->timeBase()) - s.sourceStart.seconds());
}
