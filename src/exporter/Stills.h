#pragma once
#include "core/Core.h"
#include "exporter/SaveKind.h"
#include "platform/ErrorValue.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// GIFs and photos made from the short video an export renders first, and the measures of a GIF
// the export dialog offers. Stateless.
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

    struct Made {
        QString path;
        std::optional<ErrorValue> error;
    };
    // Writes a PNG photo (`photo`: the picture at min(duration x 0.5, 0.05) s, full size) or a
    // looping GIF (`gif`: the pictures at 0, 0.1, 0.2, ... s, at least one) of the video into
    // `folder` (created when missing) as `name` + ".png" or ".gif", or `name` + " 2", " 3", ...
    // while that is taken (only names of that extension count). The folder is opened once and
    // never through a link; the file is written whole under a temporary name there and takes
    // the free name when complete, so a failure leaves nothing under a name; nothing is ever
    // overwritten. `progress` gets the share of GIF pictures taken.
    // Write failures are "zt" 5 "The GIF could not be written." (or "Photo"); a video that
    // cannot be read, and the folder's creation, give their own errors. Blocks; any thread
    // but the main one.
    static Made make(SaveKind kind, const QString& video, const QString& name, const QString& folder,
                     const std::function<void(double)>& progress);
    static ErrorValue writeError(SaveKind kind);
};
