#pragma once
#include "media/Av.h"
#include "media/Decoding.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

// Decodes the video of one camera file in presentation order. Owned and used by one thread.
// Times are in the stream's own ticks (`timeBase()`).
class ClipDecoder {
public:
    // endOfFile: every picture of the file has been given; endedEarly: the pictures stop before
    // the file's last one (the file ends before the pictures its index lists, as a copy cut short
    // does, or its last ones cannot be decoded); error: the file could not be read (gone, an I/O
    // failure); damaged: what follows cannot be decoded. Each ends what this decoder gives.
    enum class Result { frame, endOfFile, endedEarly, damaged, error };

    // Opens `path` with `threads` decoder threads; check `ok()` and `error()`. `interrupted` is
    // asked between the file's reads whether to give them up (its owner is going away).
    ClipDecoder(const QString& path, int threads, std::function<bool()> interrupted = {});
    ClipDecoder(const ClipDecoder&) = delete;  // FFmpeg holds its address for the interrupt
    ClipDecoder& operator=(const ClipDecoder&) = delete;
    bool ok() const { return codec_ != nullptr; }
    QString error() const { return error_; }
    const QString& path() const { return path_; }
    AVRational timeBase() const;
    // One picture's length in ticks from the nominal frame rate; 0 when unknown.
    int64_t pictureTicks() const;

    // Checked between pictures while a seek decodes up to its target; a seek that finds it
    // true gives up and answers false.
    void setCancel(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }

    // Positions the decoder so that the next `read()` gives the picture on screen at `ticks`
    // (the last one starting at or before it; the first picture when `ticks` precedes it).
    bool seekExact(int64_t ticks);
    // Positions on the key frame nearest to `ticks` within [`ticks` - before, `ticks` + after];
    // falls back to `seekExact` when there is none. The next `read()` gives the landed picture.
    bool seekNear(int64_t ticks, int64_t before, int64_t after);

    // The next picture into `out`, its time in `out->best_effort_timestamp`.
    Result read(av::Frame& out);

    // Decodes with `threads` threads from the next key picture on (or the next seek).
    void setThreads(int threads) { wantedThreads_ = threads; }
    int threads() const { return threads_; }

    // Skips the pictures `decoding` leaves out from now on; decodes more again from the next key
    // picture (what is skipped before it is missing from what follows). Seeks decode every
    // picture up to the one they land on.
    void setDecoding(Decoding decoding);
    // The latest time of a picture left out since the last seek (the file goes on at least that
    // far); none when nothing was left out.
    std::optional<int64_t> skippedTo() const { return skippedTo_; }
    // The share of the pictures read so far that no other picture refers to.
    double disposableShare() const { return pictures_ ? double(disposable_) / double(pictures_) : 0; }

private:
    Result decode(av::Frame& out);
    bool seekTo(int64_t ticks);
    // Before `key` is decoded: the old decoder's last pictures into `pending_`, and a decoder
    // with the wanted thread count in its place. False when none could be opened.
    bool changeThreads();

    // The packet is a picture no other refers to (H.264 with a nal_ref_idc of 0).
    bool isDisposable(const AVPacket& packet) const;
    // Counts the packet of the video; true when the decoding in effect leaves it out.
    bool skips(const AVPacket& packet);
    // A seek is positioned: the pictures it decoded are handed out, what follows is decoded as wanted.
    void landed();

    static int interruptOf(void* decoder);

    QString path_;
    QString error_;
    std::function<bool()> cancelled_;
    std::function<bool()> interrupted_;
    av::Format format_;
    av::Codec codec_;
    av::Packet packet_ = av::makePacket();
    int stream_ = -1;
    // The end of the file once the decoder is drained: whether its last picture came.
    Result endOfFile() const;

    bool draining_ = false;   // end of file reached, the decoder is being flushed
    // Since the last seek: the decode time of the last packet of the video read, and the latest
    // presentation times among the packets read and the pictures decoded.
    int64_t lastDts_ = INT64_MIN;
    int64_t latestPacket_ = INT64_MIN;
    int64_t latestPicture_ = INT64_MIN;
    int threads_ = 1;
    int wantedThreads_ = 1;
    Decoding decoding_ = Decoding::every;        // in effect
    Decoding wantedDecoding_ = Decoding::every;
    bool positioning_ = false;                   // a seek decodes every picture up to its own
    int nalLengthSize_ = 0;                      // of the H.264 units in its packets; 0: not H.264 in MP4
    int64_t pictures_ = 0;
    int64_t disposable_ = 0;
    std::optional<int64_t> skippedTo_;
    std::deque<av::Frame> pending_;  // pictures decoded ahead (seeking, changing decoders), handed out first
};
