#pragma once
#include "layers/Layer.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct ReadoutTracks;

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
    // rather than the portrait card when `wide`. Every change is a keyframe track on the export's
    // timeline, so the tree is built once. Blocks while it reads files and looks up places;
    // never on the main thread.
    static std::shared_ptr<const Layer> layer(QSizeF size, const std::vector<Piece>& pieces, double total,
                                              const QString& car, bool loc, const QString& place, bool ease,
                                              bool wide);
    // The two layouts of the readout over a picture `width` pixels wide: the card centred near the
    // bottom of a portrait picture, and the strip along the bottom of a landscape one. The wheel
    // is round for the vehicle settings "model3", "modely", "models" and "modelx", else a yoke;
    // `loc` makes room for the place line.
    static std::shared_ptr<const Layer> card(const ReadoutTracks& tracks, double width, const QString& car, bool loc);
    static std::shared_ptr<const Layer> strip(const ReadoutTracks& tracks, double width, const QString& car, bool loc);
    // The place line of a position through the Geocoder, waiting for it (at most its 6 s
    // time-out); "" when there is none. Answers "" at once on the main thread, where the answer
    // would arrive.
    static QString place(double lat, double lon);
    // The product mark for a picture of `size`: the hexagonal logo and "Zentrel" in bold white
    // with a soft shadow, 28 x s from the bottom-right corner, at 36 % opacity, with s the larger
    // of height / 1080 and 0.7. The same in every picture, but where it would cover `card` (the
    // portrait readout's frame, in the picture's y-up pixels): then it stands 10 x s above it.
    static std::shared_ptr<const Layer> watermark(QSizeF size, std::optional<QRectF> card = std::nullopt);
    // The front camera's file beside a clip of another camera; any other path as it is.
    static QString frontPath(const QString& path);
};
