#pragma once
#include "media/AbstractPlayer.h"
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 library headers these pull in
#include "media/Composition.h"
#include "media/CompositionReader.h"
#include "media/DecodeMeter.h"
#endif

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One camera's player over its composition. A decode thread keeps a few pictures ahead of the
// playhead in a small queue; a presenter thread shows each picture when the player's clock (the
// host clock, scaled by the rate from an anchor) reaches it, and drops pictures whose successor is
// already due. The reported time follows the picture shown. Pauses at the end. An exact seek to a
// picture already decoded shows it without decoding again.
class Player final : public AbstractPlayer {
    Q_OBJECT
public:
    // Presentation counts while playing (paused seeks are not counted).
    struct Stats {
        int64_t presented = 0;
        int64_t late = 0;     // shown more than half a picture after it was due
        int64_t dropped = 0;  // never shown, its successor was already due (also when decoded late)
    };
    // The decoder refills the queue in bursts, from `lowWater` pictures up to `queueCapacity`:
    // a few pictures decoded back to back cost less than the same pictures one wake-up each.
    // Paused, it decodes `pausedAhead` past the picture shown: enough to step on; a start fills
    // the rest during its lead, and the other cameras' seeks get the cores meanwhile.
    static constexpr size_t queueCapacity = 8;
    static constexpr size_t lowWater = 3;
    static constexpr size_t pausedAhead = 1;
    // The share of a skipping picture's time on screen a refill waits after it is shown.
    static constexpr double refillHold = 0.25;
    // Threads a decoder may get when one cannot keep up (the newer car's big front above 1x).
    static constexpr int maxDecoderThreads = 4;
    // Pixels above which a decoder starts with two threads.
    static constexpr int bigPicture = 3000000;

    // Starts loading at time 0 at once; the item is ready when the first picture is shown.
    explicit Player(Composition composition, QObject* parent = nullptr);
    // Stops and joins both threads; pending completions are dropped.
    ~Player() override;

    Status status() const override { return Status::readyToPlay; }
    Status itemStatus() const override { return state_->itemStatus(); }
    QString itemError() const override { return state_->itemError(); }
    void pause() override { setRate(0); }
    void seek(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter, Completion completion) override {
        state_->seek(time, toleranceBefore, toleranceAfter, std::move(completion));
    }
    void preroll(float rate, Completion completion) override { state_->preroll(rate, std::move(completion)); }
    void setRate(float rate, std::optional<MediaTime> time, MediaTime hostTime) override {
        state_->setRate(rate, time, hostTime);
    }
    void setRate(float rate) override { state_->setRate(rate); }
    float rate() const override { return state_->rate(); }
    TimeControl timeControlStatus() const override { return state_->timeControlStatus(); }
    MediaTime currentTime() const override { return state_->currentTime(); }
    void setDecoding(Decoding decoding) override { state_->setDecoding(decoding); }
    Decoding decodingFor(float rate) const override { return state_->decodingFor(rate); }
    double decodeCores(float rate, Decoding decoding) const override { return state_->decodeCores(rate, decoding); }
    Decoding decodingToKeepUp() const override { return state_->decodingToKeepUp(); }
    std::shared_ptr<const VideoFrame> currentFrame() const override { return state_->currentFrame(); }
    std::shared_ptr<const VideoFrame> frameAhead() const override { return state_->frameAhead(); }
    bool footageMissing() const override { return state_->footageMissing(); }
    QSize presentationSize() const override { return state_->presentationSize(); }
    int rotation() const override { return state_->composition_.rotation(); }

    const Composition& composition() const { return state_->composition_; }
    Stats stats() const { return state_->stats(); }

private:
    // Everything the two threads share, held by the player and by its decoder: a decoder stuck
    // in a read of a dying drive is left to finish on its own, keeping this alive.
    struct State {
        struct Entry : CompositionReader::Piece {
            uint64_t serial = 0;  // of the request it was decoded for
        };
        struct Request {
            uint64_t serial = 0;
            MediaTime time;
            MediaTime before;
            MediaTime after;
        };

        explicit State(Composition composition);
        Status itemStatus() const;
        QString itemError() const;
        void seek(MediaTime time, MediaTime before, MediaTime after, Completion completion);
        void preroll(float rate, Completion completion);
        void setRate(float rate, std::optional<MediaTime> time, MediaTime hostTime);
        void setRate(float rate);
        float rate() const;
        TimeControl timeControlStatus() const;
        MediaTime currentTime() const;
        void setDecoding(Decoding decoding);
        Decoding decodingFor(float rate) const;
        double decodeCores(float rate, Decoding decoding) const;
        Decoding decodingToKeepUp() const;
        std::shared_ptr<const VideoFrame> currentFrame() const;
        std::shared_ptr<const VideoFrame> frameAhead() const;
        bool footageMissing() const;
        QSize presentationSize() const;
        Stats stats() const;

        void decodeLoop();
        void presentLoop();
        // The rest hold lock_.
        double clockAt(double now) const;
        // The picture on screen or one queued covers `time`, and no seek is landing.
        bool holds(double time) const;
        // Shows the picture at `time` from those decoded, when one is: the picture on screen, or
        // one queued (those before it dropped). False when it has to be decoded.
        bool landOnHeld(double time, Completion& completion);
        double hostAt(double time) const;
        void reposition(MediaTime time, MediaTime before, MediaTime after);
        void checkPrimed();
        static void deliver(Completion& completion, bool finished);

        const Composition composition_;
        const double duration_;

        mutable std::mutex lock_;
        std::condition_variable decoderWake_;
        std::condition_variable presenterWake_;

        // lock_ (written by the main thread, and by the presenter when pausing at the end): the clock.
        float rate_ = 0;
        double anchorTime_ = 0;     // timeline seconds at anchorHost_
        double anchorHost_ = 0;     // host seconds; the clock stands still before it
        // lock_ (main thread to decoder): the position wanted; a new serial restarts the decoder.
        Request request_;
        bool landing_ = true;       // no picture of request_ shown yet
        Completion seekDone_;
        Completion prerollDone_;
        // lock_ (decoder to presenter): pictures of request_.serial, in timeline order.
        std::deque<Entry> queue_;
        bool decoderAtEnd_ = false; // nothing more to decode for request_.serial
        bool filling_ = true;       // the decoder is refilling the queue up to its capacity
        double refillAt_ = 0;       // (presenter to decoder) host seconds: no refill begins before
        Decoding decoding_ = Decoding::every;  // (main thread to decoder) while playing
        // lock_ (decoder): its speed, and what it could still do about it.
        DecodeMeter meter_;
        Decoding decodingInEffect_ = Decoding::every;
        int threads_ = 1;
        double disposable_ = 0;     // share of the pictures nothing refers to
        // lock_ (presenter): what is on screen, and the counts.
        Entry presented_;
        Stats stats_;
        // lock_ (decoder, presenter): the item.
        Status itemStatus_ = Status::unknown;
        QString itemError_;

        // lock_ (decoder): it has left its loop.
        bool decoderDone_ = false;
        std::condition_variable decoderStopped_;

        // Read without the lock between pictures, to give up work that is no longer wanted.
        std::atomic<bool> abort_{false};
        std::atomic<uint64_t> wantedSerial_{0};

        // Called by the presenter after each new picture; set before the threads start.
        std::function<void()> frameShown;
    };

    const std::shared_ptr<State> state_;
    // Last: started once everything above exists; the presenter is joined in the destructor,
    // the decoder joined or, stuck in a read, left to finish.
    std::thread decoder_;
    std::thread presenter_;
};
