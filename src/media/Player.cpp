#include "media/Player.h"

#include "platform/HostClock.h"
#include "platform/Queue.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace {
std::chrono::steady_clock::time_point steadyAt(double hostSeconds) {
    // The host clock and steady_clock are both CLOCK_MONOTONIC.
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(int64_t(hostSeconds * 1e9)));
}
}  // namespace

Player::State::State(Composition composition)
    : composition_(std::move(composition)), duration_(composition_.duration().seconds()) {
    reposition(MediaTime::zero(), MediaTime::zero(), MediaTime::zero());
}

Player::Player(Composition composition, QObject* parent)
    : AbstractPlayer(parent), state_(std::make_shared<State>(std::move(composition))) {
    state_->frameShown = [this] { Q_EMIT frameChanged(); };
    decoder_ = std::thread([state = state_] {
        pthread_setname_np(pthread_self(), "zt-decode");
        state->decodeLoop();
    });
    presenter_ = std::thread([state = state_.get()] {
        pthread_setname_np(pthread_self(), "zt-present");
        state->presentLoop();
    });
}

Player::~Player() {
    State& s = *state_;
    {
        std::lock_guard guard(s.lock_);
        s.abort_ = true;
        s.seekDone_ = nullptr;  // pending completions are dropped
        s.prerollDone_ = nullptr;
    }
    s.decoderWake_.notify_all();
    s.presenterWake_.notify_all();
    presenter_.join();
    // The decoder stops between pictures; one stuck in the system's read of a dying drive is
    // not waited for: it holds the state and ends once the read returns.
    std::unique_lock lock(s.lock_);
    if (s.decoderStopped_.wait_for(lock, std::chrono::milliseconds(300), [&] { return s.decoderDone_; })) {
        lock.unlock();
        decoder_.join();
    } else {
        decoder_.detach();
    }
}

AbstractPlayer::Status Player::State::itemStatus() const {
    std::lock_guard guard(lock_);
    return itemStatus_;
}

QString Player::State::itemError() const {
    std::lock_guard guard(lock_);
    return itemError_;
}

void Player::State::seek(MediaTime time, MediaTime before, MediaTime after, Completion completion) {
    std::lock_guard guard(lock_);
    deliver(seekDone_, false);
    const bool exact = !(before > MediaTime::zero()) && !(after > MediaTime::zero());
    if (exact && landOnHeld(time.seconds(), completion)) return;
    reposition(time, before, after);
    anchorTime_ = request_.time.seconds();
    anchorHost_ = HostClock::now();
    seekDone_ = std::move(completion);
}

void Player::State::preroll(float, Completion completion) {
    std::lock_guard guard(lock_);
    deliver(prerollDone_, false);
    prerollDone_ = std::move(completion);
    checkPrimed();
}

void Player::State::setRate(float rate, std::optional<MediaTime> time, MediaTime hostTime) {
    std::lock_guard guard(lock_);
    const double host = hostTime.seconds();
    if (time && holds(time->seconds())) {
        anchorTime_ = time->seconds();  // what is decoded is re-timed, not thrown away
    } else if (time) {
        deliver(seekDone_, false);
        reposition(*time, MediaTime::zero(), MediaTime::zero());
        anchorTime_ = request_.time.seconds();
    } else {
        anchorTime_ = clockAt(HostClock::now());
    }
    anchorHost_ = host;
    rate_ = std::max(0.0f, rate);
    presenterWake_.notify_all();
    decoderWake_.notify_all();  // playing fills the queue further
}

void Player::State::setRate(float rate) {
    std::lock_guard guard(lock_);
    const double now = HostClock::now();
    anchorTime_ = clockAt(now);
    // A start still waiting for its host time keeps it; from paused, playing begins now.
    anchorHost_ = rate_ > 0 ? std::max(anchorHost_, now) : now;
    rate_ = std::max(0.0f, rate);
    presenterWake_.notify_all();
    decoderWake_.notify_all();
}

void Player::State::setDecoding(Decoding decoding) {
    std::lock_guard guard(lock_);
    decoding_ = decoding;
}

Decoding Player::State::decodingFor(float rate) const {
    std::lock_guard guard(lock_);
    return meter_.estimate(rate, threads_, maxDecoderThreads, disposable_);
}

Decoding Player::State::decodingToKeepUp() const {
    std::lock_guard guard(lock_);
    return meter_.keepingUp(decodingInEffect_, threads_ < maxDecoderThreads, disposable_);
}

double Player::State::decodeCores(float rate, Decoding decoding) const {
    std::lock_guard guard(lock_);
    return meter_.cores(rate, threads_, decoding, disposable_);
}

float Player::State::rate() const {
    std::lock_guard guard(lock_);
    return rate_;
}

AbstractPlayer::TimeControl Player::State::timeControlStatus() const {
    std::lock_guard guard(lock_);
    if (rate_ <= 0) return TimeControl::paused;
    const double now = HostClock::now();
    if (now < anchorHost_ || landing_) return TimeControl::waiting;
    // The shown picture has run out and nothing decoded follows it yet.
    const bool starved = queue_.empty() && !decoderAtEnd_ && clockAt(now) > presented_.end;
    return starved ? TimeControl::waiting : TimeControl::playing;
}

MediaTime Player::State::currentTime() const {
    std::lock_guard guard(lock_);
    double t = clockAt(HostClock::now());
    // A picture that is late holds the reported time at its own end.
    if (!landing_) t = std::clamp(t, presented_.time, std::max(presented_.time, presented_.end));
    return MediaTime::fromSeconds(t, 600000);
}

std::shared_ptr<const VideoFrame> Player::State::currentFrame() const {
    std::lock_guard guard(lock_);
    return presented_.frame;
}

std::shared_ptr<const VideoFrame> Player::State::frameAhead() const {
    std::lock_guard guard(lock_);
    if (rate_ <= 0 || decodingInEffect_ != Decoding::keys || queue_.empty() || !queue_.front().coarse) return nullptr;
    return queue_.front().frame;
}

bool Player::State::footageMissing() const {
    std::lock_guard guard(lock_);
    return presented_.missing;
}

QSize Player::State::presentationSize() const {
    std::lock_guard guard(lock_);
    const AVFrame* picture = presented_.frame ? presented_.frame->picture.get() : nullptr;
    if (!picture || picture->width <= 0 || picture->height <= 0) return composition_.presentationSize();
    const QSize coded(picture->width, picture->height);
    return composition_.rotation() % 180 ? coded.transposed() : coded;
}

Player::Stats Player::State::stats() const {
    std::lock_guard guard(lock_);
    return stats_;
}

bool Player::State::holds(double asked) const {
    if (landing_) return false;
    const double time = asked + pictureStartSlack;
    const double end = queue_.empty() ? presented_.end : queue_.back().end;
    return time >= presented_.time && time < end;
}

bool Player::State::landOnHeld(double asked, Completion& completion) {
    const double time = asked + pictureStartSlack;
    if (landing_ || time < presented_.time) return false;
    if (time < presented_.end) {
        if (presented_.coarse) return false;
        deliver(completion, true);  // it is on screen already
    } else {
        const auto at = std::find_if(queue_.begin(), queue_.end(), [&](const Entry& e) { return time < e.end; });
        if (at == queue_.end() || at->coarse) return false;
        queue_.erase(queue_.begin(), at);
        landing_ = true;  // the presenter shows it and completes the seek
        seekDone_ = std::move(completion);
        deliver(prerollDone_, false);
        presenterWake_.notify_all();
        decoderWake_.notify_all();
    }
    anchorTime_ = asked;
    anchorHost_ = HostClock::now();
    return true;
}

double Player::State::clockAt(double now) const {
    if (rate_ <= 0 || now <= anchorHost_) return anchorTime_;
    return std::min(duration_, anchorTime_ + double(rate_) * (now - anchorHost_));
}

double Player::State::hostAt(double time) const {
    return anchorHost_ + std::max(0.0, time - anchorTime_) / double(rate_);
}

void Player::State::reposition(MediaTime time, MediaTime before, MediaTime after) {
    const MediaTime end = composition_.duration();
    if (!time.isNumeric() || time < MediaTime::zero()) time = MediaTime::zero();
    if (end < time) time = end;
    request_ = {request_.serial + 1, time, before, after};
    wantedSerial_ = request_.serial;
    landing_ = true;
    queue_.clear();
    decoderAtEnd_ = false;
    filling_ = true;
    deliver(prerollDone_, false);
    decoderWake_.notify_all();
    presenterWake_.notify_all();
}

void Player::State::checkPrimed() {
    // The picture of the position is on screen: the decoder fills the queue during the start's lead.
    if (prerollDone_ && !landing_) deliver(prerollDone_, true);
}

void Player::State::deliver(Completion& completion, bool finished) {
    if (!completion) return;
    Queue::main([fn = std::move(completion), finished] { fn(finished); });
    completion = nullptr;
}

void Player::State::decodeLoop() {
    uint64_t working = 0;
    Request wanted;
    bool first = false;  // the next piece is the first of `wanted`
    // The newer car's big front picture takes four times as long to decode: a second thread from
    // the start halves what an exact seek into it waits for, where cores are free.
    const QSize size = composition_.presentationSize();
    const int threads = size.width() * size.height() > bigPicture ? 2 : 1;
    CompositionReader reader(composition_, threads, [&] { return abort_ || wantedSerial_ != working; },
                             [this] { return abort_.load(); });
    std::unique_lock lock(lock_);
    threads_ = threads;
    for (;;) {
        decoderWake_.wait(lock, [&] {
            return abort_ || request_.serial != working ||
                   (!decoderAtEnd_ && (rate_ > 0 ? filling_ || queue_.size() <= lowWater : queue_.size() < pausedAhead));
        });
        if (abort_) {
            decoderDone_ = true;
            decoderStopped_.notify_all();
            return;
        }
        // The six cameras change picture at the same moment; a refill begun then would keep the
        // processor from the others' change and from painting it.
        if (request_.serial == working && !filling_ && rate_ > 0 && HostClock::now() < refillAt_) {
            decoderWake_.wait_until(lock, steadyAt(refillAt_), [&] { return abort_ || request_.serial != working; });
            continue;
        }
        if (request_.serial != working) {
            wanted = request_;
            working = wanted.serial;
            first = true;
            lock.unlock();
            reader.start(wanted.time, wanted.before, wanted.after);
            lock.lock();
            continue;
        }
        // Paused, every picture: the next seek or step lands on one of them.
        const Decoding decoding = rate_ > 0 ? decoding_ : Decoding::every;
        if (decoding != decodingInEffect_) {
            reader.setDecoding(decoding);
            decodingInEffect_ = decoding;
            meter_.restart();
        }
        lock.unlock();
        const double started = HostClock::now();
        std::optional<CompositionReader::Piece> piece = reader.next();
        const double took = HostClock::now() - started;
        const QString failure = reader.takeFailure();
        lock.lock();
        if (request_.serial != working) continue;  // superseded: what was read is dropped
        if (!failure.isEmpty() && itemStatus_ != Status::failed) {
            itemStatus_ = Status::failed;
            itemError_ = failure;
        }
        if (!piece && first) piece = CompositionReader::Piece{nullptr, wanted.time.seconds(), wanted.time.seconds(), true};
        if (!piece) {
            decoderAtEnd_ = true;
            checkPrimed();
            continue;
        }
        // A starved player catches up: a picture whose successor is already due is never shown.
        const double now = HostClock::now();
        const bool late = !first && rate_ > 0 && now >= anchorHost_ && piece->end < duration_ && piece->end <= clockAt(now);
        // A decoder that spends most of each picture's time on screen decoding it, or would at a
        // new rate, cannot keep up: it gets more threads, up to maxDecoderThreads.
        if (!first && piece->frame && rate_ > 0) {
            meter_.add(took, piece->end - piece->time, rate_, piece->coarse, late);
            if (const int wanted = meter_.threadsFor(rate_, reader.threads(), maxDecoderThreads); wanted > reader.threads()) {
                reader.setThreads(wanted);
                meter_.restart();
            }
            threads_ = reader.threads();
            disposable_ = reader.disposableShare();
        }
        if (late) {
            if (piece->frame) ++stats_.dropped;
            continue;
        }
        const bool tolerant = wanted.before > MediaTime::zero() || wanted.after > MediaTime::zero();
        if (first && tolerant) {  // the clock moves to where it landed
            anchorTime_ = piece->time;
            anchorHost_ = std::max(anchorHost_, HostClock::now());
        }
        first = false;
        queue_.push_back({std::move(*piece), working});
        filling_ = queue_.size() < queueCapacity;
        // The presenter sleeps until the front picture is due; only a new front changes that.
        if (queue_.size() == 1) presenterWake_.notify_all();
        checkPrimed();
    }
}

void Player::State::presentLoop() {
    std::unique_lock lock(lock_);
    while (!abort_) {
        const double now = HostClock::now();
        if (rate_ > 0 && now > anchorHost_ && clockAt(now) >= duration_) {
            anchorTime_ = duration_;  // pause at the end
            anchorHost_ = now;
            rate_ = 0;
        }
        const double t = clockAt(now) + pictureStartSlack;  // a picture starting now is due
        const bool started = now >= anchorHost_;
        const bool running = rate_ > 0 && started;
        auto due = [&](const Entry& e) { return e.time <= t && (rate_ <= 0 || started); };
        if (!queue_.empty() && due(queue_.front())) {
            Entry e = std::move(queue_.front());
            queue_.pop_front();
            while (!queue_.empty() && due(queue_.front())) {
                if (running && e.frame) ++stats_.dropped;
                e = std::move(queue_.front());
                queue_.pop_front();
            }
            // Its successor is due but not decoded yet: a starved player shows the next picture
            // that is still due rather than one that is past.
            const bool past = running && !landing_ && e.end <= t && e.end < duration_;
            if (past && !(queue_.empty() && decoderAtEnd_)) {
                if (e.frame) ++stats_.dropped;
                decoderWake_.notify_all();
                continue;
            }
            if (running && e.frame) {
                ++stats_.presented;
                if (now - hostAt(e.time) > (e.end - e.time) / 2) ++stats_.late;
            }
            // A picture standing for those skipped after it is on screen a long while: the
            // decoder's refill waits until the change to it is painted.
            if (running && e.coarse) refillAt_ = now + (e.end - e.time) / double(rate_) * refillHold;
            presented_ = std::move(e);
            if (landing_) {
                landing_ = false;
                if (itemStatus_ == Status::unknown) itemStatus_ = Status::readyToPlay;
                deliver(seekDone_, true);
            }
            checkPrimed();
            if (queue_.size() <= lowWater) decoderWake_.notify_all();
            lock.unlock();
            frameShown();
            lock.lock();
            continue;
        }
        if (rate_ > 0) {
            const double wake = queue_.empty() ? hostAt(duration_) : std::min(hostAt(queue_.front().time), hostAt(duration_));
            presenterWake_.wait_until(lock, steadyAt(wake));
        } else {
            presenterWake_.wait(lock);
        }
    }
}
