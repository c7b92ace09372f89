#pragma once
#include "core/Core.h"
#include "layers/Layer.h"
#include "render/Burn.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The overlay of an export preview: the layers the export will burn over the same pieces (the
// burned-in overlay in landscape, the readout, the product mark, bottom to top), built at the
// size the video would have. Stateless.
class PreviewDressing {
public:
    // What one build works from, taken when it is asked for.
    struct Snapshot {
        std::vector<Core::Piece> pieces;
        bool hud = false;
        QString car;
        bool wm = true;
        bool vertical = false;
    };
    // The burned-in overlay's inputs for the pieces' files; none without them.
    using SourceOf = std::function<std::shared_ptr<const Burn::Source>(const QStringList& files)>;

    struct Dressed {
        std::shared_ptr<const Layer> layer;  // none: nothing to show
        QSizeF size;
    };
    // The size is the largest width and the largest height of the pieces' clips (each taken on
    // its own), or for 9:16 a frame of that height 2 x floor(height x 9 / 32) wide. The readout
    // never looks up place names here. Blocks while it reads the clips; never on the main
    // thread, whose event loop `sourceOf` may wait for.
    static Dressed build(const Snapshot& snapshot, const SourceOf& sourceOf);
};
