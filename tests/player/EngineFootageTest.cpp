// The engine on the real players and generated footage: what each camera shows, by frame number.
#include "player/CamView.h"
#include "player/ChipLabel.h"
#include "player/PlaybackEngine.h"
#include "player/VideoSurface.h"
#include "support/EventLoop.h"
#include "support/TestRecording.h"

#include "FrameBarcode.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
std::shared_ptr<PlaybackEngine> readyEngine(const TestRecording& r) {
    auto engine = PlaybackEngine::make(r.timeline, r.assets);
    std::optional<std::optional<QString>> ready;
    engine->whenReady([&](std::optional<QString> error) { ready = error; });
    EXPECT_TRUE(spinUntil([&] { return ready.has_value(); }, 30));
    EXPECT_EQ(ready.value_or("never"), std::nullopt);
    return engine;
}

std::array<int, 6> shown(const PlaybackEngine& engine) {
    std::array<int, 6> frames{};
    for (Camera c : Cameras::allCases) frames[size_t(Cameras::raw(c))] = frameNumber(engine.player(c)->currentFrame());
    return frames;
}

std::array<int, 6> expected(const TestRecording& r, double t) {
    std::array<int, 6> frames{};
    for (Camera c : Cameras::allCases) frames[size_t(Cameras::raw(c))] = r.expectedFrame(c, t);
    return frames;
}

bool allSame(const std::array<int, 6>& frames) {
    return std::all_of(frames.begin(), frames.end(), [&](int f) { return f == frames[0]; });
}

void settle(PlaybackEngine& engine) {
    ASSERT_TRUE(spinUntil([&] { return !engine.isStarting(); }, 20));
}
}  // namespace

TEST(EngineOnFootage, AfterASynchronizedStartAllSixShowTheSameFrame) {
    const TestRecording& r = TestRecording::standard();
    auto engine = readyEngine(r);
    bool started = false;
    engine->startSynchronized(0.3, 1, [&] { started = true; });
    ASSERT_TRUE(spinUntil([&] { return started; }, 20));
    EXPECT_EQ(shown(*engine), expected(r, 0.3));  // still within the start lead
    // While playing through the first slot, the six pictures move together.
    const int target = r.expectedFrame(Camera::front, 0.3);
    ASSERT_TRUE(spinUntil([&] {
        const auto frames = shown(*engine);
        return allSame(frames) && frames[0] > target + 5;
    }, 20));
    engine->pause();
    settle(*engine);
    EXPECT_EQ(shown(*engine), expected(r, engine->currentTime()));
    // An exact step lands every camera on the next picture.
    const double at = engine->currentTime();
    engine->step(1);
    settle(*engine);
    EXPECT_EQ(shown(*engine), expected(r, at + engine->frameDuration()));
}

TEST(EngineOnFootage, ACameraMissingFromTheMiddleSlotIsBlackForExactlyThatSlot) {
    const TestRecording& r = TestRecording::standard();
    auto engine = readyEngine(r);
    const double from = r.timeline.slots[1].startSec(), to = r.timeline.slots[2].startSec();
    for (double t : {from - 0.001, from, from + 0.8, to - 0.001, to}) {
        engine->seek(t);
        settle(*engine);
        const auto frames = shown(*engine);
        EXPECT_EQ(frames, expected(r, t)) << t;
        EXPECT_EQ(frames[size_t(Cameras::raw(Camera::back))] == -1, t >= from && t < to) << t;
    }
    // Playing across it: black while the others go on, then pictures again.
    engine->seek(from - 0.3);
    settle(*engine);
    engine->play();
    const int frontAtGap = r.expectedFrame(Camera::front, from + 0.3);
    ASSERT_TRUE(spinUntil([&] {
        const auto frames = shown(*engine);
        return engine->currentTime() > from + 0.3 && frames[0] > frontAtGap;
    }, 20));
    EXPECT_EQ(engine->player(Camera::back)->currentFrame(), nullptr);
    EXPECT_GT(frameNumber(engine->player(Camera::rightPillar)->currentFrame()), frontAtGap - 2);
    ASSERT_TRUE(spinUntil([&] { return frameNumber(engine->player(Camera::back)->currentFrame()) >= r.expectedFrame(Camera::back, to + 0.2); }, 20));
    EXPECT_GT(engine->currentTime(), to);
}

TEST(EngineOnFootage, OfTwoQuickStartsOnlyTheSecondCompletes) {
    const TestRecording& r = TestRecording::standard();
    auto engine = readyEngine(r);
    int first = 0, second = 0;
    engine->startSynchronized(1.0, 1, [&] { ++first; });
    engine->startSynchronized(4.2, 1, [&] { ++second; });
    ASSERT_TRUE(spinUntil([&] { return second == 1; }, 20));
    EXPECT_EQ(shown(*engine), expected(r, 4.2));
    spinFor(0.2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(engine->isPlaying());
}

TEST(EngineOnFootage, PlayingToTheEndPausesThereOnceWithThePicturesOfTheEnd) {
    const TestRecording& r = TestRecording::standard();
    auto engine = readyEngine(r);
    int ended = 0;
    engine->onEnded = [&] { ++ended; };
    engine->seek(r.timeline.totalSec() - 0.6);
    settle(*engine);
    engine->play();
    ASSERT_TRUE(spinUntil([&] { return ended > 0; }, 20));
    settle(*engine);
    spinFor(0.3);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(engine->isPlaying());
    const double at = engine->currentTime();
    EXPECT_GE(at, r.timeline.totalSec() - 0.03);
    EXPECT_LE(at, r.timeline.totalSec());
    EXPECT_EQ(shown(*engine), expected(r, std::min(at, r.timeline.totalSec() - 1e-3)));
}

TEST(EngineOnFootage, APlayerThatRunsOffIsBroughtBack) {
    const TestRecording& r = TestRecording::standard();
    auto engine = readyEngine(r);
    std::vector<QString> lines;
    engine->log = [&](const QString& line) { lines.push_back(line); };
    bool started = false;
    engine->startSynchronized(0.2, 1, [&] { started = true; });
    ASSERT_TRUE(spinUntil([&] { return started; }, 20));
    engine->player(Camera::front)->setRate(2);  // runs away from the others
    ASSERT_TRUE(spinUntil([&] { return !lines.empty(); }, 20));
    EXPECT_TRUE(lines[0].startsWith("hard resync front err=")) << lines[0].toStdString();
    // Then it shows the others' picture again.
    ASSERT_TRUE(spinUntil([&] {
        const auto frames = shown(*engine);
        return frames[0] >= 0 && allSame(frames);
    }, 20));
}

namespace {
// Overwrites the share [from, to) of the file's "mdat" payload with noise; the header still
// describes every picture, so the file opens and measures as before.
void scramblePictures(const QString& path, double from, double to) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        const qsizetype size = qFromBigEndian<quint32>(bytes.constData() + at);
        if (size < 8) break;
        if (bytes.mid(at + 4, 4) == "mdat") {
            const qsizetype payload = size - 8;
            for (qsizetype i = qsizetype(payload * from); i < qsizetype(payload * to); ++i)
                bytes[at + 8 + i] = char((i * 73 + 41) & 0xff);
            file.seek(0);
            file.write(bytes);
            return;
        }
        at += size;
    }
    FAIL() << "no mdat in " << path.toStdString();
}
}  // namespace

// A clip that opens but whose pictures cannot be decoded (all of them, or its first second):
// the engine gets ready, exact seeks into it and starts over it still arrive, and the other
// cameras show their pictures.
TEST(EngineOnFootage, ACameraClipThatCannotBeDecodedDoesNotStallTheEngine) {
    struct Case {
        size_t slot;
        double damaged;  // share of the pictures' bytes, from the start
    };
    for (const Case& c : {Case{1, 1.0}, Case{1, 0.5}, Case{0, 1.0}}) {
        const std::string name = std::to_string(c.slot) + "/" + std::to_string(c.damaged);
        TestRecording r{TestRecording::Plan{}};
        const Slot& slot = r.timeline.slots[c.slot];
        scramblePictures(slot.urls.at(Camera::front), 0, c.damaged);
        auto engine = PlaybackEngine::make(r.timeline, r.assets);
        std::optional<std::optional<QString>> ready;
        engine->whenReady([&](std::optional<QString> error) { ready = error; });
        ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }, 10)) << name;
        EXPECT_EQ(*ready, std::nullopt) << name;
        const double inside = slot.startSec() + 0.2;
        bool arrived = false;
        engine->seek(inside, [&] { arrived = true; });
        ASSERT_TRUE(spinUntil([&] { return arrived; }, 10)) << name;
        EXPECT_EQ(frameNumber(engine->player(Camera::back)->currentFrame()), r.expectedFrame(Camera::back, inside)) << name;
        // Nothing decodable: black; a damaged first second: the key picture a second in.
        const int front = frameNumber(engine->player(Camera::front)->currentFrame());
        const double keyPicture = slot.startSec() + 1 - EventLoader::skip().seconds();
        EXPECT_EQ(front, c.damaged == 1.0 ? -1 : r.expectedFrame(Camera::front, keyPicture)) << name;
        bool started = false;
        engine->play([&] { started = true; });
        ASSERT_TRUE(spinUntil([&] { return started; }, 10)) << name;
        EXPECT_TRUE(engine->isPlaying()) << name;
    }
}

// Clip starts lie on the files' own time grid, which seconds on the 1/600000 grid miss: a seek
// to a clip's start lands on its first picture, not on the clip before's last, with and without
// B-pictures.
TEST(EngineOnFootage, ASeekToAClipsStartShowsItsFirstPicture) {
    for (int bFrames : {0, 2}) {
        TestRecording::Plan plan;
        plan.slots = 10;
        plan.seconds = 29 / 36.0;  // 29 pictures: clip lengths are not whole 1/600000 s
        plan.width = 160;
        plan.height = 104;
        plan.bFrames = bFrames;
        const TestRecording r(plan);
        int missed = 0;  // starts the seconds grid puts before the clip
        for (const Slot& slot : r.timeline.slots) missed += cm(slot.startSec()) < slot.timelineStart ? 1 : 0;
        ASSERT_GT(missed, 0);
        auto engine = readyEngine(r);
        for (size_t i = 1; i < r.timeline.slots.size(); ++i) {
            const double start = r.timeline.slots[i].startSec();
            engine->seek(start);
            settle(*engine);
            EXPECT_EQ(shown(*engine), expected(r, start)) << bFrames << " clip " << i;
        }
        // Playing from a clip's start begins on its first picture too.
        const double third = r.timeline.slots[3].startSec();
        bool started = false;
        engine->startSynchronized(third, 1, [&] { started = true; });
        ASSERT_TRUE(spinUntil([&] { return started; }, 20));
        EXPECT_EQ(shown(*engine), expected(r, third)) << bFrames;
    }
}

namespace {
// A strip tile and a big view over each of the engine's players, as the wall makes them.
struct Tiles {
    explicit Tiles(const PlaybackEngine& engine) {
        for (Camera c : Cameras::allCases) {
            views.push_back(std::make_unique<CamView>(engine.player(c), c));
            bigs.push_back(std::make_unique<CamView>(engine.player(c), c));
            bigs.back()->setBig(true);
        }
    }
    CamView& operator[](Camera c) { return *views[size_t(Cameras::raw(c))]; }
    CamView& big(Camera c) { return *bigs[size_t(Cameras::raw(c))]; }
    std::vector<std::unique_ptr<CamView>> views;
    std::vector<std::unique_ptr<CamView>> bigs;
};

void seekPaused(PlaybackEngine& engine, double t) {
    bool arrived = false;
    engine.seek(t, [&] { arrived = true; });
    ASSERT_TRUE(spinUntil([&] { return arrived; }, 10)) << t;
    spinFor(0.05);  // the tiles follow their players on the main queue
}
}  // namespace

// A paused exact seek is final: every camera's player and every surface showing it have the
// picture on screen at the time asked for (a time x into a slot is x + 0.05 s into its files),
// between pictures and on their edges, far off and a picture away (those decoded already), with
// and without B-pictures. At 36 a second a picture's start is no whole number of the players'
// 1/600000 s, and rounding may put it a little before: it still shows that picture.
TEST(EngineOnFootage, APausedExactSeekShowsThePictureOfItsTimeEverywhere) {
    for (int bFrames : {0, 2}) {
        TestRecording::Plan plan;
        plan.slots = 2;
        plan.bFrames = bFrames;
        plan.fps = bFrames ? 30 : 36;
        const TestRecording r(plan);
        const double picture = 1.0 / plan.fps;
        auto engine = readyEngine(r);
        Tiles tiles(*engine);
        for (Camera c : Cameras::allCases) tiles[c].resize(320, 208);
        const double second = r.timeline.slots[1].startSec();
        // The start of picture k of the slot's files.
        const auto edge = [&](int k) { return k * picture - EventLoader::skip().seconds(); };
        std::vector<double> times{1.3,      0.41,     0.41 + picture, 0.41 + 2 * picture, 0.41 + picture,
                                  edge(20), edge(21), edge(23),       edge(44),           edge(45),
                                  edge(47), edge(47) - 1e-4,          second + 1.55,      second + 0.02, 0.0};
        for (double t : times) {
            seekPaused(*engine, t);
            EXPECT_NEAR(engine->currentTime(), t, 1e-9);
            for (Camera c : Cameras::allCases) {
                const int want = r.expectedFrame(c, t);
                EXPECT_EQ(frameNumber(engine->player(c)->currentFrame()), want) << bFrames << " " << t;
                VideoSurface& surface = *tiles[c].playerLayer;
                const QImage painted = surface.grab().toImage().copy(surface.pictureRect().toAlignedRect());
                EXPECT_EQ(FrameBarcode::read(painted), want) << bFrames << " " << t << " " << Cameras::key(c).toStdString();
            }
        }
    }
}

// A file that is there but cannot be played says "no footage" on its tile like a missing one:
// without its index (cut short as the car writes it, index last), or undecodable from halfway,
// from that point on. Neither fails the recording, and the others play on.
TEST(EngineOnFootage, AFileThatCannotBePlayedShowsNoFootageFromWhereItFails) {
    TestRecording::Plan plan;
    plan.slots = 2;
    plan.vary = [](int slot, Camera camera, ClipPlan& clip) {
        if (slot == 1 && camera == Camera::back) clip.truncateAt = 20000;
    };
    TestRecording r(plan);
    const Slot& second = r.timeline.slots[1];
    ASSERT_FALSE(r.assets[second.urls.at(Camera::back)].ok());
    scramblePictures(second.urls.at(Camera::leftPillar), 0.5, 1.0);
    auto engine = readyEngine(r);
    Tiles tiles(*engine);
    EXPECT_TRUE(engine->footageGone().empty());

    struct Case {
        double t;
        std::set<Camera> noFootage;
    };
    const double at = second.startSec();
    for (const Case& c : {Case{0.5, {}}, Case{at + 0.2, {Camera::back}}, Case{at + 1.5, {Camera::back, Camera::leftPillar}},
                          Case{0.7, {}}}) {
        seekPaused(*engine, c.t);
        for (Camera camera : Cameras::allCases) {
            const bool word = c.noFootage.count(camera) > 0;
            EXPECT_EQ(tiles[camera].showsNoFootage(), word) << c.t << " " << Cameras::key(camera).toStdString();
            // The big picture says so as well as its tile.
            EXPECT_EQ(tiles.big(camera).chip->text().endsWith(" - no footage  "), word) << c.t;
            EXPECT_FALSE(tiles[camera].noFootage());  // the owner's own word is untouched
            EXPECT_TRUE(tiles[camera].playerLayer->readyForDisplay()) << c.t;  // nothing left to wait for
            if (!word) EXPECT_EQ(frameNumber(engine->player(camera)->currentFrame()), r.expectedFrame(camera, c.t)) << c.t;
        }
    }
    // Played into the damage, the tile turns at the point where decoding stops.
    seekPaused(*engine, at + 0.4);
    engine->play();
    ASSERT_TRUE(spinUntil([&] { return tiles[Camera::leftPillar].showsNoFootage(); }, 10));
    EXPECT_GT(engine->currentTime(), at + 0.8);  // not before the damage
    EXPECT_TRUE(engine->footageGone().empty());
}

// A drive pulled while the recording plays: the files go, the cameras say "no footage" and the
// engine names them as gone.
TEST(EngineOnFootage, FilesGoneWhilePlayingAreNamed) {
    TestRecording r{TestRecording::Plan{}};
    auto engine = readyEngine(r);
    Tiles tiles(*engine);
    seekPaused(*engine, 0.5);
    for (const Slot& slot : r.timeline.slots)
        for (const auto& [camera, url] : slot.urls) ASSERT_TRUE(QFile::remove(url));
    engine->play();
    ASSERT_TRUE(spinUntil([&] { return engine->footageGone().size() == 6; }, 20));
    ASSERT_TRUE(spinUntil([&] {
        for (Camera c : Cameras::allCases)
            if (!tiles[c].showsNoFootage()) return false;
        return true;
    }, 10));
    EXPECT_EQ(engine->footageGone(), std::vector<Camera>(Cameras::allCases.begin(), Cameras::allCases.end()));
}

// Some of the car's files say they last a little longer than their pictures do, and a camera's
// file may run a picture past the shortest of its clip: played to the end, every camera keeps
// its last picture of the recording on screen and none says "no footage".
TEST(EngineOnFootage, FilesThatEndBeforeTheirContainerSaysKeepTheirLastPicturesAtTheEnd) {
    struct Case {
        const char* name;
        double pad;  // the container's length past the last picture's end
        int bFrames;
        bool longerFront;  // the front file one picture longer than the others
    };
    for (const Case& c : {Case{"half a picture", 0.5 / 36, 0, false}, Case{"a picture and a half", 1.5 / 36, 0, false},
                          Case{"a quarter second, B-pictures", 0.25, 2, false}, Case{"front a picture longer", 0, 0, true},
                          Case{"both", 1.5 / 36, 2, true}}) {
        SCOPED_TRACE(c.name);
        TestRecording::Plan plan;
        plan.slots = 2;
        plan.bFrames = c.bFrames;
        plan.vary = [c](int, Camera camera, ClipPlan& clip) {
            clip.padEnd = c.pad;
            if (c.longerFront && camera == Camera::front) clip.seconds += 1.0 / clip.fps;
        };
        TestRecording r(plan);
        auto engine = readyEngine(r);
        Tiles tiles(*engine);
        int ended = 0;
        engine->onEnded = [&] { ++ended; };
        const double total = r.timeline.totalSec();
        seekPaused(*engine, total - 0.6);
        engine->play();
        ASSERT_TRUE(spinUntil([&] { return ended > 0; }, 20));
        settle(*engine);
        spinFor(0.1);  // the tiles follow their players on the main queue
        // Each file's last picture that starts before the clip ends, where its shortest file's
        // container says it does.
        const double clipEnd = plan.seconds + c.pad;
        for (Camera camera : Cameras::allCases) {
            const int pictures = int(std::lround(plan.seconds * plan.fps)) + (c.longerFront && camera == Camera::front);
            const int lastPicture = std::min(pictures, int(std::ceil(clipEnd * plan.fps))) - 1;
            EXPECT_EQ(frameNumber(engine->player(camera)->currentFrame()), lastPicture) << Cameras::key(camera).toStdString();
            EXPECT_FALSE(tiles[camera].showsNoFootage()) << Cameras::key(camera).toStdString();
        }
    }
}

// A camera whose clips differ in size shows each at its own shape.
TEST(EngineOnFootage, ClipsOfAnotherSizeKeepTheirShape) {
    TestRecording::Plan plan;
    plan.slots = 2;
    plan.vary = [](int slot, Camera, ClipPlan& clip) {
        if (slot == 1) clip.width = 208;  // square
    };
    TestRecording r(plan);
    auto engine = readyEngine(r);
    Tiles tiles(*engine);
    CamView& view = tiles[Camera::front];
    view.resize(400, 208);
    int resized = 0;
    view.onPictureSize = [&] { ++resized; };
    for (const auto& [t, size] : {std::pair{0.5, QSize(320, 208)}, std::pair{r.timeline.slots[1].startSec() + 0.5, QSize(208, 208)}}) {
        seekPaused(*engine, t);
        EXPECT_EQ(engine->player(Camera::front)->presentationSize(), size) << t;
        EXPECT_EQ(view.pictureSize(), size) << t;
        const QRectF shown = view.playerLayer->pictureRect();
        EXPECT_NEAR(shown.width() / shown.height(), double(size.width()) / size.height(), 1e-9) << t;
        const QImage painted = view.playerLayer->grab().toImage().copy(shown.toAlignedRect());
        EXPECT_EQ(FrameBarcode::read(painted), r.expectedFrame(Camera::front, t)) << t;
    }
    EXPECT_EQ(resized, 1);
}
