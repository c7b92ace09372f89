#pragma once
#include "layers/Layer.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

// The burned-in overlay of landscape exports: the self-driving path, the turn chevrons and the
// annotation items.
class Burn {
public:
    // One output piece, laid end to end with the others from output time 0.
    struct Piece {
        QString file;
        double ss = 0;
        double dur = 0;
    };
    // The annotation workspace's overlay inputs (slots, document, turns, driving samples); made by
    // the workspace, only passed on by the renderer.
    struct Source;

    // The overlay over a picture of `size`, or none when there is nothing to show. Main thread.
    static std::shared_ptr<const Layer> layer(QSizeF size, const std::vector<Piece>& pieces, const Source& from);
};
