#pragma once
#include "media/Decoding.h"
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in
#include "media/MediaTime.h"
#include "media/VideoFrame.h"
#endif

#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the playback engine and the views need of one camera's player. `Player` is the real one;
// tests substitute players whose clock they push. All calls are made on the main thread, and
// completions are delivered on the main queue, each exactly once, unless the player is destroyed
// first (then they are dropped). Rates are 0 (paused) or positive.
class AbstractPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { unknown, readyToPlay, failed };
    // Paused; asked to play but without the picture that is due (a start still ahead, a seek
    // still landing, the decoder behind); playing.
    enum class TimeControl { paused, waiting, playing };
    // `finished` is false when a newer seek or reposition interrupted the request.
    using Completion = std::function<void(bool finished)>;

    using QObject::QObject;

    virtual Status status() const = 0;
    // The status of what is played; failed for good once a file cannot be read.
    virtual Status itemStatus() const = 0;
    // Why the item failed; empty when it has no description.
    virtual QString itemError() const = 0;

    virtual void pause() = 0;
    // Moves the playhead to `time`; it may land anywhere within the tolerances (zero: the
    // picture on screen at `time`). The completion comes once that picture is presented.
    virtual void seek(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter,
                      Completion completion) = 0;
    // Fills the player's buffers so that playing at `rate` can begin at once. Call while paused.
    virtual void preroll(float rate, Completion completion) = 0;
    // Plays at `rate` once the host clock reaches `hostTime` (nanoseconds), from `time`
    // when given, else from the current position.
    virtual void setRate(float rate, std::optional<MediaTime> time, MediaTime hostTime) = 0;
    // Changes the rate now, keeping the position.
    virtual void setRate(float rate) = 0;
    virtual float rate() const = 0;
    virtual TimeControl timeControlStatus() const {
        return rate() > 0 ? TimeControl::playing : TimeControl::paused;
    }
    // The playhead as the picture on screen shows it: a player whose pictures fall behind
    // reports the time of the picture it shows.
    virtual MediaTime currentTime() const = 0;

    // Which pictures the decoder decodes while playing; every one until told otherwise.
    virtual void setDecoding(Decoding decoding) { (void)decoding; }
    // The fewest pictures to skip to keep up with `rate`, by the speed the decoder measured.
    virtual Decoding decodingFor(float rate) const {
        (void)rate;
        return Decoding::every;
    }
    // The processor cores (one thread's worth each) its decoder would take at `rate` decoding
    // `decoding`, by the speed it measured; 0 until measured, and for key pictures only.
    virtual double decodeCores(float rate, Decoding decoding) const {
        (void)rate;
        (void)decoding;
        return 0;
    }
    // What it decodes now, or fewer pictures when that falls behind the rate it plays at.
    virtual Decoding decodingToKeepUp() const { return Decoding::every; }

    // The picture on screen; null shows black (empty stretch, nothing decoded yet, failure).
    virtual std::shared_ptr<const VideoFrame> currentFrame() const = 0;
    // The picture shown next while playing key pictures only, where each decoded one is shown and
    // stays long enough for it to be made ready before it is due; null otherwise.
    virtual std::shared_ptr<const VideoFrame> frameAhead() const { return nullptr; }
    // What is on screen is a stretch without footage: no file there, or one that cannot be read
    // or decoded from that point. False while nothing has been shown.
    virtual bool footageMissing() const { return false; }
    // The upright size of the picture on screen (clips of one camera may differ); before the
    // first picture, that of the first clip; empty when unknown.
    virtual QSize presentationSize() const = 0;
    // Clockwise degrees the coded pictures are turned by to show them upright.
    virtual int rotation() const = 0;

Q_SIGNALS:
    // Emitted from any thread when the picture on screen changed; connect queued.
    void frameChanged();
};
