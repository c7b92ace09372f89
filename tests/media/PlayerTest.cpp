// The real player on generated clips whose pictures carry their frame numbers.
#include "core/EventLoader.h"
#include "media/ClipDecoder.h"
#include "media/FrameScaler.h"
#include "media/Player.h"
#include "platform/HostClock.h"
#include "support/EventLoop.h"
#include "support/TestRecording.h"

#include "ClipWriter.h"
#include "FrameBarcode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <numeric>
#include <optional>

namespace {
const MediaTime zero = MediaTime::zero();

// One camera's clips end to end, black where it has none.
Composition compositionOf(const TestRecording& recording, Camera camera) {
    Composition composition;
    for (const Slot& slot : recording.timeline.slots) {
        const auto url = slot.urls.find(camera);
        if (url == slot.urls.end()) {
            composition.appendEmpty(slot.length);
            continue;
        }
        const Asset& asset = recording.assets[url->second];
        EXPECT_TRUE(composition.appendRange(asset, asset.start + EventLoader::skip(), slot.length));
        composition.setPicture(asset.naturalSize, asset.rotation);
    }
    return composition;
}

// Seeks and waits for the completion; answers whether it finished.
bool seekAndWait(Player& player, double t, double tolerance = 0) {
    std::optional<bool> finished;
    player.seek(cm(t), cm(tolerance), cm(tolerance), [&](bool f) { finished = f; });
    EXPECT_TRUE(spinUntil([&] { return finished.has_value(); }, 20)) << t;
    return finished.value_or(false);
}

// Three 2 s clips at 30 fps with two B-pictures between references: decode order differs from
// display order and each file carries an edit list hiding the reorder delay.
const TestRecording& reordered() {
    static const TestRecording r([] {
        TestRecording::Plan plan;
        plan.fps = 30;
        plan.bFrames = 2;
        return plan;
    }());
    return r;
}

MediaTime hostIn(double seconds) {
    return MediaTime(HostClock::nowNanos() + int64_t(seconds * 1e9), 1000000000);
}
}  // namespace

TEST(Player, BecomesReadyShowingTheFirstPicture) {
    const TestRecording& r = TestRecording::standard();
    Player player(compositionOf(r, Camera::front));
    EXPECT_EQ(player.status(), AbstractPlayer::Status::readyToPlay);
    ASSERT_TRUE(spinUntil([&] { return player.itemStatus() == AbstractPlayer::Status::readyToPlay; }, 20));
    EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(Camera::front, 0));
    EXPECT_EQ(player.currentTime(), zero);
    EXPECT_EQ(player.presentationSize(), QSize(320, 208));
}

TEST(Player, ExactSeekShowsThePictureOnScreenAtThatTime) {
    for (const TestRecording* footage : {&TestRecording::standard(), &reordered()}) {
    const TestRecording& r = *footage;
    const double slot = r.timeline.slots[1].startSec(), last = r.timeline.slots[2].startSec();
    const double end = r.timeline.totalSec();
    for (Camera camera : {Camera::front, Camera::back}) {
        Player player(compositionOf(r, camera));
        for (double t : {0.5, 0.0, 1.0, slot - 0.001, slot, slot + 1.0, last - 0.001, last, last + 0.51, end - 0.001}) {
            ASSERT_TRUE(seekAndWait(player, t));
            EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(camera, t)) << Cameras::key(camera).toStdString() << " " << t;
            EXPECT_NEAR(player.currentTime().seconds(), t, 1e-6);
        }
        // At the very end the last picture stays.
        ASSERT_TRUE(seekAndWait(player, end + 5));
        EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(camera, end - 0.001));
        EXPECT_NEAR(player.currentTime().seconds(), end, 1e-6);
    }
    }
}

// With B-pictures the file's index gives decode times: the key picture is found by the time it
// is shown, not one second early.
TEST(Player, TolerantSeekMayLandOnANearbyKeyFrame) {
    for (const TestRecording* footage : {&TestRecording::standard(), &reordered()}) {
        const TestRecording& r = *footage;
        const int fps = int(r.assets.begin()->frameRate);
        Player player(compositionOf(r, Camera::front));
        struct Case { double t, tolerance; };
        for (const Case& c : {Case{1.2, 0.5}, Case{0.6, 0.5}, Case{4.5, 0.6}}) {
            ASSERT_TRUE(seekAndWait(player, c.t, c.tolerance));
            const auto frame = player.currentFrame();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frameNumber(frame) % fps, 0) << fps << " " << c.t;  // a key picture every second
            // The playhead moved to that key picture: its time in the file, placed on the timeline.
            const Slot& slot = r.timeline.slots[size_t(r.timeline.slotIndex(c.t))];
            const double landed = slot.startSec() + frameNumber(frame) / double(fps) - EventLoader::skip().seconds();
            EXPECT_NEAR(player.currentTime().seconds(), landed, 1e-6) << fps << " " << c.t;
            EXPECT_LE(std::abs(landed - c.t), c.tolerance + 1e-6) << fps << " " << c.t;
        }
        // No key frame within the tolerances: exact.
        ASSERT_TRUE(seekAndWait(player, 0.7, 0.1));
        EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(Camera::front, 0.7));
    }
}

TEST(Player, PlaysThroughAnEmptyStretchInBlackKeepingTime) {
    const TestRecording& r = TestRecording::standard();
    const double gapStart = r.timeline.slots[1].startSec(), gapEnd = r.timeline.slots[2].startSec();
    Player player(compositionOf(r, Camera::back));
    ASSERT_TRUE(seekAndWait(player, gapStart - 0.4));
    bool primed = false;
    player.preroll(1, [&](bool finished) { primed = finished; });
    ASSERT_TRUE(spinUntil([&] { return primed; }, 20));
    player.setRate(1, std::nullopt, hostIn(0.05));
    ASSERT_TRUE(spinUntil([&] { return player.currentTime().seconds() > gapStart + 0.3; }, 20));
    EXPECT_EQ(player.currentFrame(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return player.currentTime().seconds() > gapEnd + 0.3; }, 20));
    ASSERT_TRUE(spinUntil([&] { return frameNumber(player.currentFrame()) > r.expectedFrame(Camera::back, gapEnd + 0.2); }, 20));
}

TEST(Player, ScheduledStartWaitsForItsHostTimeAndPausesAtTheEnd) {
    const TestRecording& r = TestRecording::standard();
    const double end = r.timeline.totalSec();
    Player player(compositionOf(r, Camera::leftPillar));
    ASSERT_TRUE(seekAndWait(player, end - 0.6));
    player.setRate(1, std::nullopt, hostIn(0.3));
    EXPECT_NEAR(player.currentTime().seconds(), end - 0.6, 1e-6);  // still before its host time
    EXPECT_EQ(player.rate(), 1.0f);
    ASSERT_TRUE(spinUntil([&] { return player.rate() == 0; }, 20));
    EXPECT_NEAR(player.currentTime().seconds(), end, 1e-6);
    EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(Camera::leftPillar, end - 0.001));
    EXPECT_GT(player.stats().presented, 0);
}

TEST(Player, StartAtAGivenTimeRepositionsFirst) {
    const TestRecording& r = TestRecording::standard();
    Player player(compositionOf(r, Camera::rightRepeater));
    ASSERT_TRUE(spinUntil([&] { return player.itemStatus() == AbstractPlayer::Status::readyToPlay; }, 20));
    player.setRate(1, cm(3.0), hostIn(0.2));
    ASSERT_TRUE(spinUntil([&] { return player.currentTime().seconds() > 3.3; }, 20));
    ASSERT_TRUE(spinUntil([&] { return frameNumber(player.currentFrame()) >= r.expectedFrame(Camera::rightRepeater, 3.3); }, 20));
    player.pause();
    const double at = player.currentTime().seconds();
    spinFor(0.1);  // a negative check: paused, it stays
    EXPECT_NEAR(player.currentTime().seconds(), at, 1e-6);
}

TEST(Player, ANewerRequestInterruptsTheOlder) {
    const TestRecording& r = TestRecording::standard();
    Player player(compositionOf(r, Camera::front));
    std::vector<std::pair<int, bool>> calls;
    bool primed = false;
    player.preroll(1, [&](bool f) { calls.push_back({0, f}); });
    player.seek(cm(1.0), zero, zero, [&](bool f) { calls.push_back({1, f}); });
    player.seek(cm(4.2), zero, zero, [&](bool f) { calls.push_back({2, f}); });
    player.preroll(1, [&](bool f) { primed = f; });
    ASSERT_TRUE(spinUntil([&] { return calls.size() == 3 && primed; }, 20));
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, true}}));
    EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(Camera::front, 4.2));
}

TEST(Player, DestroyingMidSeekIsSafeAndDropsTheCompletion) {
    const TestRecording& r = TestRecording::standard();
    const Composition composition = compositionOf(r, Camera::front);
    std::vector<std::vector<bool>> calls(12);
    for (int i = 0; i < 12; ++i) {
        Player player(composition);
        player.seek(cm(0.4 * i), zero, zero, [&calls, i](bool f) { calls[size_t(i)].push_back(f); });
        if (i % 2) player.setRate(1, cm(2.0), hostIn(0));  // interrupts the seek
        if (i % 3 == 0) spinFor(0.002 * i);  // some destroyed later in their seek
    }
    spinFor(0.05);  // a negative check: the dropped completions do not come meanwhile
    for (int i = 0; i < 12; ++i) {
        if (i % 2) EXPECT_EQ(calls[size_t(i)], std::vector<bool>{false}) << i;
        else EXPECT_TRUE(calls[size_t(i)].empty() || calls[size_t(i)] == std::vector<bool>{true}) << i;
    }
}

TEST(Player, AFileGoneAfterLoadingFailsTheItemAndShowsBlack) {
    const TestRecording& r = TestRecording::standard();
    QTemporaryDir dir;
    const QString copy = dir.filePath("gone.mp4");
    const QString original = r.timeline.slots[0].urls.at(Camera::front);
    ASSERT_TRUE(QFile::copy(original, copy));
    Asset asset = Asset::load(copy);
    ASSERT_TRUE(asset.ok());
    Composition composition;
    ASSERT_TRUE(composition.appendRange(asset, asset.start + EventLoader::skip(), cm(1.5)));
    ASSERT_TRUE(QFile::remove(copy));
    Player player(composition);
    ASSERT_TRUE(spinUntil([&] { return player.itemStatus() == AbstractPlayer::Status::failed; }, 20));
    EXPECT_TRUE(player.itemError().contains("gone.mp4")) << player.itemError().toStdString();
    EXPECT_EQ(player.currentFrame(), nullptr);
    ASSERT_TRUE(seekAndWait(player, 1.0));  // still answers, and keeps time
    EXPECT_NEAR(player.currentTime().seconds(), 1.0, 1e-6);
}

TEST(Composition, RefusesRangesOutsideTheTrack) {
    Asset asset;
    asset.path = "/f/a.mp4";
    asset.start = MediaTime::zero();
    asset.duration = cm(60);
    Composition c;
    EXPECT_FALSE(c.appendRange(asset, cm(0.05), cm(60)));   // runs past the end
    EXPECT_FALSE(c.appendRange(asset, cm(-1), cm(10)));
    EXPECT_FALSE(c.appendRange(asset, cm(1), zero));
    EXPECT_TRUE(c.appendRange(asset, cm(0.05), cm(59.95)));
    c.appendEmpty(cm(10));
    EXPECT_EQ(c.duration(), cm(69.95));
    struct Case { double t; int segment; };
    for (const Case& k : {Case{0, 0}, Case{59.9499, 0}, Case{59.95, 1}, Case{69.9, 1}, Case{69.95, -1}, Case{-1, -1}})
        EXPECT_EQ(c.segmentAt(cm(k.t)), k.segment) << k.t;
    Asset failed = asset;
    failed.error = "no video track";
    EXPECT_FALSE(c.appendRange(failed, cm(0.05), cm(1)));
}

TEST(FrameScaler, ConvertsTheShownPartAtTheShownSize) {
    const TestRecording& r = TestRecording::standard();
    Player player(compositionOf(r, Camera::back));
    ASSERT_TRUE(seekAndWait(player, 1.0));
    const auto frame = player.currentFrame();
    ASSERT_TRUE(frame);
    FrameScaler scaler;
    const QImage half = scaler.scale(frame->picture.get(), QSize(160, 104));
    EXPECT_EQ(half.size(), QSize(160, 104));
    EXPECT_EQ(FrameBarcode::read(half), r.expectedFrame(Camera::back, 1.0));
    // The left half only: the barcode's white guard cell is its first column of cells.
    const QImage left = scaler.scale(frame->picture.get(), QRect(0, 0, 160, 208), QSize(80, 104));
    EXPECT_EQ(left.size(), QSize(80, 104));
    EXPECT_GT(qGray(left.pixel(2, 2)), 200);
    EXPECT_TRUE(scaler.scale(nullptr, QSize(10, 10)).isNull());
}


// The car's 1448-wide picture at its own size: swscale writes whole blocks past the end of a row,
// so the image has room for them (valgrind showed the write past the last row).
TEST(FrameScaler, ConvertsACarPictureAtItsOwnSize) {
    QTemporaryDir dir;
    ClipPlan clip;
    clip.width = 1448;
    clip.height = 938;
    clip.seconds = 2 / 36.0;
    const QString path = dir.filePath("front.mp4");
    ASSERT_TRUE(ClipWriter::write(path, clip).ok());
    ClipDecoder decoder(path, 1);
    av::Frame frame;
    ASSERT_EQ(decoder.read(frame), ClipDecoder::Result::frame);
    FrameScaler scaler;
    for (QSize size : {QSize(1448, 938), QSize(1447, 937), QSize(724, 469)}) {
        const QImage image = scaler.scale(frame.get(), size);
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(FrameBarcode::read(image), 0) << size.width();
    }
}

namespace {
// The frame numbers a player presents, as it presents them.
struct Presented {
    explicit Presented(Player& player) {
        QObject::connect(&player, &AbstractPlayer::frameChanged, &player, [this, &player] {
            std::lock_guard guard(lock);
            frames.push_back(frameNumber(player.currentFrame()));
        }, Qt::DirectConnection);
    }
    std::vector<int> take() {
        std::lock_guard guard(lock);
        return std::exchange(frames, {});
    }
    std::mutex lock;
    std::vector<int> frames;
};

void playFrom(Player& player, double t) {
    ASSERT_TRUE(seekAndWait(player, t));
    bool primed = false;
    player.preroll(1, [&](bool finished) { primed = finished; });
    ASSERT_TRUE(spinUntil([&] { return primed; }, 20));
    player.setRate(1, std::nullopt, hostIn(0));
}
}  // namespace

// A player whose clock runs ahead of its decoder never shows the pictures that are already past:
// it drops them, decoded or queued, and shows the one due.
TEST(Player, FallenBehindItDropsPastPicturesToCatchUp) {
    const TestRecording& r = TestRecording::standard();
    Player player(compositionOf(r, Camera::front));
    playFrom(player, 0.2);
    ASSERT_TRUE(spinUntil([&] { return player.currentTime().seconds() > 0.4; }, 20));
    Presented presented(player);
    const double jump = player.currentTime().seconds() + 1.2;
    player.setRate(1, std::nullopt, hostIn(-1.2));  // the clock is 1.2 s ahead of the pictures
    ASSERT_TRUE(spinUntil([&] { return player.currentTime().seconds() > jump + 0.3; }, 20));
    const std::vector<int> frames = presented.take();
    ASSERT_FALSE(frames.empty());
    for (int frame : frames) EXPECT_GE(frame, r.expectedFrame(Camera::front, jump) - 1);
    EXPECT_GT(player.stats().dropped, 30);
}

// A new rate from where the player is keeps its decoded pictures: it goes on playing without
// landing a seek first.
TEST(Player, ARateChangeAtThePlayheadKeepsTheQueuedPictures) {
    const TestRecording& r = TestRecording::standard();
    Player player(compositionOf(r, Camera::front));
    ASSERT_TRUE(seekAndWait(player, 0.5));
    bool primed = false;
    player.preroll(2, [&](bool finished) { primed = finished; });  // the queue is full
    ASSERT_TRUE(spinUntil([&] { return primed; }, 20));
    const auto shown = player.currentFrame();
    player.setRate(2, cm(0.5), hostIn(0));
    EXPECT_EQ(player.timeControlStatus(), AbstractPlayer::TimeControl::playing);  // no seek to land
    EXPECT_EQ(player.currentFrame(), shown);
    const double from = player.currentTime().seconds();
    ASSERT_TRUE(spinUntil([&] { return player.currentTime().seconds() > from + 0.6; }, 20));
    EXPECT_EQ(player.rate(), 2.0f);
    // Far from what it holds, the same call seeks there.
    player.setRate(1, cm(4.5), hostIn(0));
    EXPECT_EQ(player.timeControlStatus(), AbstractPlayer::TimeControl::waiting);
    ASSERT_TRUE(spinUntil([&] { return frameNumber(player.currentFrame()) >= r.expectedFrame(Camera::front, 4.5); }, 20));
}

// Exact seeks onto pictures the player has decoded already (a step on, a time within the picture
// on screen) land on the picture at that time as seeks that decode do, and so do steps back.
TEST(Player, ExactSeeksNearbyLandOnThePictureAtTheirTime) {
    for (const TestRecording* footage : {&TestRecording::standard(), &reordered()}) {
        const TestRecording& r = *footage;
        const double picture = 1 / r.assets.begin()->frameRate;
        Player player(compositionOf(r, Camera::front));
        double t = 0.4;
        for (double by : {0.0, 1.0, 1.0, 0.5, 2.0, 1.0, -1.0, -3.0, 4.0}) {
            t += by * picture;
            ASSERT_TRUE(seekAndWait(player, t)) << t;
            EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(Camera::front, t)) << t;
            EXPECT_NEAR(player.currentTime().seconds(), t, 1e-6);
            spinFor(0.02);  // the decoder moves on meanwhile
        }
    }
}

// Told to decode key pictures only, a playing player shows those (and the first pictures of each
// clip, where it lands exactly), each until the next; paused, it decodes every picture again.
TEST(Player, DecodingKeyPicturesOnlyItShowsThemAtTheirTime) {
    const TestRecording& r = TestRecording::standard();
    Player player(compositionOf(r, Camera::front));
    ASSERT_TRUE(seekAndWait(player, 0.2));
    player.setDecoding(Decoding::keys);
    Presented presented(player);
    player.setRate(4, std::nullopt, hostIn(0));
    const double second = r.timeline.slots[1].startSec();
    ASSERT_TRUE(spinUntil([&] { return player.currentTime().seconds() > second + 1.2; }, 20));
    player.pause();
    std::vector<int> frames = presented.take();
    const int fps = int(r.assets.begin()->frameRate);
    // Past the pictures decoded before it was told (the queue's and the one the reader holds).
    const auto key = std::find_if(frames.begin(), frames.end(), [&](int f) { return f % fps == 0; });
    ASSERT_LE(key - frames.begin(), std::ptrdiff_t(Player::lowWater + 2));
    frames.erase(frames.begin(), key);
    // At the join it lands on the clip's first picture and shows the one after it, and those its
    // decoder's threads had under way by then (a loaded machine gets it more threads).
    const int clipStart = r.expectedFrame(Camera::front, second);
    const int joinEnd = clipStart + Player::maxDecoderThreads;
    for (int frame : frames) EXPECT_TRUE(frame % fps == 0 || (frame >= clipStart && frame <= joinEnd)) << frame;
    EXPECT_LT(frames.size(), 8u + Player::maxDecoderThreads - 1);
    // Paused at a time between key pictures, it shows the picture of that time.
    const double at = second + 0.5;
    ASSERT_TRUE(seekAndWait(player, at));
    EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(Camera::front, at));
    ASSERT_TRUE(seekAndWait(player, at + 1 / double(fps)));
    EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(Camera::front, at) + 1);
}

// A decoder that changes its thread count does so at a key picture, handing out every picture
// once and in order, with and without B-pictures.
TEST(ClipDecoder, ChangingThreadsLosesNoPicture) {
    for (const TestRecording* footage : {&TestRecording::standard(), &reordered()}) {
        const QString path = footage->timeline.slots[0].urls.at(Camera::front);
        ClipDecoder decoder(path, 1);
        std::vector<int> frames;
        av::Frame frame;
        while (decoder.read(frame) == ClipDecoder::Result::frame) {
            frames.push_back(FrameBarcode::read(frame->data[0], frame->width, frame->height, frame->linesize[0]));
            if (frames.size() == 10) decoder.setThreads(3);  // from the key picture a second in
        }
        std::vector<int> all(frames.size());
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(frames, all);
        EXPECT_EQ(int(frames.size()), int(std::lround(2 * footage->assets.begin()->frameRate)));
        EXPECT_EQ(decoder.threads(), 3);
    }
}

namespace {
int barcodeOf(const av::Frame& frame) {
    return FrameBarcode::read(frame->data[0], frame->width, frame->height, frame->linesize[0]);
}

// The frame numbers a decoder hands out to the end, `change` telling it what to decode after
// each picture (by how many it has read).
std::vector<int> readAll(ClipDecoder& decoder, const std::function<std::optional<Decoding>(size_t)>& change) {
    std::vector<int> frames;
    av::Frame frame;
    while (decoder.read(frame) == ClipDecoder::Result::frame) {
        frames.push_back(barcodeOf(frame));
        if (const auto d = change(frames.size())) decoder.setDecoding(*d);
    }
    return frames;
}

std::vector<int> range(int from, int to) {
    std::vector<int> all(size_t(to - from));
    std::iota(all.begin(), all.end(), from);
    return all;
}
}  // namespace

// A decoder told to skip pictures leaves them out at once and decodes them again from the next
// key picture; key pictures only, or the reference pictures only where B-pictures nothing refers
// to lie between them. Pictures skipped up to the end still end the file as read to its end. An
// exact seek still lands on its own picture.
TEST(ClipDecoder, SkipsWhatItIsToldAndTakesTheRestBackAtAKeyPicture) {
    const QString plain = TestRecording::standard().timeline.slots[0].urls.at(Camera::front);  // 36 fps, 2 s
    const QString bPictures = reordered().timeline.slots[0].urls.at(Camera::front);             // 30 fps, 2 s
    const auto after = [](size_t count, Decoding d) {
        return [=](size_t read) { return read == count ? std::optional(d) : std::nullopt; };
    };
    struct Case {
        const char* name;
        QString path;
        Decoding from;
        std::function<std::optional<Decoding>(size_t)> change;
        std::vector<int> frames;
    };
    std::vector<int> keysThenEvery{0};
    for (int f : range(36, 72)) keysThenEvery.push_back(f);
    const Case cases[] = {
        {"keys, then every picture", plain, Decoding::keys, after(1, Decoding::every), keysThenEvery},
        {"every picture, then keys", plain, Decoding::every, after(41, Decoding::keys), range(0, 41)},
        {"references without B-pictures", plain, Decoding::references, after(0, Decoding::every), range(0, 72)},
        {"keys with B-pictures", bPictures, Decoding::keys, after(0, Decoding::every), {0, 30}},
    };
    for (const Case& c : cases) {
        ClipDecoder decoder(c.path, 1);
        decoder.setDecoding(c.from);
        EXPECT_EQ(readAll(decoder, c.change), c.frames) << c.name;
        av::Frame end;
        EXPECT_EQ(decoder.read(end), ClipDecoder::Result::endOfFile) << c.name;
    }

    // References only: the B-pictures nothing refers to are skipped, every other picture is whole.
    ClipDecoder references(bPictures, 1);
    references.setDecoding(Decoding::references);
    const std::vector<int> kept = readAll(references, after(0, Decoding::every));
    EXPECT_GT(references.disposableShare(), 0.3);
    EXPECT_LT(kept.size(), 45u);
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
    EXPECT_EQ(std::count(kept.begin(), kept.end(), -1), 0);  // nothing decoded from a missing reference
    for (int key : {0, 30}) EXPECT_EQ(std::count(kept.begin(), kept.end(), key), 1);

    // Skipping key pictures only, an exact seek still decodes its way to its picture.
    for (const auto& [path, fps] : {std::pair{plain, 36}, std::pair{bPictures, 30}}) {
        ClipDecoder decoder(path, 1);
        decoder.setDecoding(Decoding::keys);
        const int64_t picture = decoder.pictureTicks();
        ASSERT_TRUE(decoder.seekExact(17 * picture + picture / 2));
        // Then the pictures decoded ahead while it reordered, and the next key picture.
        const std::vector<int> frames = readAll(decoder, [](size_t) { return std::nullopt; });
        ASSERT_GE(frames.size(), 3u) << fps;
        EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 2), (std::vector<int>{17, 18})) << fps;
        EXPECT_EQ(frames.back(), fps);
        EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end())) << fps;
    }
}

// Closing a player never waits for a read that does not return (a drive that stopped
// answering): a pipe that gives a clip's first bytes and then nothing stands in for one.
TEST(Player, ClosingDoesNotWaitForAStalledRead) {
    const TestRecording& r = TestRecording::standard();
    const QString original = r.timeline.slots[0].urls.at(Camera::front);
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4096);
    QTemporaryDir dir;
    const QByteArray pipe = QFile::encodeName(dir.filePath("stalled.mp4"));
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    // Camera files are opened as regular files only, so the pipe is refused before FFmpeg reads
    // it; should it ever be read, its writer stalls the read. Either way closing must not wait.
    // The refusal closes the pipe under its writer: that write fails instead of ending the test.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const auto restore = qScopeGuard([&] { sigaction(SIGPIPE, &previous, nullptr); });
    std::promise<void> release;
    std::thread writer([&, done = release.get_future()] {
        // Waits for a reader without blocking: a player closed before it opened the pipe has none.
        int fd = -1;
        while ((fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK)) < 0) {
            if (done.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) return;
        }
        [[maybe_unused]] const ssize_t written = ::write(fd, head.constData(), size_t(head.size()));
        done.wait_for(std::chrono::seconds(10));  // a broken close lets go after a while
        ::close(fd);
    });
    Asset asset = r.assets[original];
    asset.path = QFile::decodeName(pipe);
    Composition composition;
    ASSERT_TRUE(composition.appendRange(asset, asset.start + EventLoader::skip(), cm(1)));
    auto player = std::make_unique<Player>(composition);
    // Its decoder has refused the pipe, or is in the read that does not return.
    spinUntil([&] { return player->itemStatus() == AbstractPlayer::Status::failed; }, 2);
    const double from = HostClock::now();
    player.reset();
    EXPECT_LT(HostClock::now() - from, 5.0);
    release.set_value();
    writer.join();
}
