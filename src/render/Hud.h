#pragma once
#include "layers/Layer.h"

#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

// The overlays of exported video that the renderer builds itself: the driving-data readout and
// the product mark. Layer trees in output pixels, y upward.
class Hud {
public:
    // One piece of the export as the readout sees it.
    struct Piece {
        QString file;       // a clip of any camera
        double dur = 0;     // seconds used from the clip
        double ss = 0;      // start in the clip, seconds
        double start = 0;   // where the piece begins on the export's timeline, seconds
    };

    // The driving-data readout over a picture of `size` for `pieces` (in export order) lasting
    // `total` seconds, or none: with the vehicle setting `car`, place names when `loc`, the first
    // place text `place`, a fade-in where the data begins when `ease`, and the landscape strip
    // rather than the portrait card when `wide`. Blocks; never on the main thread.
    static std::shared_ptr<const Layer> layer(QSizeF size, const std::vector<Piece>& pieces, double total,
                                              const QString& car, bool loc, const QString& place, bool ease,
                                              bool wide);
    // The product mark for a picture of `size`: the hexagonal logo and "Zentrel" in bold white
    // with a soft shadow, 28 x s from the bottom-right corner, at 36 % opacity, with s the larger
    // of height / 1080 and 0.7. The same in every picture.
    static std::shared_ptr<const Layer> watermark(QSizeF size);
    // The front camera's file beside a clip of another camera; any other path as it is.
    static QString frontPath(const QString& path);
};
