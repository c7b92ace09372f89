#pragma once
#include "core/Core.h"
#include "exporter/SaveKind.h"
#include "media/PictureSink.h"
#include "platform/ErrorValue.h"

#include <QSize>
#include <QString>

#include <memory>
#include <vector>

// GIFs and photos made from an export's pictures, and the measures of a GIF the export dialog
// offers. Stateless.
class Stills {
public:
    static constexpr double gifStart = 4.0;  // seconds of the stretch first offered
    static constexpr double gifMax = 6.0;    // longest stretch
    static constexpr int gifRate = 10;       // pictures a second, each shown 0.1 s
    static constexpr int gifWidth = 480;     // every picture fits inside gifWidth x gifWidth

    // A GIF of that many seconds, roughly, in megabytes: at least 1.
    static int megabytes(double seconds);
    // The length of the pieces played end to end.
    static double lengthOf(const std::vector<Core::Piece>& pieces);
    // The stretch from `from` to `from` + `longer` of the pieces played end to end, as pieces; a
    // piece it overlaps by 0.04 s or less is left out.
    static std::vector<Core::Piece> slice(const std::vector<Core::Piece>& pieces, double from, double longer);
    // The size of GIF pictures made from pictures of `size`: scaled down, keeping the aspect, to
    // fit inside gifWidth x gifWidth; never scaled up.
    static QSize gifSize(QSize size);

    // Where an export's pictures go to make a GIF (`gif`: the pictures at 0, 0.1, 0.2, ... s of
    // the pieces, as many as their length holds and at least one, within gifWidth x gifWidth,
    // one palette, looping) or a PNG photo (`photo`: the picture at the pieces' start, the one
    // on screen there, at the output frame's size). The file goes into `folder` (made when
    // missing, opened once and never through a link) as `stem` + ".gif" or ".png", or `stem` +
    // " 2", " 3", ... while that is taken (only names of that extension count), written whole
    // under a temporary name and given the free name when complete: a failure leaves nothing
    // under a name, and nothing is ever overwritten. Write failures are "zt" 5 "The GIF could
    // not be written: " and why (or "Photo"); the folder's creation gives its own error.
    static std::unique_ptr<PictureSink> sink(SaveKind kind, const QString& stem, const QString& folder);
    // "zt" 5: "The GIF could not be written: " + `why` + "." (or "Photo"); the sentence alone
    // without a reason.
    static ErrorValue writeError(SaveKind kind, const QString& why = {});
};
