#pragma once
#include "annotate/VellDoc.h"
#include "core/PlacedPieces.h"
#include "layers/Layer.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The annotation items burned into an export: one layer per item over the picture of the item's
// camera, the spotlights first and then the others, each in document order, as the workspace
// draws them. An item shows at the output's keys (30 a second) where a piece of
// its camera plays its span, fading in over 0.25 s and out over 0.2 s. A still item is drawn once
// at its piece's scale, so shadows and glows keep their size at any output width, and trimmed to
// what it paints. A zoom inset magnifies the moving picture: its contents are drawn when the
// layer is painted, from a frame grabbed for each twelfth of a second of recording time, and kept
// in one small cache of the latest drawings that the export's insets share, rather than one
// picture per twelfth of a second. Built once per export; the layers may then be painted from any
// number of threads at once.
class BurnItems {
public:
    // The picture of `file` at `seconds` into it, at its full size; none when it cannot be had.
    using Grab = std::function<std::optional<QImage>(const QString& file, double seconds)>;
    static constexpr double framesPerSecond = 12;

    // The layers of `doc`'s items over the `placed` pieces, in output pixels (y up); none for a
    // hidden item, a chevron, or an item no key shows. `grab` defaults to a FrameGrabber of each
    // inset's own (a tolerance of 0.05 s), which decodes on from the picture before; `cached` is the most inset drawings kept at once.
    static std::vector<std::shared_ptr<const Layer>> layers(const PlacedPieces& placed, const VellDoc& doc,
                                                            Grab grab = {}, size_t cached = 12);
};
