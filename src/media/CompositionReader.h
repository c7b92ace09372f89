#pragma once
#include "media/ClipDecoder.h"
#include "media/Composition.h"
#include "media/VideoFrame.h"

#include <functional>
#include <memory>
#include <optional>

// Reads one composition's pictures in timeline order from a position: decoded pictures with the
// stretch of timeline each covers, and black for empty stretches. Owned and used by one thread.
class CompositionReader {
public:
    // What is on screen over [time, end) on the timeline; a null frame is black.
    struct Piece {
        std::shared_ptr<const VideoFrame> frame;
        double time = 0;
        double end = 0;
        // No footage here: an empty stretch, or a file that cannot be read or decoded from here.
        bool missing = false;
        // The picture stands for more than its own moment: pictures after it were skipped (or
        // are missing from the file), so it is not the one on screen at every time it covers.
        bool coarse = false;
    };

    // `threads` per decoder; `cancelled` is checked between pictures while a seek decodes;
    // `interrupted`, between the files' reads (the owner is going away).
    CompositionReader(const Composition& composition, int threads, std::function<bool()> cancelled,
                      std::function<bool()> interrupted = {});

    // Positions at `time`: exactly on the picture on screen then when both tolerances are zero,
    // else possibly on a key frame within them. False when cancelled.
    bool start(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter);
    // The next piece; none at the end of the composition.
    std::optional<Piece> next();
    // Decoders use `threads` from now on, the open one from its next key picture.
    void setThreads(int threads);
    int threads() const { return threads_; }
    // Decoders decode `decoding`'s pictures while reading on (not while positioning).
    void setDecoding(Decoding decoding);
    // The share of the open file's pictures read so far that no other picture refers to.
    double disposableShare() const { return clip_ ? clip_->disposableShare() : 0; }
    // Why a file could not be read since the last call (empty when none: damaged pictures are
    // not a failure); its stretch is black.
    QString takeFailure();

private:
    bool openSegment(int index, MediaTime time, MediaTime before, MediaTime after);
    void advance();
    int64_t ticks(MediaTime sourceTime, AVRounding rounding) const;
    double timelineSeconds(int64_t pts) const;
    std::optional<Piece> pieceOfHeld(double end);
    // The file gave out before the segment's end: the last picture keeps its own length, and
    // the rest of the segment is black and missing. Returns the held picture's piece, if any.
    std::optional<Piece> breakOff(double segmentEnd);

    const Composition& composition_;
    int threads_;
    Decoding decoding_ = Decoding::every;
    std::function<bool()> cancelled_;
    std::function<bool()> interrupted_;
    std::unique_ptr<ClipDecoder> clip_;  // on the current segment's file
    int segment_ = 0;                    // segments().size() at the end
    bool black_ = false;                 // the current segment shows black
    double from_ = 0;                    // where the current segment is read from, timeline seconds
    bool pinned_ = false;                // positioned exactly: its first piece starts at from_
    bool produced_ = false;              // a picture of the current segment was handed out
    int64_t endTicks_ = 0;               // the current segment's end in the file's ticks
    int64_t pictureTicks_ = 0;           // one picture's length in the current file
    av::Frame held_;                     // decoded, waiting for the next picture to know its end
    QString failure_;
};
