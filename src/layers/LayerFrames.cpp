/*
 * Turns each overlay layer into a picture cropped to what it covers, cached by the numbers
 * appendState() gives. at() looks a state up under the lock but paints and waits outside it, so
 * threads after different states do not hold each other up. Patches keep the order of the
 * overlays.
 */
#include "layers/LayerFrames.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr size_t kKept = 4;
}

LayerFrames::LayerFrames(std::vector<std::shared_ptr<const Layer>> overlays, QSize frame) : frame_(frame) {
    for (auto& layer : overlays)
        if (layer) overlays_.push_back({std::move(layer), {}});
}

std::vector<OverlayPatch> LayerFrames::at(double t) {
    std::vector<OverlayPatch> patches;
    for (Overlay& overlay : overlays_) {
        // The layers are only read, so their state needs no lock.
        std::vector<double> state;
        overlay.layer->appendState(t, state);
        std::shared_future<std::optional<OverlayPatch>> patch;
        std::optional<std::promise<std::optional<OverlayPatch>>> mine;
        {
            std::lock_guard guard(lock_);
            const auto found = std::find_if(overlay.recent.begin(), overlay.recent.end(),
                                            [&](const Painted& p) { return p.state == state; });
            if (found != overlay.recent.end()) {
                patch = found->patch;
            } else {
                mine.emplace();
                patch = mine->get_future().share();
                overlay.recent.push_front({std::move(state), patch});
                // Threads that already took the dropped entry's future keep its result alive
                // through their own copy.
                if (overlay.recent.size() > kKept) overlay.recent.pop_back();
            }
        }
        // Threads that found this entry block in get() below until the value is set here.
        if (mine) mine->set_value(paint(*overlay.layer, t));
        if (const std::optional<OverlayPatch>& painted = patch.get()) patches.push_back(*painted);
    }
    return patches;
}

std::optional<OverlayPatch> LayerFrames::paint(const Layer& layer, double t) const {
    // In a frame 1080 high, y = 1000 maps to row 80.
    const QTransform flip(1, 0, 0, -1, 0, frame_.height());
    const QRectF covered = layer.coverage(t, flip);
    if (covered.isEmpty()) return std::nullopt;
    // One pixel around what the layer covers for its antialiased edges.
    const QRect area = covered.toAlignedRect().adjusted(-1, -1, 1, 1) & QRect(QPoint(0, 0), frame_);
    if (area.isEmpty()) return std::nullopt;
    QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return std::nullopt;
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The left factor applies first: flip to frame pixels, then shift so that the area's corner
    // lands on the picture's (0, 0).
    painter.setTransform(flip * QTransform::fromTranslate(-area.x(), -area.y()));
    layer.paint(painter, t);
    return OverlayPatch{area.topLeft(), std::move(picture)};
}
