/*
 * Finds the largest width and height among the clips, then gathers the renderer's overlay layers
 * for that size under one root layer.
 */
#include "exporter/PreviewDressing.h"

#include "media/Asset.h"
#include "render/Renderer.h"

#include <QHash>

#include <algorithm>
#include <cmath>

PreviewDressing::Dressed PreviewDressing::build(const Snapshot& snapshot) {
    QHash<QString, QSize> sizes;
    double width = 0, height = 0, total = 0;
    for (const Core::Piece& piece : snapshot.pieces) {
        if (!sizes.contains(piece.file)) {
            const Asset asset = Asset::load(piece.file);
            sizes.insert(piece.file, asset.ok() ? asset.naturalSize : QSize());
        }
        width = std::max(width, double(sizes.value(piece.file).width()));
        height = std::max(height, double(sizes.value(piece.file).height()));
        total += piece.dur;
    }
    // Unreadable clips add no size, so with none readable the result has a null layer.
    if (!(width > 0)) return {};
    // Halving before the floor keeps the width even: a height of 1080 gives 303.75, so 303, so
    // 606.
    if (snapshot.options.vertical) width = 2 * std::floor(height * 9 / 32);
    const QSizeF size(width, height);

    Core::RenderOptions options = snapshot.options;
    options.loc = false;
    options.place.clear();
    auto root = std::make_shared<Layer>();
    root->setFrame({0, 0, width, height});
    for (auto& layer : Renderer::overlays(size, total, snapshot.pieces, options, Renderer::measurePitch)) root->add(layer);
    return {root, size};
}
