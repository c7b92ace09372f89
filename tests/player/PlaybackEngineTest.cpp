// The engine's logic on players whose clock the test pushes, under a host clock the test moves.
#include "FakePlayer.h"
#include "core/EventLoader.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace {
EventTimeline timelineOf(std::vector<double> lengths) {
    EventTimeline timeline;
    double start = 0;
    for (double length : lengths) {
        Slot slot;
        slot.timelineStart = cm(start);
        slot.length = cm(length);
        timeline.slots.push_back(slot);
        start += length;
    }
    timeline.total = cm(start);
    return timeline;
}

Asset assetOf(const QString& path, double seconds, double fps = 36) {
    Asset asset;
    asset.path = path;
    asset.duration = cm(seconds);
    asset.start = MediaTime::zero();
    asset.frameRate = fps;
    asset.naturalSize = QSize(1448, 938);
    return asset;
}

struct Rig {
    double clock = 0.9;  // 0.9 + the 0.1 s start lead is exactly 1.0: drift arithmetic stays exact
    std::array<FakePlayer*, 6> fakes{};
    std::shared_ptr<PlaybackEngine> engine;

    explicit Rig(double seconds = 180, std::optional<double> decodeCores = {}) : Rig(timelineOf({seconds}), {}, decodeCores) {}
    explicit Rig(EventTimeline timeline, const AssetMap& assets = {}, std::optional<double> decodeCores = {}) {
        PlaybackEngine::Backend backend;
        backend.makePlayer = [this](Camera camera, const Composition&) {
            auto fake = std::make_unique<FakePlayer>();
            fakes[size_t(Cameras::raw(camera))] = fake.get();
            return fake;
        };
        backend.hostNow = [this] { return clock; };
        backend.decodeCores = decodeCores;
        engine = PlaybackEngine::make(std::move(timeline), assets, std::move(backend));
    }
    FakePlayer& fake(Camera camera) { return *fakes[size_t(Cameras::raw(camera))]; }
    // Starts and waits until the start has gone through all its stages.
    void start(double t, float rate = 1) {
        bool done = false;
        engine->startSynchronized(t, rate, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
    }
    void settle() { spinUntil([&] { return !engine->isStarting(); }); }
    // Every player reports the master time plus its offset.
    void drift(std::array<double, 6> offsets) {
        for (size_t i = 0; i < 6; ++i) fakes[i]->time = engine->currentTime() + offsets[i];
    }
};
}  // namespace

TEST(PlaybackEngine, CompositionLeavesAMissingCameraEmptyForItsSlotOnly) {
    EventTimeline timeline = timelineOf({59.95, 59.5, 30});
    AssetMap assets;
    for (int i = 0; i < 3; ++i) {
        for (Camera camera : {Camera::front, Camera::back}) {
            if (camera == Camera::back && i == 1) continue;  // the back camera missed the middle clip
            const QString path = QString("/f/%1-%2.mp4").arg(i).arg(Cameras::key(camera));
            assets.insert(path, assetOf(path, 60));
            timeline.slots[size_t(i)].urls[camera] = path;
        }
    }
    const Composition back = PlaybackEngine::buildComposition(Camera::back, timeline, assets);
    ASSERT_EQ(back.segments().size(), 3u);
    EXPECT_FALSE(back.segments()[0].isEmpty());
    EXPECT_EQ(back.segments()[0].sourceStart, EventLoader::skip());
    const auto& gap = back.segments()[1];
    EXPECT_TRUE(gap.isEmpty());
    EXPECT_EQ(gap.timelineStart, cm(59.95));
    EXPECT_EQ(gap.duration, cm(59.5));
    EXPECT_EQ(back.segments()[2].timelineStart, cm(59.95 + 59.5));
    EXPECT_EQ(back.segments()[2].path, "/f/2-back.mp4");
    EXPECT_EQ(back.duration(), timeline.total);
    EXPECT_EQ(back.presentationSize(), QSize(1448, 938));

    // No file at all for a camera, or an asset that failed to load: all empty, same length.
    const Composition pillar = PlaybackEngine::buildComposition(Camera::leftPillar, timeline, assets);
    EXPECT_EQ(pillar.segments().size(), 3u);
    for (const auto& s : pillar.segments()) EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(pillar.duration(), timeline.total);
}

TEST(PlaybackEngine, FrameDurationFromTheFirstFrontTrack) {
    struct Case { std::optional<double> fps; bool frontFile; double expected; };
    for (const Case& c : {Case{36.0, true, 1 / 36.0}, Case{30.0, true, 1 / 30.0}, Case{1.0, true, 1 / 36.0},
                          Case{0.0, true, 1 / 36.0}, Case{30.0, false, 1 / 36.0}, Case{std::nullopt, true, 1 / 36.0}}) {
        EventTimeline timeline = timelineOf({10});
        AssetMap assets;
        const QString path = c.frontFile ? "/f/front.mp4" : "/f/back.mp4";
        timeline.slots[0].urls[c.frontFile ? Camera::front : Camera::back] = path;
        if (c.fps) assets.insert(path, assetOf(path, 10.05, *c.fps));
        Rig rig(timeline, assets);
        EXPECT_DOUBLE_EQ(rig.engine->frameDuration(), c.expected) << c.fps.value_or(-1);
    }
    EXPECT_DOUBLE_EQ(Rig(timelineOf({})).engine->frameDuration(), 1 / 36.0);
}

TEST(PlaybackEngine, WhenReadyReportsReadinessFailureAndTimeout) {
    {
        Rig rig;
        std::optional<std::optional<QString>> result;
        rig.engine->whenReady([&](std::optional<QString> error) { result = error; });
        ASSERT_TRUE(result);  // already ready: called back before returning
        EXPECT_EQ(*result, std::nullopt);
    }
    struct Case { QString error; QString expected; };
    for (const Case& c : {Case{"cannot open", "item failed: cannot open"}, Case{"", "item failed: ?"}}) {
        Rig rig;
        for (FakePlayer* f : rig.fakes) f->item = AbstractPlayer::Status::unknown;
        std::vector<std::optional<QString>> results;
        rig.engine->whenReady([&](std::optional<QString> error) { results.push_back(error); });
        spinFor(0.05);  // a negative check: its polls report nothing meanwhile
        EXPECT_TRUE(results.empty());
        rig.fake(Camera::leftRepeater).item = AbstractPlayer::Status::failed;  // while others still load
        rig.fake(Camera::leftRepeater).error = c.error;
        ASSERT_TRUE(spinUntil([&] { return !results.empty(); }));
        spinFor(0.05);  // a negative check: it reports once
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.expected);
    }
    {
        Rig rig;
        rig.fake(Camera::back).playerStatus = AbstractPlayer::Status::unknown;
        std::vector<std::optional<QString>> results;
        rig.engine->whenReady(60, [&](std::optional<QString> error) { results.push_back(error); });
        spinFor(0.05);  // a negative check: its polls report nothing meanwhile
        EXPECT_TRUE(results.empty());
        rig.clock += 60.5;
        ASSERT_TRUE(spinUntil([&] { return !results.empty(); }));
        EXPECT_EQ(results[0], "timeout waiting for readyToPlay");
    }
    {
        // The pending wait keeps the engine alive until it has reported.
        Rig rig;
        rig.fake(Camera::front).item = AbstractPlayer::Status::unknown;
        FakePlayer* front = &rig.fake(Camera::front);
        std::optional<std::optional<QString>> result;
        rig.engine->whenReady([&](std::optional<QString> error) { result = error; });
        rig.engine.reset();
        spinFor(0.03);  // its polls run meanwhile, the engine let go
        front->item = AbstractPlayer::Status::readyToPlay;
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, std::nullopt);
    }
}

TEST(PlaybackEngine, SynchronizedStartSeeksPrerollsAndStartsAllAtOneHostTime) {
    struct Case { double at; double target; };
    for (const Case& c : {Case{500, 179.9}, Case{-3, 0}, Case{42, 42}}) {
        Rig rig;
        rig.fake(Camera::rightPillar).playerStatus = AbstractPlayer::Status::unknown;
        bool done = false;
        rig.engine->startSynchronized(c.at, 1.5f, [&] { done = true; });
        EXPECT_TRUE(rig.engine->isStarting());
        EXPECT_FALSE(rig.engine->isPlaying());
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), c.target);  // the target while in flight
        ASSERT_TRUE(spinUntil([&] { return done; }));
        EXPECT_TRUE(rig.engine->isPlaying());
        EXPECT_FALSE(rig.engine->isStarting());
        EXPECT_EQ(rig.engine->rate(), 1.5f);
        for (FakePlayer* f : rig.fakes) {
            EXPECT_GE(f->pauses, 1);
            ASSERT_EQ(f->seeks.size(), 1u);
            EXPECT_DOUBLE_EQ(f->seeks[0], c.target);
            EXPECT_EQ(f->seekTolerances[0], 0);
            ASSERT_EQ(f->starts.size(), 1u);  // every player starts, ready or not
            EXPECT_EQ(f->starts[0].rate, 1.5f);
            EXPECT_FALSE(f->starts[0].time);
            EXPECT_NEAR(f->starts[0].host, 1.0, 1e-9);
        }
        EXPECT_EQ(rig.fake(Camera::rightPillar).prerolls, 0);  // not ready: not prerolled
        EXPECT_EQ(rig.fake(Camera::front).prerolls, 1);
        // The start lead counts as no time; then the master runs from the host clock, capped.
        EXPECT_DOUBLE_EQ(rig.engine->masterTime(), c.target);
        rig.clock = 1.0 + 2;
        EXPECT_DOUBLE_EQ(rig.engine->masterTime(), std::min(c.target + 3, 180.0));
        rig.clock = 1000;
        EXPECT_DOUBLE_EQ(rig.engine->masterTime(), 180);
    }
}

TEST(PlaybackEngine, OnlyTheNewestOfQuickStartsCompletes) {
    Rig rig;
    int first = 0, second = 0;
    rig.engine->startSynchronized(10, 1, [&] { ++first; });
    rig.engine->startSynchronized(20, 1, [&] { ++second; });
    ASSERT_TRUE(spinUntil([&] { return second == 1; }));
    spinFor(0.05);  // a negative check: the superseded start does not complete meanwhile
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    for (FakePlayer* f : rig.fakes) EXPECT_EQ(f->starts.size(), 1u);  // playing began once
    EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 20);

    // A pause or an exact seek supersedes a start in flight too.
    int third = 0;
    rig.engine->startSynchronized(30, 1, [&] { ++third; });
    rig.engine->seek(40);  // not playing: an exact paused seek
    spinUntil([&] { return !rig.engine->isStarting(); });
    spinFor(0.05);  // a negative check: the superseded start does not complete meanwhile
    EXPECT_EQ(third, 0);
    EXPECT_FALSE(rig.engine->isPlaying());
}

TEST(PlaybackEngine, TransportClampsAndLandsWhereItShould) {
    {
        Rig rig(120);
        bool done = false;
        rig.engine->seek(1e9, [&] { done = true; });
        ASSERT_TRUE(spinUntil([&] { return done; }));
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 119.9);
        EXPECT_DOUBLE_EQ(rig.fake(Camera::back).seeks.back(), 119.9);
        rig.engine->seek(-5);
        rig.settle();
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 0);
        rig.engine->seek(50);
        rig.engine->seek(NAN);
        rig.settle();
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 0);
        rig.engine->step(-1);
        rig.settle();
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 0);
        rig.engine->step(3);
        rig.settle();
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 3 / 36.0);
    }
    {
        // Pause while paused changes nothing; a start in flight it stops, on the start's target.
        Rig rig;
        rig.engine->pause();
        spinFor(0.02);  // a negative check: nothing seeks meanwhile
        for (FakePlayer* f : rig.fakes) EXPECT_TRUE(f->seeks.empty());
        for (FakePlayer* f : rig.fakes) f->holdSeeks = true;
        bool started = false;
        rig.engine->startSynchronized(5, 1, [&] { started = true; });
        rig.engine->pause();
        ASSERT_TRUE(spinUntil([&] {
            for (FakePlayer* f : rig.fakes) f->releaseSeeks();
            return !rig.engine->isStarting();
        }));
        spinPosted();
        EXPECT_FALSE(started);
        EXPECT_FALSE(rig.engine->isPlaying());
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 5);
        for (FakePlayer* f : rig.fakes) EXPECT_TRUE(f->starts.empty());
    }
    {
        // Toggle during a start starts again at the same target.
        Rig rig;
        rig.engine->startSynchronized(7, 1, {});
        rig.engine->togglePlay();
        rig.settle();
        EXPECT_TRUE(rig.engine->isPlaying());
        EXPECT_DOUBLE_EQ(rig.fake(Camera::front).seeks.back(), 7);
        EXPECT_EQ(rig.fake(Camera::front).seeks.size(), 2u);
        rig.engine->togglePlay();  // playing: pauses at the master time and lands there exactly
        EXPECT_FALSE(rig.engine->isPlaying());
        EXPECT_TRUE(rig.engine->isStarting());
        rig.settle();
        EXPECT_DOUBLE_EQ(rig.fake(Camera::front).seeks.back(), 7);
    }
    {
        // A step while playing ends paused one frame after the position at the call.
        Rig rig;
        rig.start(10);
        rig.clock = 1.0 + 0.5;
        bool done = false;
        rig.engine->step(1, [&] { done = true; });
        EXPECT_FALSE(rig.engine->isPlaying());
        ASSERT_TRUE(spinUntil([&] { return done; }));
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 10.5 + 1 / 36.0);
        EXPECT_FALSE(rig.engine->isPlaying());
    }
}

// While playing, a rate change re-times every player from the playhead at once, without the
// seeks and prerolls of a start (the players keep what they have decoded).
TEST(PlaybackEngine, RateChangeRetimesThePlayersAtThePlayhead) {
    Rig rig;
    rig.engine->setRate(2);  // paused: only stored
    spinFor(0.02);  // a negative check: nothing seeks meanwhile
    EXPECT_EQ(rig.engine->rate(), 2.0f);
    EXPECT_TRUE(rig.fake(Camera::front).seeks.empty());
    rig.engine->setRate(1);
    rig.start(10);
    const size_t seeks = rig.fake(Camera::front).seeks.size();
    rig.clock = 1.0 + 30;
    rig.engine->setRate(2);
    EXPECT_TRUE(rig.engine->isPlaying());
    EXPECT_FALSE(rig.engine->isStarting());
    for (FakePlayer* f : rig.fakes) {
        EXPECT_EQ(f->seeks.size(), seeks);
        EXPECT_EQ(f->starts.back().rate, 2.0f);
        EXPECT_DOUBLE_EQ(f->starts.back().time.value_or(-1), 40);
        EXPECT_DOUBLE_EQ(f->starts.back().host, 31);
    }
    rig.clock += 1;
    EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 42);
}

TEST(PlaybackEngine, RateChangeOrSkimWhileAStartIsOnItsWay) {
    auto releaseAll = [](Rig& rig) {
        for (FakePlayer* f : rig.fakes) f->releaseSeeks();
    };
    {  // the new rate is the one playback begins at
        Rig rig;
        for (FakePlayer* f : rig.fakes) f->holdSeeks = true;
        bool started = false;
        rig.engine->startSynchronized(10, 1, [&] { started = true; });
        rig.engine->setRate(2);
        ASSERT_TRUE(spinUntil([&] {
            releaseAll(rig);
            return started;
        }));
        for (FakePlayer* f : rig.fakes) EXPECT_EQ(f->starts.back().rate, 2.0f);
        rig.clock += 0.1 + 1;
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 12);
    }
    {  // a skim begun then takes over, and its end resumes playback where it let go
        Rig rig;
        for (FakePlayer* f : rig.fakes) f->holdSeeks = true;
        bool started = false, resumed = false;
        rig.engine->play([&] { started = true; });
        rig.engine->beginSkim();
        rig.engine->skim(40);
        rig.engine->endSkim(45, [&] { resumed = true; });
        ASSERT_TRUE(spinUntil([&] {
            releaseAll(rig);
            return resumed;
        }));
        EXPECT_FALSE(started);
        EXPECT_TRUE(rig.engine->isPlaying());
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 45);
        for (FakePlayer* f : rig.fakes) EXPECT_EQ(f->starts.size(), 1u);
    }
}

TEST(PlaybackEngine, SyncTickNudgesAndHardResynchronises) {
    Rig rig;
    std::vector<QString> lines;
    rig.engine->log = [&](const QString& line) { lines.push_back(line); };
    rig.start(10);
    // Within 0.6 s of the shared start nothing is corrected.
    rig.clock = 1.0 + 0.5;
    rig.drift({0.4, 0.05, -0.08, 0.02, 0.006, 0.02});
    rig.engine->syncTick();
    for (FakePlayer* f : rig.fakes) EXPECT_TRUE(f->rates.empty() && f->starts.size() == 1);
    EXPECT_TRUE(lines.empty());

    // Two players were nudged earlier; give them a reason to be.
    rig.clock = 1.0 + 0.75;  // master 10.75, exact
    rig.drift({0, 0, 0, 0, 0.05, 0.05});
    rig.engine->syncTick();
    rig.drift({0.4, 0.05, -0.08, 0.02, 0.006, 0.02});
    rig.engine->syncTick();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "hard resync front err=400 ms");
    const FakePlayer::Start& resync = rig.fake(Camera::front).starts.back();
    EXPECT_EQ(resync.rate, 1.0f);
    EXPECT_NEAR(*resync.time, 10.75 + 0.12, 1e-9);
    EXPECT_NEAR(resync.host, 1.75 + 0.12, 1e-9);
    EXPECT_EQ(rig.fake(Camera::back).rates, std::vector<float>{0.9f});
    EXPECT_EQ(rig.fake(Camera::leftPillar).rates, std::vector<float>{1.12f});
    EXPECT_TRUE(rig.fake(Camera::leftRepeater).rates.empty());
    EXPECT_EQ(rig.fake(Camera::rightPillar).rates, (std::vector<float>{0.9f, 1.0f}));  // restored
    EXPECT_EQ(rig.fake(Camera::rightRepeater).rates, std::vector<float>{0.9f});      // stays nudged

    // The resynchronised camera is left alone for 1.0 s, then corrected again.
    rig.clock = 1.75 + 0.9;
    rig.drift({-0.5, 0, 0, 0, 0, 0});
    rig.engine->syncTick();
    EXPECT_EQ(lines.size(), 1u);
    rig.clock = 1.75 + 1.05;
    rig.drift({-0.5, 0, 0, 0, 0, 0});
    rig.engine->syncTick();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "hard resync front err=-500 ms");

    // A player whose time is not a number is left alone.
    rig.fake(Camera::back).time = NAN;
    const size_t before = rig.fake(Camera::back).rates.size();
    rig.engine->syncTick();
    EXPECT_EQ(rig.fake(Camera::back).rates.size(), before);

    // Nothing is corrected while a seek is in flight.
    for (FakePlayer* f : rig.fakes) f->holdSeeks = true;
    rig.engine->seek(50);
    rig.clock += 5;
    rig.drift({0.2, 0.2, 0.2, 0.2, 0.2, 0.2});
    rig.engine->syncTick();
    EXPECT_EQ(rig.fake(Camera::leftRepeater).rates.size(), 0u);
}

// The six cameras skip pictures alike: as many as the slowest needs at the rate of a start or a
// rate change (and no more where all keep up again), and more once one falls behind while
// playing, never fewer until the next start.
TEST(PlaybackEngine, AllCamerasSkipAlikeAsTheSlowestNeeds) {
    Rig rig;
    auto told = [&] {
        std::vector<Decoding> last;
        for (FakePlayer* f : rig.fakes) last.push_back(f->decodings.empty() ? Decoding::every : f->decodings.back());
        return last;
    };
    auto alike = [](Decoding d) { return std::vector<Decoding>(6, d); };
    // The big front camera cannot decode every picture above 2x, nor the references above 3x.
    rig.fake(Camera::front).needs = [](float rate) {
        return rate > 3 ? Decoding::keys : rate > 2 ? Decoding::references : Decoding::every;
    };
    rig.start(10);
    EXPECT_EQ(told(), alike(Decoding::every));
    for (const auto& [rate, decoding] : {std::pair{4.0f, Decoding::keys}, std::pair{2.5f, Decoding::references},
                                         std::pair{1.0f, Decoding::every}}) {
        rig.engine->setRate(rate);
        EXPECT_EQ(told(), alike(decoding)) << rate;
        EXPECT_EQ(rig.engine->decoding(), decoding) << rate;
    }
    rig.start(20, 4);
    EXPECT_EQ(told(), alike(Decoding::keys));
    rig.start(20, 1);
    EXPECT_EQ(told(), alike(Decoding::every));
    const size_t changes = rig.fake(Camera::back).decodings.size();

    // Playing, a camera that falls behind takes all six down with it, also while the players
    // settle after the start; its recovery does not bring them back.
    rig.clock += 0.2;
    rig.drift({});
    rig.engine->syncTick();
    EXPECT_EQ(rig.fake(Camera::back).decodings.size(), changes);  // nothing to change
    rig.fake(Camera::rightPillar).toKeepUp = Decoding::references;
    rig.engine->syncTick();
    EXPECT_EQ(told(), alike(Decoding::references));
    rig.fake(Camera::rightPillar).toKeepUp = Decoding::every;
    rig.engine->syncTick();
    EXPECT_EQ(told(), alike(Decoding::references));
    // Nor while a start is on its way.
    for (FakePlayer* f : rig.fakes) f->holdSeeks = true;
    rig.engine->seek(30);
    rig.fake(Camera::rightPillar).toKeepUp = Decoding::keys;
    rig.engine->syncTick();
    EXPECT_EQ(told(), alike(Decoding::every));  // chosen afresh for the start at 1x
}

// Each camera keeps up on its own, but the six share the processor: together they decode within
// the cores they may take, skipping more where they would not.
TEST(PlaybackEngine, TheSixDecodeTogetherWithinTheCoresTheyMayTake) {
    Rig rig(180, 2);
    // One thread's worth at 1x: the big front 0.3, the others 0.07 each; half of it for the
    // reference pictures.
    for (FakePlayer* f : rig.fakes) {
        const double atOne = f == &rig.fake(Camera::front) ? 0.3 : 0.07;
        f->cores = [atOne](float rate, Decoding d) {
            return d == Decoding::keys ? 0 : atOne * rate * (d == Decoding::references ? 0.5 : 1);
        };
    }
    for (const auto& [rate, decoding] : {std::pair{1.0f, Decoding::every}, std::pair{3.0f, Decoding::every},
                                         std::pair{3.5f, Decoding::references}, std::pair{8.0f, Decoding::keys}}) {
        rig.start(10, rate);
        EXPECT_EQ(rig.engine->decoding(), decoding) << "start at " << rate;
    }
    rig.engine->setRate(2);
    EXPECT_EQ(rig.engine->decoding(), Decoding::every);
    rig.engine->setRate(4);
    EXPECT_EQ(rig.engine->decoding(), Decoding::references);

    // At 1x every picture, while each keeps up, though the six together take more.
    for (FakePlayer* f : rig.fakes) f->cores = [](float rate, Decoding d) { return d == Decoding::keys ? 0 : 0.5 * rate; };
    rig.start(10, 1);
    EXPECT_EQ(rig.engine->decoding(), Decoding::every);
    rig.start(10, 1.5);
    EXPECT_EQ(rig.engine->decoding(), Decoding::keys);
}

TEST(PlaybackEngine, ReachingTheEndPausesAndReportsOnce) {
    Rig rig;
    int ended = 0;
    rig.engine->onEnded = [&] { ++ended; };
    rig.start(179);
    rig.clock = 1.0 + 0.96;  // 179.96: not yet
    rig.drift({});
    rig.engine->syncTick();
    EXPECT_TRUE(rig.engine->isPlaying());
    rig.clock = 1.0 + 0.97;
    rig.engine->syncTick();
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(ended, 1);
    rig.engine->syncTick();
    rig.settle();
    rig.engine->syncTick();
    EXPECT_EQ(ended, 1);
    EXPECT_NEAR(rig.fake(Camera::front).seeks.back(), 179.97, 1e-9);  // paused exactly there
}

TEST(PlaybackEngine, SkimmingChasesWithOneSeekPerCameraInFlight) {
    Rig rig;
    FakePlayer& busy = rig.fake(Camera::leftPillar);
    busy.holdSeeks = true;
    rig.engine->skim(30);  // not skimming: the playhead moves, nobody seeks
    spinFor(0.02);  // a negative check: nothing seeks meanwhile
    EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 30);
    for (FakePlayer* f : rig.fakes) EXPECT_TRUE(f->seeks.empty());
    bool ended = false;
    rig.engine->endSkim(31, [&] { ended = true; });  // without beginSkim: nothing
    spinFor(0.02);  // a negative check: it does not end meanwhile
    EXPECT_FALSE(ended);

    rig.engine->beginSkim();
    EXPECT_TRUE(rig.engine->isSkimming());
    std::vector<double> targets;
    for (int i = 1; i <= 10; ++i) {
        targets.push_back(10.0 * i);
        rig.engine->skim(10.0 * i);
        EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 10.0 * i);
        spinUntil([&] { return rig.fake(Camera::front).seeks.size() == size_t(i); });
        spinFor(0.005);
    }
    EXPECT_EQ(rig.fake(Camera::front).seeks, targets);
    EXPECT_EQ(rig.fake(Camera::front).seekTolerances.back(), 0.5);
    EXPECT_EQ(busy.seeks, std::vector<double>{10});
    busy.releaseSeeks();
    spinUntil([&] { return busy.seeks.size() == 2; });
    EXPECT_EQ(busy.seeks, (std::vector<double>{10, 100}));
    busy.releaseSeeks();
    spinFor(0.02);  // a negative check: nothing seeks meanwhile
    EXPECT_EQ(busy.seeks.size(), 2u);  // caught up: no further seek

    rig.engine->endSkim(55, [&] { ended = true; });
    busy.releaseSeeks();
    ASSERT_TRUE(spinUntil([&] {
        busy.releaseSeeks();
        return ended;
    }));
    EXPECT_FALSE(rig.engine->isSkimming());
    EXPECT_FALSE(rig.engine->isPlaying());
    EXPECT_EQ(rig.fake(Camera::front).seekTolerances.back(), 0);
    EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 55);
}

TEST(PlaybackEngine, SkimDuringPlaybackResumesAtTheEnd) {
    Rig rig;
    rig.start(10);
    rig.engine->beginSkim();
    EXPECT_FALSE(rig.engine->isPlaying());
    rig.engine->skim(70);
    bool resumed = false;
    rig.engine->endSkim(80, [&] {
        resumed = true;
        EXPECT_TRUE(rig.engine->isPlaying());
    });
    ASSERT_TRUE(spinUntil([&] { return resumed; }));
    EXPECT_DOUBLE_EQ(rig.engine->currentTime(), 80);
}

TEST(PlaybackEngine, CameraChoiceIsReportedOnEveryAssignment) {
    Rig rig;
    std::vector<Camera> shown;
    rig.engine->onMainChange = [&](Camera c) { shown.push_back(c); };
    rig.engine->setMainCamera(Camera::leftPillar);
    rig.engine->setMainCamera(Camera::leftPillar);
    rig.engine->cutIn(Camera::back);
    EXPECT_EQ(rig.engine->displayedMain(), Camera::back);
    rig.engine->releaseCutIn();
    EXPECT_EQ(shown, (std::vector<Camera>{Camera::leftPillar, Camera::leftPillar, Camera::back, Camera::leftPillar}));
}
