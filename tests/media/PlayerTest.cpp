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
#include <QTemporaryDir>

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
    const TestRecording& r = TestRecording::standard();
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

TEST(Player, TolerantSeekMayLandOnANearbyKeyFrame) {
    const TestRecording& r = TestRecording::standard();
    Player player(compositionOf(r, Camera::front));
    struct Case { double t, tolerance; };
    for (const Case& c : {Case{1.2, 0.5}, Case{0.6, 0.5}, Case{4.5, 0.6}}) {
        ASSERT_TRUE(seekAndWait(player, c.t, c.tolerance));
        const auto frame = player.currentFrame();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frameNumber(frame) % 36, 0) << c.t;  // a key picture every second
        // The playhead moved to that key picture: its time in the file, placed on the timeline.
        const Slot& slot = r.timeline.slots[size_t(r.timeline.slotIndex(c.t))];
        const double landed = slot.startSec() + frameNumber(frame) / 36.0 - EventLoader::skip().seconds();
        EXPECT_NEAR(player.currentTime().seconds(), landed, 1e-6) << c.t;
        EXPECT_LE(std::abs(landed - c.t), c.tolerance + 1e-6) << c.t;
    }
    // No key frame within the tolerances: exact.
    ASSERT_TRUE(seekAndWait(player, 0.7, 0.1));
    EXPECT_EQ(frameNumber(player.currentFrame()), r.expectedFrame(Camera::front, 0.7));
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
    spinFor(0.1);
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
        if (i % 3 == 0) spinFor(0.002 * i);
    }
    spinFor(0.05);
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
