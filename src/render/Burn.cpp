#include "render/Burn.h"

// The burned-in overlay is drawn by the annotation workspace's burn-in, still to come: until then
// there is none.
std::shared_ptr<const Layer> Burn::layer(QSizeF, const std::vector<Piece>&, const Source&) { return nullptr; }
