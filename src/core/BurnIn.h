#pragma once
#include "core/EventTimeline.h"
#include "core/PlacedPieces.h"

#include <functional>
#include <memory>
#include <vector>

class Layer;

// What an export burns in of the recording its pieces come from, copied on the main thread when
// the export is asked for: the recording's clips, in which the renderer finds the turns and the
// driving track of the stretch it exports, and the recording's annotation items. A plain value
// once made; any thread.
struct BurnIn {
    std::vector<Slot> slots;  // in timeline order
    // The items over the placed pieces, one layer each, keyed like the rest of the burned-in
    // overlay; called on the render's thread. Empty: no items.
    std::function<std::vector<std::shared_ptr<const Layer>>(const PlacedPieces& placed)> items;
};
