#pragma once
#include "media/Av.h"
#include "media/ColorCurve.h"
#include "media/FrameScaler.h"
#include "media/OverlayPatch.h"

#include <QSize>
#include <QTransform>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

// Draws the output pictures of an export: the source picture scaled and placed into a black
// frame, its colours optionally mapped by a curve (on the encoded channel values), the overlay
// patches laid over it, as YUV 4:2:0 tagged BT.709 (limited range). One thread uses one
// compositor; it keeps its conversion contexts between pictures.
class FrameCompositor {
public:
    struct Placement {
        QTransform transform;  // source pixels to output pixels: a scale and a move, y downward
        std::optional<ColorCurve::Tables> curve;
    };

    // Draws an output picture: a painter over the black frame and the source picture whole, at
    // its own size.
    using Painter = std::function<void(QPainter& frame, const QImage& source, double t)>;

    explicit FrameCompositor(QSize frame);

    // The output picture; null when it cannot be made (no memory, an unusable source).
    av::Frame compose(const AVFrame* source, const Placement& placement, const std::vector<OverlayPatch>& overlay);
    // The output picture `paint` draws from the source at output time `t`; null when it cannot
    // be made.
    av::Frame painted(const AVFrame* source, const Painter& paint, double t);
    // The source as the encoder takes it, neither placed, coloured nor overlaid: the same
    // picture when it is YUV 4:2:0 of the frame's size, else converted to that.
    av::Frame pass(const AVFrame* source);

private:
    av::Frame blank() const;
    bool asIs(const AVFrame* source, const Placement& placement) const;
    void overlayInPlace(AVFrame* out, const std::vector<OverlayPatch>& overlay);

    const QSize frame_;
    FrameScaler toRgb_;                   // whole pictures
    std::vector<FrameScaler> patchToRgb_; // one per overlay patch, as patches keep their sizes
    av::Sws passSws_;
};
