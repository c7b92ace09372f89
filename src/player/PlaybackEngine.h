#pragma once
#include "core/Camera.h"
#include "core/EventTimeline.h"
#include "media/AbstractPlayer.h"
#include "media/Asset.h"
#include "media/Composition.h"

#include <QString>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

// Plays the six cameras of one recording in lock-step. The master time comes from the host
// clock, never from a player; a 0.1 s sync tick keeps every player on it. Main thread only.
// Made with `make` and held by a shared pointer: a readiness wait keeps the engine alive until
// it reports, while queued stages and completions hold it weakly.
class PlaybackEngine : public std::enable_shared_from_this<PlaybackEngine> {
public:
    using PlayerFactory = std::function<std::unique_ptr<AbstractPlayer>(Camera, const Composition&)>;
    // What the engine runs on: the real players and the host clock by default; tests put in
    // players and a clock they move themselves.
    struct Backend {
        PlayerFactory makePlayer;           // default: a `Player` over the composition
        std::function<double()> hostNow;    // host seconds; default: the host clock
        // The cores the six decoders may take together (the rest paint the wall); default:
        // half those this process may run on.
        std::optional<double> decodeCores;
    };

    static std::shared_ptr<PlaybackEngine> make(EventTimeline timeline, const AssetMap& assets,
                                                Backend backend = {});
    ~PlaybackEngine();
    PlaybackEngine(const PlaybackEngine&) = delete;
    PlaybackEngine& operator=(const PlaybackEngine&) = delete;

    // One camera's clips end to end on the recording's timeline; a slot without a usable file
    // of the camera is an empty stretch of the slot's length.
    static Composition buildComposition(Camera camera, const EventTimeline& timeline, const AssetMap& assets);

    const EventTimeline& timeline() const { return timeline_; }
    // Indexed by the camera's raw value; owned by the engine.
    AbstractPlayer* player(Camera camera) const { return players_[size_t(Cameras::raw(camera))].get(); }
    const std::vector<std::unique_ptr<AbstractPlayer>>& players() const { return players_; }
    const std::vector<Composition>& compositions() const { return compositions_; }

    // Both the player and its item of camera `index` are ready to play.
    bool isReady(int index) const;
    // The cameras whose files could no longer be read once opened (a drive pulled while
    // playing): their items failed. In camera order.
    std::vector<Camera> footageGone() const;
    // Calls back once on the main thread (possibly before returning): no value when every player
    // and item is ready, else "item failed: ..." or "timeout waiting for readyToPlay".
    void whenReady(double timeout, std::function<void(std::optional<QString>)> callback);
    void whenReady(std::function<void(std::optional<QString>)> callback) { whenReady(60, std::move(callback)); }

    double masterTime() const;
    double currentTime() const { return masterTime(); }
    double totalSec() const { return timeline_.totalSec(); }
    bool isStarting() const { return busy_; }
    // A start to play still on its way (not a paused seek).
    bool isStartingToPlay() const { return !isPlaying_ && busy_ && epoch_ == startEpoch_; }
    bool isPlaying() const { return isPlaying_; }
    bool isSkimming() const { return isSkimming_; }
    float rate() const { return rate_; }
    double frameDuration() const { return frameDuration_; }

    // Exact seeks of all six, prerolls, then one shared start host time `startLead` ahead.
    // A newer start, pause or exact seek drops it silently, completion and all.
    void startSynchronized(double t, float rate, std::function<void()> completion);

    // Transport. Completions run on the main thread once the operation has fully arrived, and never
    // when a newer start, pause or exact seek superseded it. Positions are clamped to
    // [0, totalSec - 0.1].
    void play(std::function<void()> completion = {});
    // Also stops a start still on its way, which then never plays.
    void pause();
    void togglePlay();
    void setRate(float rate);
    void seek(double t, std::function<void()> completion = {});
    void step(int frames, std::function<void()> completion = {});

    void beginSkim();
    void skim(double t);
    void endSkim(double t, std::function<void()> completion = {});

    Camera mainCamera() const { return mainCamera_; }
    void setMainCamera(Camera camera);
    std::optional<Camera> cutInCamera() const { return cutInCamera_; }
    void setCutInCamera(std::optional<Camera> camera);
    void cutIn(Camera camera) { setCutInCamera(camera); }
    void releaseCutIn() { setCutInCamera(std::nullopt); }
    Camera displayedMain() const { return cutInCamera_.value_or(mainCamera_); }

    std::function<void(Camera)> onMainChange;   // every assignment of either camera
    std::function<void()> onEnded;              // playback reached the end and paused
    // Diagnostics (the hard resynchronisations); standard error unless replaced.
    std::function<void(const QString&)> log = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
    double skimTolerance = 0.5;                 // before and after each skim seek, seconds

    // Run by the sync timer every 0.1 s: ends playback at the end, has every camera skip more
    // pictures when one of them cannot keep up, nudges drifting players, resynchronises those too
    // far off. Public so tests can step it.
    void syncTick();
    // What the players decode while playing, alike for all six: chosen at every start and rate
    // change from their measured speed, fewer pictures when one falls behind.
    Decoding decoding() const { return decoding_; }

private:
    PlaybackEngine(EventTimeline timeline, const AssetMap& assets, Backend backend);
    void seekPausedExact(double t, std::function<void()> completion);
    // The fewest pictures skipped that every player keeps up with at `rate`, and that the six
    // together decode within `decodeCores_`.
    void chooseDecoding(float rate);
    void setDecoding(Decoding decoding);
    void chase(int index);
    double clamp(double t) const;
    // The players' time for timeline seconds: a clip's exact start where `t` is that start in
    // seconds (its file's grid is not the 1/600000 s one), else `cm(t)`.
    MediaTime mediaTime(double t) const;
    MediaTime hostTime(double seconds) const;

    static constexpr int count = int(Cameras::allCases.size());
    static constexpr double startLead = 0.1;

    EventTimeline timeline_;
    std::vector<Composition> compositions_;
    std::vector<std::unique_ptr<AbstractPlayer>> players_;
    std::function<double()> hostNow_;
    double decodeCores_;

    bool isPlaying_ = false;
    float rate_ = 1.0f;
    double frameDuration_ = 1.0 / 36.0;
    Camera mainCamera_ = Camera::front;
    std::optional<Camera> cutInCamera_;
    double frozenTime_ = 0;     // the playhead while not playing; the target of the latest move
    double anchorTime_ = 0;     // timeline time at the last start
    double anchorHost_ = 0;     // host time of the last start
    int epoch_ = 0;             // bumped by every start, pause and exact seek
    int startEpoch_ = -1;       // the generation of the latest synchronized start
    bool busy_ = false;         // a start or exact seek is in flight
    std::unique_ptr<QTimer> syncTimer_;
    std::array<bool, count> nudged_{};
    std::array<double, count> hardUntil_{};
    double skimTarget_ = 0;
    std::array<bool, count> skimInFlight_{};
    bool wasPlayingBeforeSkim_ = false;
    bool isSkimming_ = false;
    std::array<double, count> chased_;
    Decoding decoding_ = Decoding::every;
};
