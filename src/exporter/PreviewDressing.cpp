#include "exporter/PreviewDressing.h"

#include "core/PitchStore.h"
#include "media/Asset.h"
#include "player/FSDPath.h"
#include "render/Hud.h"

#include <QHash>

#include <algorithm>
#include <cmath>

PreviewDressing::Dressed PreviewDressing::build(const Snapshot& snapshot, const SourceOf& sourceOf) {
    QHash<QString, QSize> sizes;
    double width = 0, height = 0;
    QStringList files, fronts;
    for (const Core::Piece& piece : snapshot.pieces) {
        files << piece.file;
        if (piece.file.endsWith(QLatin1String("-front.mp4"))) fronts << piece.file;
        if (!sizes.contains(piece.file)) {
            const Asset asset = Asset::load(piece.file);
            sizes.insert(piece.file, asset.ok() ? asset.naturalSize : QSize());
        }
        width = std::max(width, double(sizes.value(piece.file).width()));
        height = std::max(height, double(sizes.value(piece.file).height()));
    }
    if (!(width > 0)) return {};
    if (snapshot.vertical) width = 2 * std::floor(height * 9 / 32);
    const QSizeF size(width, height);

    auto root = std::make_shared<Layer>();
    root->setFrame({0, 0, width, height});
    if (!snapshot.vertical && sourceOf) {
        if (const std::shared_ptr<const Burn::Source> source = sourceOf(files)) {
            if (FSDPath::on()) PitchStore::shared().prepare(fronts);
            std::vector<Burn::Piece> burnPieces;
            for (const Core::Piece& piece : snapshot.pieces) burnPieces.push_back({piece.file, piece.ss, piece.dur});
            if (auto burned = Burn::layer(size, burnPieces, *source)) root->add(burned);
        }
    }
    std::optional<QRectF> card;
    if (snapshot.hud) {
        std::vector<Hud::Piece> readout;
        double start = 0;
        for (const Core::Piece& piece : snapshot.pieces) {
            readout.push_back({piece.file, piece.dur, piece.ss, start});
            start += piece.dur;
        }
        if (auto layer = Hud::layer(size, readout, start, snapshot.car, false, QString(), true, !snapshot.vertical)) {
            if (snapshot.vertical) card = layer->frame();
            root->add(layer);
        }
    }
    if (snapshot.wm) root->add(Hud::watermark(size, card));
    return {root, size};
}
