#pragma once
#include "core/Camera.h"
#include "core/EventTimeline.h"

#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

// An export's pieces laid end to end from output time 0 and found in their recording: which
// slot and camera each plays, where it begins on the recording's timeline, and where its
// picture lies in the output frame (fitted, centred). What the burned-in overlays place their
// drawing by. A plain value; any thread.
class PlacedPieces {
public:
    // One stretch of one camera file, in output order.
    struct Piece {
        QString file;
        double ss = 0;   // start in the file, seconds (the loader's start skip included)
        double dur = 0;
    };
    struct Placed {
        double start = 0;   // on the output timeline: the sum of the earlier pieces' lengths
        double dur = 0;
        double event = 0;   // where it begins on the recording's timeline
        Camera camera = Camera::front;
        double H = 0;       // the picture's height in the 1448-wide editor space, rounded
        double k = 0;       // output pixels per editor unit
        double ox = 0, oy = 0;  // left and top (= bottom) margins of the fitted picture
        QString file;
        double ss = 0;
    };
    // A file's picture size; Asset::load's natural size by default.
    using Natural = std::function<QSize(const QString& file)>;

    PlacedPieces() = default;
    // Pieces whose file is in no slot, or has no picture, are left out; every piece still
    // advances the output time of the ones after it.
    PlacedPieces(QSizeF frame, const std::vector<Piece>& pieces, const std::vector<Slot>& slots, const Natural& natural = {});

    double total() const { return total_; }
    const std::vector<Placed>& placed() const { return placed_; }
    QSizeF frame() const { return frame_; }
    // The piece showing `camera` at output time `t`: the last one starting by t (to within
    // 0.1 ms), when it is of that camera and t lies before its end; else none.
    const Placed* on(Camera camera, double t) const;

private:
    QSizeF frame_;
    double total_ = 0;
    std::vector<Placed> placed_;
};
