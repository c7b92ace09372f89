/*
 * Samples a plan's pieces at evenly spaced output times in three stages: one thread decodes,
 * workers composite, and the calling thread feeds the sink. Jobs carry their index because workers
 * finish in any order; InOrder restores the sequence and holds back pictures too far ahead. A
 * failure in one stage is kept in the shared Stop and the waiting threads are woken, so run() can
 * join them all and return the first error.
 */
#include "media/ExportPictures.h"

#include "media/BoundedQueue.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

struct Job {
    int64_t index = 0;
    double time = 0;  // on the output timeline, seconds
    Picture picture;
    const FrameCompositor::Placement* placement = nullptr;
};

// The first failure of any stage, and the word to every stage to stop.
class Stop {
public:
    bool stopped() const { return stopped_.load(std::memory_order_acquire); }
    void fail(const ErrorValue& error) {
        {
            std::lock_guard guard(mutex_);
            if (!error_) error_ = error;
        }
        // Set after error_, so a thread that sees stopped() finds the error in place.
        stopped_.store(true, std::memory_order_release);
    }
    std::optional<ErrorValue> error() const {
        std::lock_guard guard(mutex_);
        return error_;
    }

private:
    std::atomic<bool> stopped_{false};
    mutable std::mutex mutex_;  // guards error_
    std::optional<ErrorValue> error_;
};

// Composited pictures waiting for their turn at the sink, at most `window` ahead of it.
class InOrder {
public:
    explicit InOrder(int64_t window) : window_(window) {}
    // Waits while `index` is too far ahead; false once the export stops.
    bool put(int64_t index, av::Frame frame, const Stop& stop) {
        std::unique_lock lock(mutex_);
        // With 3 workers the window is 8: while picture 5 is the next to be taken, 5 to 12 may
        // enter and 13 waits until 5 is gone. The picture the sink waits for is inside the window,
        // so it is not held back by those after it.
        changed_.wait(lock, [&] { return stop.stopped() || index < next_ + window_; });
        if (stop.stopped()) return false;
        ready_.emplace(index, std::move(frame));
        changed_.notify_all();
        return true;
    }
    // Waits for picture `index`; null once the export stops.
    av::Frame take(int64_t index, const Stop& stop) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop.stopped() || ready_.count(index); });
        if (stop.stopped()) return {};
        av::Frame frame = std::move(ready_[index]);
        ready_.erase(index);
        next_ = index + 1;
        changed_.notify_all();
        return frame;
    }
    // The lock matters although nothing is changed here: without it, a thread that has just tested
    // stopped() but is not yet asleep would miss the notification and wait on.
    void wake() {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

private:
    const int64_t window_;
    std::mutex mutex_;  // guards ready_ and next_
    std::condition_variable changed_;
    std::map<int64_t, av::Frame> ready_;
    int64_t next_ = 0;
};

ErrorValue composeFailed() { return {QStringLiteral("zt"), 5, QStringLiteral("A picture of the video could not be composed.")}; }

}  // namespace

ErrorValue ExportPictures::stoppedError() { return {QStringLiteral("zt"), kStopped, QStringLiteral("The export was stopped.")}; }

ExportPictures::ExportPictures(Plan plan, Opener open, int compositors)
    : plan_(std::move(plan)), open_(std::move(open)), compositors_(std::max(1, compositors)) {
    if (!open_) {
        open_ = [](const QString& file, MediaTime start) { return std::make_unique<SegmentReader>(file, start, 2); };
    }
    for (const Piece& piece : plan_.pieces) {
        starts_.push_back(length_);
        length_ += piece.duration;
    }
}

// Rounds up so that a last, partly covered picture is kept: 1.01 s at rate 24 is 24.24, hence 25
// pictures, the last at 24/24 = 1 s, still inside. Exactly 1 s gives 24, the last at 23/24 s. An
// unusable length or rate leaves the count 0, which run() rejects as empty.
ExportPictures::Sampling ExportPictures::everyPicture() const {
    Sampling every{MediaTime::zero(), plan_.rate, 0};
    if (length_.isNumeric() && length_ > MediaTime::zero() && plan_.rate > 0)
        every.count = av_rescale_rnd(length_.value(), plan_.rate, length_.timescale(), AV_ROUND_UP);
    return every;
}

std::optional<ErrorValue> ExportPictures::run(const Sampling& sampling, const Sink& sink,
                                              const std::function<void(double)>& progress,
                                              const std::atomic<bool>* cancel) const {
    if (sampling.count <= 0 || sampling.rate <= 0 || plan_.pieces.empty())
        return ErrorValue{QStringLiteral("media"), AVERROR(EINVAL), QStringLiteral("The export is empty.")};
    Stop stop;
    BoundedQueue<Job> jobs(size_t(compositors_) * 2);
    InOrder done(int64_t(compositors_) * 2 + 2);
    const auto fail = [&](const ErrorValue& error) {
        // The flag goes first, since the threads woken next test it to decide whether to leave.
        stop.fail(error);
        jobs.close();
        done.wake();
    };

    std::thread decoder([&] {
        // Output times only rise, so `piece` only moves forward; `opened` starts past the last
        // index to force the first open.
        size_t piece = 0, opened = plan_.pieces.size();
        std::unique_ptr<SegmentSource> source;
        for (int64_t i = 0; i < sampling.count && !stop.stopped(); ++i) {
            const MediaTime t = sampling.first + MediaTime(i, sampling.rate);
            while (piece + 1 < plan_.pieces.size() && !(t < starts_[piece] + plan_.pieces[piece].duration)) ++piece;
            // A time on a boundary belongs to the later piece: with pieces of 2 s and 3 s, t = 2 s
            // picks the second, and 2.5 s reads 0.5 s past its start in the file.
            const Piece& p = plan_.pieces[piece];
            if (opened != piece) {
                source = open_(p.file, p.start);
                opened = piece;
            }
            SegmentSource::Result shown = source->at(p.start + (t - starts_[piece]));
            if (shown.error) {
                fail(*shown.error);
                break;
            }
            if (!jobs.push({i, t.seconds(), std::move(shown.picture), &p.placement})) break;
        }
        jobs.close();
    });
    std::vector<std::thread> compositors;
    for (int w = 0; w < compositors_; ++w) {
        compositors.emplace_back([&] {
            FrameCompositor compositor(plan_.size);
            while (std::optional<Job> job = jobs.pop()) {
                if (stop.stopped()) break;
                av::Frame picture;
                if (plan_.paint) {
                    picture = compositor.painted(job->picture.get(), plan_.paint, job->time);
                } else if (plan_.composite) {
                    const std::vector<OverlayPatch> overlay = plan_.overlay ? plan_.overlay(job->time) : std::vector<OverlayPatch>();
                    picture = compositor.compose(job->picture.get(), *job->placement, overlay);
                } else {
                    picture = compositor.pass(job->picture.get());
                }
                // A null picture must not reach InOrder: take() returns null for a stop, so the
                // sink's loop would end with no error recorded.
                if (!picture) {
                    fail(composeFailed());
                    break;
                }
                if (!done.put(job->index, std::move(picture), stop)) break;
            }
        });
    }
    for (int64_t i = 0; i < sampling.count; ++i) {
        if (cancel && cancel->load()) {
            fail(stoppedError());
            break;
        }
        const av::Frame picture = done.take(i, stop);
        // Null means that another stage failed and has already recorded its error.
        if (!picture) break;
        if (auto error = sink(picture.get())) {
            fail(*error);
            break;
        }
        if (progress) progress(double(i + 1) / double(sampling.count));
    }
    if (stop.stopped()) {
        jobs.close();
        done.wake();
    }
    // The threads hold references to stop, jobs and done, so they must end before these locals go.
    decoder.join();
    for (std::thread& t : compositors) t.join();
    return stop.error();
}
