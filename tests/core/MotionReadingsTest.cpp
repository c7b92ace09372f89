// Motion readings of generated camera files: a light square moving in one camera of a parked
// car, still pictures in the others; the motion cache; files that give no or late readings.
#include "core/Core.h"
#include "core/MotionCache.h"
#include "core/MotionGrid.h"
#include "core/MotionModel.h"
#include "core/MotionSettings.h"
#include "media/Av.h"
#include "FootageFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// A parked car's clip: 4 s of still pictures; the left repeater sees a square cross its
// picture from 1.5 s to 3 s.
constexpr double kFrom = 1.5, kTo = 3.0;
const QString kMoving = QStringLiteral("left_repeater");
constexpr size_t kReadings = 15;  // pictures taken at 0, 0.25, ... 3.75 s

ClipPlan parked(const QString& camera) {
    ClipPlan spec;
    spec.camera = camera;
    spec.width = 320;
    spec.height = 208;
    spec.seconds = 4;
    spec.still = true;
    if (camera == kMoving) {
        spec.blockFrom = kFrom;
        spec.blockTo = kTo;
    }
    return spec;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putContents(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Overwrites the file's bytes [from, to) with noise no decoder takes for pictures, keeping its
// size and modification time, so its cache key stays the same.
void scramble(const QString& path, qint64 from, qint64 to) {
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(from));
    QByteArray noise(to - from, 0);
    uint32_t x = 12345;
    for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
    ASSERT_EQ(f.write(noise), noise.size());
    f.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Where the picture data of the file's `n`th picture begins.
qint64 picturePos(const QString& path, int n) {
    av::Format format = av::openInput(path);
    av::Packet packet = av::makePacket();
    for (int i = 0; format && av_read_frame(format.get(), packet.get()) >= 0; ++i) {
        const int64_t pos = packet->pos;
        av_packet_unref(packet.get());
        if (i == n) return pos;
    }
    return -1;
}

std::string text(const Core::MotionSeries& series) {
    std::string out;
    for (double v : series) out += QString::number(v).toStdString() + " ";
    return out;
}

class Readings : public ::testing::Test {
protected:
    void SetUp() override { Core::shared().allow(footage.path()); }

    QString clipPath(const QString& camera, const QString& stamp = "2024-05-01_12-00-00") const {
        return footage.filePath(stamp + "-" + camera + ".mp4");
    }
    // The six files of one parked clip, camera key to path.
    std::map<QString, QString> writeParkedClip() {
        std::map<QString, QString> files;
        for (const QString& camera : ClipWriter::cameras()) files[camera] = writeClip(clipPath(camera), parked(camera));
        return files;
    }

    ScopedSupport support;
    QTemporaryDir footage;
};
}  // namespace

TEST(LumaGrid, ChangeIsTheMeanCellDifferenceInFullRange) {
    struct Case { int64_t sum; double value; };
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{5184, 1.16}, Case{5184 * 219, 255}})
        EXPECT_EQ(LumaGrid::changeOfSum(c.sum), c.value) << c.sum;

    // A 300 x 170 plane: cells sample rows floor(2r x 170 / 108) and columns floor(2c x 300 / 192).
    std::vector<uint8_t> black(300 * 170, 16), white(300 * 170, 235), ramp(300 * 170);
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 300; ++x) ramp[size_t(y * 300 + x)] = uint8_t((x * 7 + y * 13) % 256);
    LumaGrid a, b, r;
    a.fill({black.data(), 300, 170, 300});
    b.fill({white.data(), 300, 170, 300});
    r.fill({ramp.data(), 300, 170, 300});
    EXPECT_EQ(LumaGrid::change(a, b), 255.0);
    EXPECT_EQ(LumaGrid::change(b, b), 0.0);
    const auto L = [&](int y, int x) { return int(ramp[size_t(y * 300 + x)]); };
    EXPECT_EQ(r.cell(0, 0), (L(1, 1) + L(1, 0) + L(0, 0) + L(0, 1)) >> 2);
    EXPECT_EQ(r.cell(53, 95), (L(168, 298) + L(168, 296) + L(166, 296) + L(166, 298)) >> 2);
    EXPECT_EQ(r.cell(20, 7), (L(64, 23) + L(64, 21) + L(62, 21) + L(62, 23)) >> 2);
}

TEST(QuarterSteps, TakesTheFirstPictureAtOrAfterEachQuarterSecond) {
    // 36 pictures a second from 0, none between 1.0 and 1.6 s.
    std::vector<double> times;
    for (int i = 0; i < 72; ++i)
        if (double t = i / 36.0; t <= 1.0 || t >= 1.6) times.push_back(t);
    QuarterSteps steps(0);
    std::vector<double> taken;
    for (double t : times)
        if (steps.take(t)) taken.push_back(t);
    const std::vector<double> expected = {0, 0.25, 0.5, 0.75, 1.0, 58 / 36.0, 63 / 36.0};
    ASSERT_EQ(taken.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(taken[i], expected[i], 1e-12) << i;

    QuarterSteps late(1.5);  // a later start keeps its own grid and drops what lies before it
    EXPECT_FALSE(late.take(1.4));
    EXPECT_TRUE(late.take(1.49995));
    EXPECT_FALSE(late.take(1.6));
    for (const double far : {1e300, HUGE_VAL}) {  // a damaged time far ahead skips every step at once
        EXPECT_TRUE(late.take(far));
        EXPECT_FALSE(late.take(2.0));
    }
}

TEST_F(Readings, AMovingSquareRisesOnlyInItsCamera) {
    std::map<QString, QString> files = writeParkedClip();
    QTemporaryDir elsewhere;
    files["outside"] = writeClip(elsewhere.filePath("2024-05-01_12-00-00-front.mp4"), parked("front"));
    files["notes"] = writeClip(footage.filePath("notes.mp4"), parked("front"));

    const auto result = Core::shared().motion(files);
    ASSERT_EQ(result.size(), files.size());
    EXPECT_TRUE(result.at("outside").empty());
    EXPECT_TRUE(result.at("notes").empty());
    for (const QString& camera : ClipWriter::cameras()) {
        const Core::MotionSeries& series = result.at(camera);
        ASSERT_EQ(series.size(), kReadings) << camera.toStdString();
        for (size_t k = 0; k < series.size(); ++k) {
            const double t = double(k + 1) * 0.25;  // the later of the two pictures compared
            const bool moving = camera == kMoving && t >= kFrom && t <= kTo + 0.25;
            if (moving) EXPECT_GT(series[k], 3) << camera.toStdString() << " at " << t;
            else EXPECT_LT(series[k], 1) << camera.toStdString() << " at " << t;
        }
        // Cached under the resolved path's key, as one compact JSON array.
        const QByteArray cached = contents(MotionCache::pathFor(Core::resolve(files[camera])));
        EXPECT_TRUE(cached.startsWith('[') && cached.endsWith(']') && !cached.contains(' ')) << cached.toStdString();
        EXPECT_EQ(MotionCache::load(MotionCache::pathFor(Core::resolve(files[camera]))), series);
    }
}

TEST_F(Readings, ASecondOpenReadsTheCachesNotTheVideo) {
    const auto files = writeParkedClip();
    const auto first = Core::shared().motion(files);
    // Every video made undecodable in place, its size and time kept: only the caches can answer.
    for (const auto& [camera, path] : files) scramble(path, 0, QFileInfo(path).size());
    EXPECT_EQ(Core::shared().motion(files), first);
    // Without its cache the front file has nothing left to give.
    QFile::remove(MotionCache::pathFor(Core::resolve(files.at("front"))));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Core::shared().motion(files).at("front").empty());
    testing::internal::GetCapturedStderr();
}

TEST_F(Readings, CacheContentsAreUsedOnlyWhenTheyAreASeries) {
    const QString path = Core::resolve(writeClip(clipPath(kMoving), parked(kMoving)));
    const QString cache = MotionCache::pathFor(path);
    const Core::MotionSeries fresh = Core::motionDiffs(path);
    ASSERT_EQ(fresh.size(), kReadings);
    const QByteArray written = contents(cache);

    struct Case { QByteArray stored; std::optional<Core::MotionSeries> answer; };  // none: read again
    const Case cases[] = {
        {"[]", Core::MotionSeries{}},
        {"[0,1.5,300]", Core::MotionSeries{0, 1.5, 300}},
        {written.left(written.size() / 2), std::nullopt},  // what a write cut short would leave
        {"", std::nullopt},
        {"{\"a\":1}", std::nullopt},
        {"[1,\"x\"]", std::nullopt},
        {"[1,null]", std::nullopt},
    };
    for (const Case& c : cases) {
        putContents(cache, c.stored);
        EXPECT_EQ(Core::motionDiffs(path), c.answer.value_or(fresh)) << c.stored.toStdString();
        EXPECT_EQ(contents(cache), c.answer ? c.stored : written) << c.stored.toStdString();
    }
    // The same file under another path has a cache of its own.
    const QString copy = footage.filePath("copy/2024-05-01_12-00-00-left_repeater.mp4");
    QDir().mkpath(QFileInfo(copy).path());
    ASSERT_TRUE(QFile::copy(path, copy));
    EXPECT_NE(MotionCache::pathFor(copy), cache);
}

TEST_F(Readings, FilesThatGiveNoReadingsAreReportedAndNotCached) {
    ClipPlan single = parked("front");
    single.seconds = 1 / 36.0;  // one picture
    ClipPlan short_ = parked("front");
    short_.seconds = 0.2;  // every picture within the first quarter second
    const QString fifo = clipPath("back", "2024-05-01_12-01-00");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = clipPath("back", "2024-05-01_12-02-00");
    putContents(text, "not a video");
    const QString empty = clipPath("back", "2024-05-01_12-03-00");
    putContents(empty, "");

    struct Case { QString path; const char* message; };
    const Case cases[] = {
        {writeClip(clipPath("front", "2024-05-01_12-04-00"), single), "no frames from "},
        {writeClip(clipPath("front", "2024-05-01_12-05-00"), short_), "no frames from "},
        {fifo, "no video track in "},  // never opened: it would wait for a writer
        {text, "no video track in "},
        {empty, "no video track in "},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Core::motionDiffs(c.path).empty()) << c.path.toStdString();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[motion] " + std::string(c.message) + c.path.toStdString() + "\n");
        EXPECT_FALSE(QFile::exists(MotionCache::pathFor(c.path))) << c.path.toStdString();
    }
}

TEST_F(Readings, DamageKeepsTheReadingsItCanGet) {
    ClipPlan spec = parked(kMoving);
    spec.fps = 120;  // a key picture a second, so the first second holds more damage than the decoder conceals
    const QString whole = Core::resolve(writeClip(clipPath(kMoving), spec));
    const Core::MotionSeries undamaged = Core::motionDiffs(whole);
    ASSERT_EQ(undamaged.size(), kReadings);

    // The first second unreadable: read from 1 s on, one 0 for each quarter second skipped.
    const QString late = Core::resolve(writeClip(clipPath(kMoving, "2024-05-01_12-01-00"), spec));
    scramble(late, picturePos(late, 0), picturePos(late, 120));
    Core::MotionSeries expected(4, 0.0);
    expected.insert(expected.end(), undamaged.begin() + 4, undamaged.end());
    EXPECT_EQ(Core::motionDiffs(late), expected) << text(Core::motionDiffs(late));

    // Decoding that stops part way gives the readings up to there.
    const QString cut = Core::resolve(writeClip(clipPath(kMoving, "2024-05-01_12-02-00"), spec));
    scramble(cut, picturePos(cut, 240), picturePos(cut, 479));
    const Core::MotionSeries part = Core::motionDiffs(cut);
    ASSERT_GE(part.size(), 7u) << text(part);  // the pictures up to 1.75 s
    EXPECT_LT(part.size(), undamaged.size()) << text(part);
    EXPECT_EQ(Core::MotionSeries(part.begin(), part.begin() + 7), Core::MotionSeries(undamaged.begin(), undamaged.begin() + 7));
}

TEST_F(Readings, TheModelMarksTheMovingSquare) {
    // Two clips on the timeline: the first all still, the square in the second's left repeater.
    std::map<QString, QString> still, moving;
    for (const QString& camera : ClipWriter::cameras()) {
        still[camera] = writeClip(clipPath(camera, "2024-05-01_12-00-00"), parked("front"));
        moving[camera] = writeClip(clipPath(camera, "2024-05-01_12-00-04"), parked(camera));
    }
    const double second = 3.95, total = 7.9;  // each slot 4 s less the 0.05 s start skip
    MotionModel model;
    model.add(0, MotionModel::byCamera(Core::shared().motion(still)));
    model.compute(total, MotionSettings::sensitivity());
    EXPECT_TRUE(model.marks().empty());
    auto readings = Core::shared().motion(moving);
    readings["unknown"] = {99};  // not a camera key: dropped
    model.add(second, MotionModel::byCamera(readings));
    model.compute(total, MotionSettings::sensitivity());

    EXPECT_EQ(model.raw().size(), 6u);
    ASSERT_EQ(model.marks().size(), 1u);
    const MotionModel::Mark mark = model.marks()[0];
    EXPECT_EQ(mark.cam, Camera::leftRepeater);
    EXPECT_DOUBLE_EQ(mark.t, second + kFrom);        // the square's first quarter second
    EXPECT_DOUBLE_EQ(mark.end, second + kTo + 0.25);  // the quarter second it leaves in
    ASSERT_EQ(model.incs().size(), 1u);
    EXPECT_EQ(model.incs()[0].a, 0);  // centred in 10 s, held inside the recording
    EXPECT_EQ(model.incs()[0].b, total);
    EXPECT_EQ(model.incs()[0].cams, std::vector<Camera>{Camera::leftRepeater});
}
