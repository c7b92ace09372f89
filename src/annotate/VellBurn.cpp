/*
 * Turns the controller's answer for one recording into the shared source a burn-in draws from,
 * moving clips, turns and drive data across and keeping the document inside the items callback, so
 * it lives as long as that callback.
 */
#include "annotate/VellBurn.h"

#include "annotate/BurnItems.h"
#include "annotate/VellController.h"

std::shared_ptr<const Burn::Source> VellBurn::source(const QStringList& files, const std::optional<QString>& recording) {
    if (!recording) return nullptr;
    std::optional<BurnSource> found = VellController::shared().burnSource(files, *recording);
    if (!found) return nullptr;
    auto source = std::make_shared<Burn::Source>();
    source->slots = std::move(found->slots);
    source->turns = std::move(found->turns);
    source->drive = std::move(found->drive);
    // The items of the document as it was when the export asked.
    source->items = [doc = std::move(found->doc)](const PlacedPieces& placed) { return BurnItems::layers(placed, doc); };
    return source;
}
