#pragma once
#include "media/MediaTime.h"
#include "player/Balance.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

// What the compositor draws for one stretch of an export: which source track, where its picture
// goes in the output frame and the colour curve of the piece's file.
struct BalanceInstruction {
    struct TimeRange {
        MediaTime start;
        MediaTime duration;
    };

    BalanceInstruction(TimeRange timeRange, int32_t track, QTransform transform, std::optional<Balance::Curve> curve)
        : timeRange(timeRange), track(track), transform(transform), curve(std::move(curve)) {}

    TimeRange timeRange;                    // the stretch of the output covered
    int32_t track;                          // the track whose frames are drawn
    QTransform transform;                   // source pixels to output pixels, both y downward
    std::optional<Balance::Curve> curve;    // none leaves the colours as they are

    std::vector<int32_t> requiredSourceTrackIDs() const { return {track}; }
};

// Draws the frames of a colour-matched export: the source frame, its colours mapped by the
// instruction's curve (on the encoded values), moved by the instruction's transform and laid over
// black. Keeps no state: the export renderer may call `render` from several threads at once.
class BalanceCompositor {
public:
    struct Error {
        QString domain;
        int code = 0;
    };
    // One output frame to draw.
    struct Request {
        const BalanceInstruction* instruction = nullptr;  // null when the stretch has none of ours
        QHash<int32_t, QImage> sources;                   // the source frames by track
        QSize renderSize;
    };
    // The composed frame (32-bit, QImage::Format_RGB32, the source's colour space tag kept), or
    // the error that fails the request: domain "zt", code 5, for a missing instruction, a missing
    // source frame or no output frame. A missing curve is no failure: the frame is drawn as is.
    struct Result {
        QImage frame;
        std::optional<Error> error;
        bool ok() const { return !error; }
    };

    static Result render(const Request& request);
};
