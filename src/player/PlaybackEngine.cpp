#include "player/PlaybackEngine.h"

#include "core/EventLoader.h"
#include "media/Player.h"
#include "platform/HostClock.h"
#include "platform/Queue.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <malloc.h>

namespace {
// A callback to call once per completion of `count` operations; `then` runs after the last
// (on the main queue at once when there are none).
std::function<void()> afterAll(int count, std::function<void()> then) {
    if (count <= 0) {
        Queue::main(std::move(then));
        return [] {};
    }
    auto remaining = std::make_shared<int>(count);
    auto last = std::make_shared<std::function<void()>>(std::move(then));
    return [remaining, last] {
        if (--*remaining == 0) (*last)();
    };
}

const MediaTime exact = MediaTime::zero();
}  // namespace

std::shared_ptr<PlaybackEngine> PlaybackEngine::make(EventTimeline timeline, const AssetMap& assets,
                                                     Backend backend) {
    // Eighteen threads a recording would each get an arena of their own; a few shared ones
    // fragment less and give back more when the recording closes (bench_playback memory).
    static const bool arenas = mallopt(M_ARENA_MAX, 4);
    (void)arenas;
    std::shared_ptr<PlaybackEngine> engine(new PlaybackEngine(std::move(timeline), assets, std::move(backend)));
    engine->syncTimer_ = std::make_unique<QTimer>();
    engine->syncTimer_->setTimerType(Qt::PreciseTimer);
    engine->syncTimer_->setInterval(100);
    QObject::connect(engine->syncTimer_.get(), &QTimer::timeout,
                     [weak = std::weak_ptr<PlaybackEngine>(engine)] {
                         if (auto self = weak.lock()) self->syncTick();
                     });
    engine->syncTimer_->start();
    return engine;
}

PlaybackEngine::PlaybackEngine(EventTimeline timeline, const AssetMap& assets, Backend backend)
    : timeline_(std::move(timeline)),
      hostNow_(backend.hostNow ? std::move(backend.hostNow) : std::function<double()>(&HostClock::now)),
      decodeCores_(backend.decodeCores.value_or(QThread::idealThreadCount() / 2.0)) {
    chased_.fill(-1);
    PlayerFactory makePlayer = backend.makePlayer ? std::move(backend.makePlayer)
                                                  : [](Camera, const Composition& composition) {
                                                        return std::make_unique<Player>(composition);
                                                    };
    for (Camera camera : Cameras::allCases) {
        compositions_.push_back(buildComposition(camera, timeline_, assets));
        players_.push_back(makePlayer(camera, compositions_.back()));
    }
    if (!timeline_.slots.empty()) {
        const auto url = timeline_.slots.front().urls.find(Camera::front);
        if (url != timeline_.slots.front().urls.end()) {
            const auto asset = assets.constFind(url->second);
            if (asset != assets.constEnd() && asset->ok() && asset->frameRate > 1) frameDuration_ = 1.0 / asset->frameRate;
        }
    }
}

PlaybackEngine::~PlaybackEngine() {
    players_.clear();
    // The players' threads leave their freed pictures in the allocator's arenas: give the
    // pages back, or a closed recording keeps about 100 MB.
    malloc_trim(0);
}

Composition PlaybackEngine::buildComposition(Camera camera, const EventTimeline& timeline, const AssetMap& assets) {
    Composition composition;
    bool firstClip = true;
    // Slots lie end to end from 0, so appending puts each at its own timeline start.
    for (const Slot& slot : timeline.slots) {
        const auto url = slot.urls.find(camera);
        const auto asset = url != slot.urls.end() ? assets.constFind(url->second) : assets.constEnd();
        if (asset == assets.constEnd() || !asset->ok()) {
            composition.appendEmpty(slot.length);
            continue;
        }
        if (!composition.appendRange(*asset, asset->start + EventLoader::skip(), slot.length))
            composition.appendEmpty(slot.length);
        if (firstClip) composition.setPicture(asset->naturalSize, asset->rotation);
        firstClip = false;
    }
    return composition;
}

bool PlaybackEngine::isReady(int index) const {
    if (index < 0 || index >= int(players_.size())) return false;
    const AbstractPlayer& p = *players_[size_t(index)];
    return p.status() == AbstractPlayer::Status::readyToPlay &&
           p.itemStatus() == AbstractPlayer::Status::readyToPlay;
}

std::vector<Camera> PlaybackEngine::footageGone() const {
    std::vector<Camera> gone;
    for (Camera camera : Cameras::allCases)
        if (player(camera)->itemStatus() == AbstractPlayer::Status::failed) gone.push_back(camera);
    return gone;
}

void PlaybackEngine::whenReady(double timeout, std::function<void(std::optional<QString>)> callback) {
    const double start = hostNow_();
    auto poll = std::make_shared<std::function<void()>>();
    // The pending poll holds itself and the engine; the one that reports lets both go.
    *poll = [self = shared_from_this(), start, timeout, callback = std::move(callback),
             weakPoll = std::weak_ptr<std::function<void()>>(poll)] {
        for (const auto& p : self->players_) {
            if (p->itemStatus() != AbstractPlayer::Status::failed) continue;
            const QString error = p->itemError();
            callback(QStringLiteral("item failed: ") + (error.isEmpty() ? QStringLiteral("?") : error));
            return;
        }
        bool all = true;
        for (int i = 0; i < count; ++i) all = all && self->isReady(i);
        if (all) {
            callback(std::nullopt);
            return;
        }
        if (self->hostNow_() - start > timeout) {
            callback(QStringLiteral("timeout waiting for readyToPlay"));
            return;
        }
        Queue::after(0.01, QCoreApplication::instance(), [next = weakPoll.lock()] { (*next)(); });
    };
    (*poll)();
}

double PlaybackEngine::masterTime() const {
    if (!isPlaying_) return frozenTime_;
    const double elapsed = std::max(0.0, hostNow_() - anchorHost_);
    return std::min(anchorTime_ + double(rate_) * elapsed, totalSec());
}

double PlaybackEngine::clamp(double t) const {
    if (std::isnan(t)) return 0;
    return std::max(std::min(t, totalSec() - 0.1), 0.0);
}

MediaTime PlaybackEngine::mediaTime(double t) const {
    const auto& slots = timeline_.slots;
    // The start that `t` was made from may lie on either side of it.
    const size_t at = size_t(timeline_.slotIndex(t));
    for (size_t i = at; i < std::min(at + 2, slots.size()); ++i)
        if (std::abs(slots[i].startSec() - t) < 1e-6) return slots[i].timelineStart;
    return cm(t);
}

MediaTime PlaybackEngine::hostTime(double seconds) const {
    return MediaTime(int64_t(std::llround(seconds * 1e9)), 1000000000);
}

void PlaybackEngine::startSynchronized(double t, float rate, std::function<void()> completion) {
    const int generation = ++epoch_;
    startEpoch_ = generation;
    const double target = clamp(t);
    rate_ = rate;
    isPlaying_ = false;
    isSkimming_ = false;
    chased_.fill(-1);
    busy_ = true;
    frozenTime_ = target;
    for (const auto& p : players_) p->pause();
    nudged_.fill(false);
    chooseDecoding(rate);

    const std::weak_ptr<PlaybackEngine> weak = weak_from_this();
    auto begin = [weak, generation, target, completion = std::move(completion)] {
        const auto self = weak.lock();
        if (!self || self->epoch_ != generation) return;
        const double hostStart = self->hostNow_() + startLead;
        // The stored rate: a rate change while the start was on its way holds from the start.
        for (const auto& p : self->players_) p->setRate(self->rate_, std::nullopt, self->hostTime(hostStart));
        self->anchorTime_ = target;
        self->anchorHost_ = hostStart;
        self->isPlaying_ = true;
        self->busy_ = false;
        if (completion) completion();
    };
    auto prerollAll = [weak, generation, rate, begin = std::move(begin)]() mutable {
        const auto self = weak.lock();
        if (!self || self->epoch_ != generation) return;
        std::vector<AbstractPlayer*> ready;
        for (const auto& p : self->players_)
            if (p->status() == AbstractPlayer::Status::readyToPlay) ready.push_back(p.get());
        const auto done = afterAll(int(ready.size()), std::move(begin));
        for (AbstractPlayer* p : ready) p->preroll(rate, [done](bool) { done(); });
    };
    const auto sought = afterAll(count, std::move(prerollAll));
    for (const auto& p : players_) p->seek(mediaTime(target), exact, exact, [sought](bool) { sought(); });
}

void PlaybackEngine::seekPausedExact(double t, std::function<void()> completion) {
    const int generation = ++epoch_;
    frozenTime_ = t;
    busy_ = true;
    const auto done = afterAll(count, [weak = weak_from_this(), generation, completion = std::move(completion)] {
        const auto self = weak.lock();
        if (!self || self->epoch_ != generation) return;
        self->busy_ = false;
        if (completion) completion();
    });
    for (const auto& p : players_) p->seek(mediaTime(t), exact, exact, [done](bool) { done(); });
}

void PlaybackEngine::play(std::function<void()> completion) {
    startSynchronized(frozenTime_, rate_, std::move(completion));
}

void PlaybackEngine::pause() {
    // A start still on its way is stopped too: its players land on its target and stay there.
    if (isStartingToPlay()) {
        seekPausedExact(frozenTime_, {});
        return;
    }
    if (!isPlaying_) return;
    const double position = masterTime();
    ++epoch_;
    isPlaying_ = false;
    frozenTime_ = position;
    for (const auto& p : players_) p->pause();
    nudged_.fill(false);
    seekPausedExact(position, {});
}

void PlaybackEngine::togglePlay() {
    if (isPlaying_) pause();
    else startSynchronized(frozenTime_, rate_, {});
}

void PlaybackEngine::setRate(float rate) {
    const bool playing = isPlaying_;
    const double position = masterTime();
    rate_ = rate;
    if (!playing) return;
    chooseDecoding(rate);
    // The players keep the pictures they have decoded and re-time them from the playhead at
    // once; one whose pictures do not cover it seeks there.
    const double now = hostNow_();
    anchorTime_ = position;
    anchorHost_ = now;
    nudged_.fill(false);
    for (const auto& p : players_) p->setRate(rate, mediaTime(position), hostTime(now));
}

void PlaybackEngine::seek(double t, std::function<void()> completion) {
    const double target = clamp(t);
    if (isPlaying_) startSynchronized(target, rate_, std::move(completion));
    else seekPausedExact(target, std::move(completion));
}

void PlaybackEngine::step(int frames, std::function<void()> completion) {
    const double base = masterTime();
    if (isPlaying_) pause();
    seekPausedExact(clamp(base + frames * frameDuration_), std::move(completion));
}

void PlaybackEngine::beginSkim() {
    if (isSkimming_) return;
    // A start on its way counts as playing: it gives way to the skim, whose end resumes playback.
    const bool starting = busy_ && epoch_ == startEpoch_;
    isSkimming_ = true;
    wasPlayingBeforeSkim_ = isPlaying_ || starting;
    if (isPlaying_) pause();
    else if (starting) seekPausedExact(frozenTime_, {});
}

void PlaybackEngine::skim(double t) {
    const double target = clamp(t);
    skimTarget_ = target;
    frozenTime_ = target;
    for (int i = 0; i < count; ++i) chase(i);
}

void PlaybackEngine::chase(int i) {
    const size_t k = size_t(i);
    if (!isSkimming_ || skimInFlight_[k] || chased_[k] == skimTarget_) return;
    skimInFlight_[k] = true;
    chased_[k] = skimTarget_;
    const MediaTime tolerance = cm(skimTolerance);
    players_[k]->seek(mediaTime(skimTarget_), tolerance, tolerance, [weak = weak_from_this(), i](bool) {
        const auto self = weak.lock();
        if (!self) return;
        self->skimInFlight_[size_t(i)] = false;
        self->chase(i);
    });
}

void PlaybackEngine::endSkim(double t, std::function<void()> completion) {
    if (!isSkimming_) return;
    isSkimming_ = false;
    chased_.fill(-1);
    const double target = clamp(t);
    if (wasPlayingBeforeSkim_) startSynchronized(target, rate_, std::move(completion));
    else seekPausedExact(target, std::move(completion));
}

void PlaybackEngine::chooseDecoding(float rate) {
    Decoding least = Decoding::every;
    for (const auto& p : players_) least = std::max(least, p->decodingFor(rate));
    // Each may keep up on its own and the six together not: they share the processor. At 1x
    // every picture is shown while each keeps up: a lost picture there shows, and one late
    // is caught up by the engine's sync.
    auto cores = [&](Decoding decoding) {
        double sum = 0;
        for (const auto& p : players_) sum += p->decodeCores(rate, decoding);
        return sum;
    };
    while (rate > 1 && least != Decoding::keys && cores(least) > decodeCores_) least = Decoding(int(least) + 1);
    setDecoding(least);
}

void PlaybackEngine::setDecoding(Decoding decoding) {
    if (decoding == decoding_) return;
    decoding_ = decoding;
    for (const auto& p : players_) p->setDecoding(decoding);
}

void PlaybackEngine::setMainCamera(Camera camera) {
    mainCamera_ = camera;
    if (onMainChange) onMainChange(displayedMain());
}

void PlaybackEngine::setCutInCamera(std::optional<Camera> camera) {
    cutInCamera_ = camera;
    if (onMainChange) onMainChange(displayedMain());
}

void PlaybackEngine::syncTick() {
    if (!isPlaying_ || busy_) return;
    // One camera whose decoder falls behind would drift: all six show fewer pictures instead,
    // from the moment it shows (a rate change has it fall behind before the players settle).
    Decoding needed = decoding_;
    for (const auto& p : players_) needed = std::max(needed, p->decodingToKeepUp());
    setDecoding(needed);
    const double now = hostNow_();
    if (now < anchorHost_ + 0.6) return;  // the players settle after their shared start
    const double master = masterTime();
    if (master >= totalSec() - 0.03) {
        pause();
        if (onEnded) onEnded();
        return;
    }
    for (int i = 0; i < count; ++i) {
        const size_t k = size_t(i);
        if (hardUntil_[k] > now) continue;
        AbstractPlayer& p = *players_[k];
        const double drift = p.currentTime().seconds() - master;  // NaN compares false everywhere
        if (std::abs(drift) > 0.35) {
            if (log) log(QStringLiteral("hard resync ") + Cameras::key(Cameras::allCases[k]) + QStringLiteral(" err=") +
                QString::number(int64_t(drift * 1000)) + QStringLiteral(" ms"));
            p.setRate(rate_, cm(master + double(rate_) * 0.12), hostTime(now + 0.12));
            hardUntil_[k] = now + 1.0;
            nudged_[k] = false;
        } else if (std::abs(drift) > frameDuration_) {
            nudged_[k] = true;
            const float c = float(std::clamp(2 * drift, -0.12, 0.12));
            p.setRate(rate_ * (1.0f - c));
        } else if (nudged_[k] && std::abs(drift) < 0.25 * frameDuration_) {
            p.setRate(rate_);
            nudged_[k] = false;
        }
    }
}
