#pragma once
#include "core/Core.h"
#include "layers/Layer.h"

#include <QSizeF>

#include <memory>
#include <vector>

// The overlay of an export preview: the layers the export will burn over the same pieces (the
// renderer's own overlays: the burned-in overlay in landscape, the readout, the product mark,
// bottom to top), built at the size the video would have. Stateless.
class PreviewDressing {
public:
    // What one build works from, taken when it is asked for: the pieces and the export's options
    // (the readout, the vehicle, the product mark, the shape and the recording's burn-in).
    struct Snapshot {
        std::vector<Core::Piece> pieces;
        Core::RenderOptions options;
    };

    struct Dressed {
        std::shared_ptr<const Layer> layer;  // none: nothing to show
        QSizeF size;
    };
    // The size is the largest width and the largest height of the pieces' clips (each taken on
    // its own), or for 9:16 a frame of that height 2 x floor(height x 9 / 32) wide. The readout
    // never looks up place names here. Blocks while it reads the clips; never on the main thread.
    static Dressed build(const Snapshot& snapshot);
};
