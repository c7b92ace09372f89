// The composition of an export: the common frame of mixed clips, landscape and 9:16, where each
// clip's picture goes, the output rate, the pieces on the timeline and what stops an attempt.
#include "render/ExportComposition.h"
#include "support/CameraBytes.h"
#include "support/MediaClips.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

TEST(ExportComposition, CommonFrameAndPlacement) {
    struct Case {
        QSize largest;
        bool vertical;
        QSize frame;
    };
    for (const Case& c : {Case{{1448, 938}, false, {1448, 938}}, Case{{1448, 938}, true, {526, 938}},
                          Case{{1448, 939}, false, {1448, 938}}, Case{{1449, 960}, false, {1448, 960}},
                          Case{{1448, 960}, true, {540, 960}}, Case{{2896, 1876}, false, {2896, 1876}}})
        EXPECT_EQ(ExportComposition::commonFrame(c.largest, c.vertical), c.frame) << c.largest.width() << "x" << c.largest.height();

    // A front clip and a back clip of another shape in one frame: each at scale 1, centred.
    const QSize front(1448, 938), back(1280, 960), frame(1448, 960);
    EXPECT_EQ(ExportComposition::placement(front, frame, false), QTransform(1, 0, 0, 1, 0, 11));
    EXPECT_EQ(ExportComposition::placement(back, frame, false), QTransform(1, 0, 0, 1, 84, 0));
    // In portrait each fills the height; the sides of the wider picture fall outside.
    const QSize portrait(540, 960);
    const double k = 960.0 / 938;
    const QTransform filled = ExportComposition::placement(front, portrait, true);
    EXPECT_DOUBLE_EQ(filled.m11(), k);
    EXPECT_DOUBLE_EQ(filled.dx(), (540 - k * 1448) / 2);
    EXPECT_DOUBLE_EQ(filled.dy(), 0);
    EXPECT_EQ(ExportComposition::placement(back, portrait, true), QTransform(1, 0, 0, 1, -370, 0));

    for (auto [nominal, rate] : {std::pair{29.97, 30}, {36.4, 36}, {23.976, 24}, {12.0, 24}, {0.0, 24}, {36.0, 36}})
        EXPECT_EQ(ExportComposition::rateOf(nominal), rate) << nominal;
}

TEST(ExportComposition, LaysEveryPieceOnTheTrackFromItsClip) {
    const QString front = MediaClips::clip("front.mp4");
    const QString back = MediaClips::clip("back-1280.mp4", 24, 2, {1280, 960});
    const auto built = ExportComposition::build({{front, 0.05, 1}, {back, 0.5, 0.5}, {front, 1.25, 0.75}}, false, false);
    ASSERT_TRUE(built.composition) << built.error->text().toStdString();
    const ExportComposition& c = *built.composition;
    EXPECT_EQ(c.frame, QSize(1280, 960));  // the largest width and the largest height
    EXPECT_EQ(c.firstClip, QSize(320, 208));
    EXPECT_EQ(c.rate, 36);                 // the first file's rate decides
    EXPECT_DOUBLE_EQ(c.total, 2.25);
    ASSERT_EQ(c.instructions.size(), 3u);
    const MediaTime starts[] = {MediaTime(0, 600), MediaTime(600, 600), MediaTime(900, 600)};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c.instructions[i].timeRange.start, starts[i]) << i;
        EXPECT_EQ(c.instructions[i].timeRange.duration, c.track[i].duration) << i;
        EXPECT_FALSE(c.instructions[i].curve);
    }
    EXPECT_EQ(c.track[0].ss, MediaTime(30, 600));
    EXPECT_EQ(c.instructions[0].transform, ExportComposition::placement({320, 208}, c.frame, false));
    EXPECT_EQ(c.instructions[1].transform, QTransform());

    // With colour balance every piece carries its file's curve.
    const auto balanced = ExportComposition::build({{front, 0.05, 1}}, false, true);
    ASSERT_TRUE(balanced.composition);
    EXPECT_TRUE(balanced.composition->balanced);
    EXPECT_TRUE(balanced.composition->instructions[0].curve);
}

TEST(ExportComposition, OnlyACurveThatChangesColoursReachesTheSession) {
    // The generated picture has too few near-grey pixels: its measured curve is the identity.
    const QString front = MediaClips::clip("front.mp4");
    auto built = ExportComposition::build({{front, 0.05, 1}, {front, 1.2, 0.5}}, false, true);
    ASSERT_TRUE(built.composition);
    ExportComposition& c = *built.composition;
    ASSERT_EQ(c.instructions[0].curve, Balance::Curve::identity());
    Balance::Curve warmer = Balance::Curve::identity();
    warmer.c[0] = Balance::channel(1.2, 0.02);
    c.instructions[1].curve = warmer;
    const std::vector<ExportSession::Piece> pieces = c.sessionPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FALSE(pieces[0].placement.curve);
    ASSERT_TRUE(pieces[1].placement.curve);
    EXPECT_EQ(*pieces[1].placement.curve, Balance::filter(warmer));
    EXPECT_EQ(pieces[1].start, MediaTime(720, 600));
    EXPECT_EQ(pieces[1].placement.transform, c.instructions[1].transform);
}

TEST(ExportComposition, ReportsWhatStopsAnAttempt) {
    QTemporaryDir dir;
    const QString front = MediaClips::clip("front.mp4");
    const QString noVideo = MediaClips::withoutVideo("text-front.mp4");
    const QString damaged = CameraBytes::write(dir.filePath("damaged-front.mp4"), CameraBytes::box("ftyp", "isom") +
                                                                                      CameraBytes::box("moov", {}));
    const QString missing = dir.filePath("gone-front.mp4");
    struct Case {
        std::vector<Core::Piece> pieces;
        QString domain;
        int code;
    };
    const Case cases[] = {
        {{}, "zt", 1},                                   // nothing to render: no 0 x 0 frame
        {{{front, 0, 1}, {noVideo, 0, 1}}, "zt", 2},
        {{{missing, 0, 1}}, "media", AVERROR(ENOENT)},
        {{{damaged, 0, 1}}, "media", AVERROR_INVALIDDATA},
        {{{front, 3.5, 1}}, "media", AVERROR(EINVAL)},   // starts after the clip's end
        {{{front, 0, -1}}, "media", AVERROR(EINVAL)},
    };
    for (const Case& c : cases) {
        const auto built = ExportComposition::build(c.pieces, false, false);
        EXPECT_FALSE(built.composition);
        ASSERT_TRUE(built.error);
        EXPECT_EQ(built.error->domain, c.domain);
        EXPECT_EQ(built.error->code, c.code) << built.error->text().toStdString();
    }
    EXPECT_EQ(ExportComposition::build({}, false, false).error->message, "Could not start the edit.");
    EXPECT_TRUE(ExportComposition::build({{missing, 0, 1}}, false, false).error->message.contains("gone-front.mp4"));
}
