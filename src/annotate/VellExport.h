#pragma once
#include "annotate/VellDoc.h"
#include "core/Camera.h"
#include "core/Core.h"
#include "core/EventTimeline.h"
#include "core/TurnFinder.h"
#include "platform/ErrorValue.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The annotated clip export: one camera over a stretch of a recording, cut to the document's
// crop shape, with the camera's items, the turn chevrons (front camera only) and the watermark
// drawn on every picture by the workspace's renderer, written as an MPEG-4 file through the
// export session the renderer runs.
namespace VellExport {

// One stretch of a camera file on the output: where it starts there and on the recording.
struct Piece {
    QString file;
    double ss = 0;     // start in the file, seconds
    double dur = 0;    // seconds
    double out = 0;    // start on the output
    double rec = 0;    // start on the recording
};

// What an export is made of, before anything is written.
struct Plan {
    std::vector<Piece> pieces;  // the stretches that have the camera's video, in order
    QSize natural;              // the last piece's picture
    double height = 0;          // the editor height of that picture
    QRectF crop;                // the document's crop in that editor space
    double scale = 0;           // output pixels per editor unit
    QSize size;                 // the output, even
    int rate = 24;
    // The recording time shown at output time `t`, through the pieces that were laid out, so a
    // stretch without the camera's video shifts nothing after it.
    double recordingTime(double t) const;
};

// Lays the camera's clips of `range` out: every slot that overlaps it by more than 0.05 s and
// has a readable video of the camera. The editor height comes from the camera's picture before
// the crop is measured in it, so a camera of any shape is cut and sized by its own picture. A
// "vell" error 1 when no video of the camera lies in the range.
struct Laid {
    std::optional<Plan> plan;
    std::optional<ErrorValue> error;
};
Laid lay(const std::vector<Slot>& slots, Camera camera, std::pair<double, double> range, const VellDoc& doc);

// Exports as above into `folder` (made when missing, opened once and never through a link) as
// `stem` + ".mp4", or `stem` + " 2.mp4", ... when that is taken by the time the file is
// complete, and returns at once. `progress` (0 to 1) comes on the main thread every 0.2 s while
// the file is written; `done` comes exactly once: with the failure to lay the clip out before
// `run` returns, else on the main thread with the session's outcome, the written file's path or
// the error. Quitting stops it between pictures (Core::stopExports), leaving nothing behind.
// Call on the main thread.
void run(const std::vector<Slot>& slots, Camera camera, std::pair<double, double> range, const VellDoc& doc,
         const std::vector<Turn>& turns, const QString& folder, const QString& stem, std::function<void(double)> progress,
         std::function<void(const Core::Rendered&)> done);

}  // namespace VellExport
