// The driving-data reader, the asset probe and the loader on clips the footage generator wrote.
#include "ClipWriter.h"
#include "DriveState.h"
#include "FootageFixtures.h"
#include "FootageTree.h"
#include "core/EventLoader.h"
#include "core/Telemetry.h"
#include "media/Asset.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

// The i-th record must hold the drive's state at driveStart + i / fps: at 36 pictures a second,
// record 18 belongs to 30.5 s. Values are compared without tolerance, so rounding between writing
// and reading fails the test.
TEST(GeneratedClip, ReaderGivesBackEveryRecordWritten) {
    QTemporaryDir dir;
    ClipPlan plan;
    plan.seconds = 2;
    plan.seed = 7;
    plan.driveStart = 30;
    const auto data = Telemetry::read(writeClip(dir.filePath("c.mp4"), plan));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->frames, plan.frames());
    // A mismatch has to stop the test here, because the loop below indexes samples by picture
    // number.
    ASSERT_EQ(int(data->samples.size()), plan.frames());
    for (int i = 0; i < plan.frames(); ++i) {
        const Telemetry::Sample& s = data->samples[size_t(i)];
        const DriveState d = DriveState::at(plan.driveStart + double(i) / plan.fps, plan.seed);
        EXPECT_EQ(s.frame, i);
        EXPECT_EQ(s.gear, d.gear);
        EXPECT_EQ(s.ap, d.ap);
        EXPECT_EQ(s.speed, d.speed);
        EXPECT_EQ(s.pedal, d.pedal);
        EXPECT_EQ(s.steer, d.steer);
        EXPECT_EQ(s.left, d.left);
        EXPECT_EQ(s.right, d.right);
        EXPECT_EQ(s.brake, d.brake);
        EXPECT_EQ(s.lat, d.lat);
        EXPECT_EQ(s.lon, d.lon);
        EXPECT_EQ(s.heading, d.heading);
        EXPECT_EQ(s.ax, d.ax);
    }
}

TEST(GeneratedClip, DamagedClips) {
    QTemporaryDir dir;
    ClipPlan noData;
    noData.drivingData = false;
    // A clip without driving data still gives a result: its pictures are counted and the samples
    // stay empty, which differs from a read that fails.
    const auto plain = Telemetry::read(writeClip(dir.filePath("plain.mp4"), noData));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frames, noData.frames());
    EXPECT_TRUE(plain->samples.empty());

    ClipPlan cut;
    cut.truncateAt = 2000;  // moov is gone and mdat ends early
    const auto partial = Telemetry::read(writeClip(dir.filePath("cut.mp4"), cut));
    ASSERT_TRUE(partial);
    // The same cut file is judged differently: telemetry returns a result with fewer pictures,
    // while the asset probe refuses it.
    EXPECT_LT(partial->frames, cut.frames());
    EXPECT_FALSE(Asset::load(dir.filePath("cut.mp4")).ok());
}

TEST(Asset, MeasuresGeneratedClipsExactly) {
    QTemporaryDir dir;
    ClipPlan plan;
    plan.width = 96;
    plan.height = 64;
    plan.seconds = 1.5;
    const Asset a = Asset::load(writeClip(dir.filePath("a.mp4"), plan));
    ASSERT_TRUE(a.ok()) << a.error.toStdString();
    EXPECT_EQ(a.duration, MediaTime(54, 36));  // 54 pictures at 36 a second
    EXPECT_EQ(a.start, MediaTime::zero());
    EXPECT_DOUBLE_EQ(a.frameRate, 36.0);
    EXPECT_EQ(a.naturalSize, QSize(96, 64));
    EXPECT_EQ(a.rotation, 0);
    // A clip whose container says it lasts a quarter second past its last picture, as some of
    // the car's files do: its pictures are the same.
    plan.padEnd = 0.25;
    const QString padded = writeClip(dir.filePath("padded.mp4"), plan);
    // The duration follows the container, 1.5 + 0.25 = 1.75 s, while the picture count stays 1.5 x
    // 36 = 54.
    EXPECT_EQ(Asset::load(padded).duration.seconds(), 1.75);
    EXPECT_EQ(Telemetry::read(padded)->frames, 54);

    // A FIFO is refused without waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.mp4")).constData(), 0644), 0);
    for (const QString& bad : {dir.filePath("missing.mp4"), dir.path(), dir.filePath("fifo.mp4")})
        EXPECT_FALSE(Asset::load(bad).ok()) << bad.toStdString();
    ClipPlan stub;
    stub.stub = true;
    EXPECT_FALSE(Asset::load(writeClip(dir.filePath("stub.mp4"), stub)).ok());
}

// A clip needs a front entry to become a slot, though that file may fail to load, as in the third
// clip. A slot is as long as its shortest loaded file less a 0.05 s skip at the start: the first
// clip gives 0.5 - 0.05 = 0.45 s. A clip with nothing left after the skip gets no slot.
TEST(EventLoader, BuildsSlotsFromMeasuredFiles) {
    QTemporaryDir dir;
    const QDateTime t0 = QDateTime::currentDateTime();
    // The frame rates make the short durations whole pictures: 0.05 s is one picture at 20 a
    // second, 0.06 s is three at 50.
    auto clip = [&](const QString& name, int fps, double seconds) {
        ClipPlan plan;
        plan.fps = fps;
        plan.seconds = seconds;
        return writeClip(dir.filePath(name + ".mp4"), plan);
    };
    const QString missing = dir.filePath("missing.mp4");
    const std::vector<EventLoader::Clip> clips = {
        {t0, {{Camera::front, clip("a-front", 36, 1.0)}, {Camera::back, clip("a-back", 36, 0.5)}}},
        {t0.addSecs(60), {{Camera::back, clip("b-back", 36, 1.0)}}},  // no front: never opened
        {t0.addSecs(120), {{Camera::front, missing}, {Camera::leftRepeater, clip("c-left", 36, 1.0)}}},
        {t0.addSecs(180), {{Camera::front, clip("d-front", 20, 0.05)}}},  // exactly the skip: dropped
        {t0.addSecs(240), {{Camera::front, clip("e-front", 50, 0.06)}}},  // 0.01 s remains
    };
    const auto built = EventLoader::build(clips);
    ASSERT_TRUE(built);
    const auto& [timeline, assets] = *built;
    ASSERT_EQ(timeline.slots.size(), 3u);
    EXPECT_FALSE(assets.contains(dir.filePath("b-back.mp4")));
    EXPECT_TRUE(assets.contains(missing));  // failed loads stay in the map

    struct Expect { QDateTime start; MediaTime begin, length; };
    // Slots follow one another without the wall-clock gaps: the second begins at 0.45 s, the third
    // at 0.45 + 0.95 = 1.4 s, and its 0.01 s brings the total to 1.41 s.
    const Expect expected[] = {{t0, MediaTime::zero(), MediaTime(45, 100)},
                               {t0.addSecs(120), MediaTime(45, 100), MediaTime(95, 100)},
                               {t0.addSecs(240), MediaTime(140, 100), MediaTime(1, 100)}};
    for (size_t i = 0; i < 3; ++i) {
        const Slot& slot = timeline.slots[i];
        EXPECT_EQ(slot.wallStart, expected[i].start);
        EXPECT_EQ(slot.timelineStart, expected[i].begin) << i;
        EXPECT_EQ(slot.length, expected[i].length) << i;
        EXPECT_FALSE(slot.isRecent);
    }
    EXPECT_EQ(timeline.slots[1].rawDuration.count(Camera::front), 0u);
    EXPECT_EQ(timeline.total, MediaTime(141, 100));

    // No slot means no result: an empty list, a clip without a front entry and a clip used up by
    // the skip each give nothing, not an empty timeline.
    EXPECT_FALSE(EventLoader::build({}));
    EXPECT_FALSE(EventLoader::build({clips[1]}));
    EXPECT_FALSE(EventLoader::build({clips[3]}));
}
