#pragma once
#include "layers/Layer.h"
#include "media/OverlayPatch.h"

#include <QSize>

#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Paints overlay layers over the pictures of an export, as the platform's animation tool did:
// each overlay becomes one patch covering the pixels it paints at a time t, repainted only when
// the value of one of its tracks changes (a product mark is painted once, a readout stepping
// every 0.1 s once per step). Safe from any thread: the compositor's workers ask at once, and
// paint different states side by side; a state being painted is waited for, not painted twice.
class LayerFrames {
public:
    // `overlays` in output pixels (y-up), bottom to top, over a picture of `frame`.
    LayerFrames(std::vector<std::shared_ptr<const Layer>> overlays, QSize frame);

    // The patches at `t`, bottom to top; an overlay that paints nothing then gives none.
    std::vector<OverlayPatch> at(double t);

private:
    struct Painted {
        std::vector<double> state;
        std::shared_future<std::optional<OverlayPatch>> patch;
    };
    struct Overlay {
        std::shared_ptr<const Layer> layer;
        std::deque<Painted> recent;  // newest first; workers may ask a few frames apart
    };
    std::optional<OverlayPatch> paint(const Layer& layer, double t) const;

    const QSize frame_;
    std::mutex lock_;                // guards overlays_' caches
    std::vector<Overlay> overlays_;
};
