#pragma once
#include "core/Core.h"
#include "media/ExportSession.h"
#include "media/MediaTime.h"
#include "player/BalanceCompositor.h"
#include "platform/ErrorValue.h"

#include <QSize>
#include <QString>
#include <QTransform>

#include <optional>
#include <vector>

// The first half of a render attempt: the pieces laid end to end on one track, each clip file
// measured once, the common output frame, one instruction per piece placing its picture in that
// frame (with the file's colour curve when colour balance is on) and the output frame rate.
struct ExportComposition {
    // Piece times are taken at 1/90000 s, which every usual frame rate divides: a cut or a
    // switch on a picture's own time stays on that picture.
    static constexpr int32_t kTimescale = 90000;

    struct Segment {
        QString file;
        MediaTime ss;        // in the file: from its first picture, as the player counts
        MediaTime duration;
    };

    QSize frame;                                  // W x H, even
    QSize firstClip;                              // the first piece's clip made even: the frame
                                                  // of an export without placement
    int rate = 24;                                // output pictures per second
    double total = 0;                             // the sum of the pieces' lengths, seconds
    std::vector<Segment> track;                   // one per piece, in order
    std::vector<BalanceInstruction> instructions; // one per piece: its stretch, placement, curve
    bool balanced = false;                        // colour balance on: every piece has its curve asked

    // The pieces as the export session reads them: each with its placement and its curve's
    // tables, none where the curve maps every value to itself, so those pictures are not taken
    // through RGB for nothing.
    std::vector<ExportSession::Piece> sessionPieces() const;

    struct Built;
    // Measures each distinct file once (its natural size as stored, the first non-zero nominal
    // rate of the files in piece order) and lays the pieces out. With `balance`, each piece's
    // curve is Balance::shared().read of its file, blocking while it is measured. Fails with the
    // file's open error, "zt" 2 for a file without video, "media" for a piece outside its clip.
    static Built build(const std::vector<Core::Piece>& pieces, bool vertical, bool balance);

    // The frame for clips up to `largest`: H the largest height made even; W the largest width
    // made even, or 9:16 of H made even in portrait.
    static QSize commonFrame(QSize largest, bool vertical);
    // A clip's picture in the frame: scaled to fit inside it (to fill its height in portrait),
    // centred.
    static QTransform placement(QSize clip, QSize frame, bool vertical);
    // max(round(nominal), 24), halves away from zero.
    static int rateOf(double nominal);
};

struct ExportComposition::Built {
    std::optional<ExportComposition> composition;
    std::optional<ErrorValue> error;
};
