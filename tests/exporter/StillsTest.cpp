// GIFs and photos made from an export's pictures through the app core, on generated clips whose
// pictures carry their frame numbers: the frames taken and their times, the GIF's size, rate and
// loop, free names per extension, the folder made, and the failures that leave nothing behind
// and say why; the GIF measures and the stretch cut from pieces.
#include "exporter/Stills.h"

#include "platform/CheckedFile.h"
#include "render/Renderer.h"

#include "support/MediaClips.h"
#include "support/Pictures.h"
#include "support/ToolProbe.h"

#include "FrameBarcode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {
using Piece = Core::Piece;

// The frame number each picture of a GIF or PNG shows, read back with Qt.
std::vector<int> framesIn(const QString& path) {
    QImageReader reader(path);
    std::vector<int> numbers;
    for (QImage picture = reader.read(); !picture.isNull(); picture = reader.read())
        numbers.push_back(FrameBarcode::read(picture));
    return numbers;
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// The still of the pieces, rendered as the export dialog's run renders it.
Core::Rendered still(SaveKind kind, const std::vector<Piece>& pieces, const QString& name, const QString& folder,
                     bool hud = false) {
    Renderer::install();
    Core::RenderOptions options;
    options.name = name;
    options.hud = hud;
    options.still = [kind, folder](const QString& stem) { return Stills::sink(kind, stem, folder); };
    Core::Job job;
    return Core::shared().render(pieces, options, job);
}
}  // namespace

TEST(Stills, Measures) {
    for (auto [seconds, megabytes] : std::vector<std::pair<double, int>>{{0, 1}, {1, 1}, {4, 3}, {5, 4}, {6, 4}})
        EXPECT_EQ(Stills::megabytes(seconds), megabytes) << seconds;
    for (auto [from, to] : std::vector<std::pair<QSize, QSize>>{
             {{1920, 1080}, {480, 270}}, {{1080, 1920}, {270, 480}}, {{1448, 938}, {480, 311}}, {{320, 208}, {320, 208}}})
        EXPECT_EQ(Stills::gifSize(from), to) << from.width();
}

TEST(Stills, SliceCutsTheJoinedTimeLine) {
    const Piece a{"a.mp4", 0.05, 5}, b{"b.mp4", 1, 5};
    struct Case {
        std::vector<Piece> pieces;
        double from, length;
        std::vector<Piece> expected;
    };
    const std::vector<Case> cases{
        {{{"m.mp4", 10, 60}}, 20, 6, {{"m.mp4", 30, 6}}},
        {{a, b}, 3, 4, {{"a.mp4", 3.05, 2}, {"b.mp4", 1, 2}}},
        {{a, b}, 4.97, 2, {{"b.mp4", 1, 1.97}}},          // 0.03 s of the first: dropped
        {{a, b}, 4.95, 2, {{"a.mp4", 5.0, 0.05}, {"b.mp4", 1, 1.95}}},  // 0.05 s: kept
        {{a, b}, 12, 3, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Piece> cut = Stills::slice(c.pieces, c.from, c.length);
        ASSERT_EQ(cut.size(), c.expected.size()) << c.from;
        for (size_t i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(cut[i].file, c.expected[i].file);
            EXPECT_NEAR(cut[i].ss, c.expected[i].ss, 1e-9) << c.from;
            EXPECT_NEAR(cut[i].dur, c.expected[i].dur, 1e-9) << c.from;
        }
    }
}

TEST(Stills, GifTakesTenPicturesASecondAndRepeatsForEver) {
    QTemporaryDir dir;
    const QString clip = MediaClips::clip("gif-960.mp4", 30, 6.0, {960, 540});
    // Two stretches end to end: 0 to 2 s and 3 to 5 s of the clip.
    const Core::Rendered made = still(SaveKind::gif, {{clip, 0, 2}, {clip, 3, 2}}, "clip", dir.filePath("new/deeper"));
    ASSERT_TRUE(made.ok()) << made.error->text().toStdString();
    EXPECT_EQ(made.path, dir.filePath("new/deeper/clip.gif"));
    EXPECT_EQ(filesIn(dir.filePath("new/deeper")), QStringList{"clip.gif"});  // no temporary file left

    const ToolProbe probe = ToolProbe::of(made.path);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codec, "gif");
    EXPECT_EQ(probe.size, QSize(480, 270));
    ASSERT_EQ(probe.frames(), 40);
    for (double d : probe.frameDurations) EXPECT_NEAR(d, 0.1, 1e-6);
    EXPECT_TRUE(loopsForEver(made.path));
    // Picture i is the source's on screen at i / 10 s of the pieces, across their join.
    const std::vector<int> frames = framesIn(made.path);
    ASSERT_EQ(frames.size(), 40u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(frames[i], i < 20 ? i * 3 : 90 + (i - 20) * 3) << i;
}

TEST(Stills, PortraitAndVeryShortGifs) {
    QTemporaryDir dir;
    const Core::Rendered portrait =
        still(SaveKind::gif, {{MediaClips::clip("gif-portrait.mp4", 30, 0.5, {270, 480}), 0, 0.5}}, "tall", dir.path());
    ASSERT_TRUE(portrait.ok());
    EXPECT_EQ(ToolProbe::of(portrait.path).size, QSize(270, 480));
    EXPECT_EQ(ToolProbe::of(portrait.path).frames(), 5);
    // Under a tenth of a second still gives one picture, the first.
    const Core::Rendered brief = still(SaveKind::gif, {{MediaClips::clip("gif-brief.mp4", 36, 1), 0, 0.05}}, "brief", dir.path());
    ASSERT_TRUE(brief.ok());
    EXPECT_EQ(framesIn(brief.path), std::vector<int>{0});
}

TEST(Stills, PhotoIsThePictureOnScreenAtItsStartAtFullSize) {
    QTemporaryDir dir;
    const QString at36 = MediaClips::clip("photo-36.mp4", 36, 1, {640, 416}), at60 = MediaClips::clip("photo-60.mp4", 60, 1);
    struct Case {
        QString clip;
        double ss, dur;
        int frame;
    };
    for (const Case& c : {Case{at36, 0.5, 0.2, 18}, Case{at36, 0.54, 0.06, 19}, Case{at60, 0.05, 0.2, 3}}) {
        const Core::Rendered made = still(SaveKind::photo, {{c.clip, c.ss, c.dur}}, "shot", dir.path());
        ASSERT_TRUE(made.ok()) << made.error->text().toStdString();
        const QImage picture(made.path);
        EXPECT_EQ(picture.size(), c.clip == at36 ? QSize(640, 416) : QSize(320, 208));
        EXPECT_EQ(FrameBarcode::read(picture), c.frame) << c.ss;
    }
}

TEST(Stills, TheReadoutShowsFromTheFirstPicture) {
    // A video of its own fades the readout in from nothing; a photo or GIF shows it at once.
    QTemporaryDir dir;
    const std::vector<Piece> pieces{{MediaClips::clip("readout-front.mp4", 36, 1, {640, 416}), 0.05, 0.2}};
    const Core::Rendered plain = still(SaveKind::photo, pieces, "plain", dir.path());
    const Core::Rendered readout = still(SaveKind::photo, pieces, "readout", dir.path(), true);
    ASSERT_TRUE(plain.ok() && readout.ok());
    const QImage a(plain.path), b(readout.path);
    ASSERT_EQ(a.size(), b.size());
    int changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) changed += !pixelIs(b, x, y, a.pixelColor(x, y), 24);
    EXPECT_GT(changed, 2000);
}

TEST(Stills, FreeNamesLookOnlyAtTheExtensionWritten) {
    QTemporaryDir dir;
    for (const char* taken : {"clip.gif", "clip 2.gif", "clip 3.png"}) {
        QFile file(dir.filePath(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::vector<Piece> pieces{{MediaClips::clip("names.mp4", 36, 0.3), 0, 0.3}};
    EXPECT_EQ(still(SaveKind::gif, pieces, "clip", dir.path()).path, dir.filePath("clip 3.gif"));
    EXPECT_EQ(still(SaveKind::photo, pieces, "clip", dir.path()).path, dir.filePath("clip.png"));
    EXPECT_EQ(still(SaveKind::photo, pieces, "clip", dir.path()).path, dir.filePath("clip 2.png"));
    EXPECT_EQ(still(SaveKind::photo, pieces, "a/b: c", dir.path()).path, dir.filePath("a_b_ c.png"));  // made safe
    EXPECT_EQ(QFileInfo(dir.filePath("clip.gif")).size(), 0);  // never overwritten
}

TEST(Stills, FailuresLeaveNothingUnderTheName) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    const std::vector<Piece> pieces{{MediaClips::clip("names.mp4", 36, 0.3), 0, 0.3}};
    // Pieces that cannot be read, for either kind.
    for (SaveKind kind : {SaveKind::gif, SaveKind::photo}) {
        const Core::Rendered missing = still(kind, {{dir.filePath("missing.mp4"), 0, 1}}, "x", out);
        ASSERT_TRUE(missing.error);
        EXPECT_TRUE(missing.path.isEmpty());
        const Core::Rendered noVideo = still(kind, {{MediaClips::withoutVideo("text.mp4"), 0, 1}}, "x", out);
        ASSERT_TRUE(noVideo.error);
    }
    EXPECT_TRUE(filesIn(out).isEmpty());
    // A folder that cannot be made: a file stands where it would go.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const Core::Rendered blocked = still(SaveKind::gif, pieces, "x", dir.filePath("file/sub"));
    ASSERT_TRUE(blocked.error);
    EXPECT_EQ(blocked.error->domain, "file");
    // A folder no file can be made in, even by root, and a full disk: "zt" 5, saying why.
    const auto fullDisk = [](const char* step) { return std::strcmp(step, "write") == 0 ? ENOSPC : 0; };
    for (SaveKind kind : {SaveKind::gif, SaveKind::photo}) {
        const QString sentence = kind == SaveKind::gif ? "The GIF could not be written: " : "The Photo could not be written: ";
        const Core::Rendered refused = still(kind, pieces, "x", "/proc");
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->domain, "zt");
        EXPECT_EQ(refused.error->code, 5);
        EXPECT_TRUE(refused.error->message.startsWith(sentence)) << refused.error->message.toStdString();
        CheckedFile::setFaultForTesting(fullDisk);
        const Core::Rendered full = still(kind, pieces, "full", out);
        CheckedFile::setFaultForTesting(nullptr);
        ASSERT_TRUE(full.error);
        EXPECT_EQ(full.error->code, 5);
        EXPECT_EQ(full.error->message, sentence + "write: No space left on device.");
    }
    EXPECT_TRUE(filesIn(out).isEmpty());
}
