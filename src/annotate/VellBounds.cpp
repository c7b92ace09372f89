/*
 * Forces a decoded document or mark into fixed limits, in place. Each step reports whether it
 * changed anything, and the fit functions combine those answers for the caller.
 */
#include "annotate/VellBounds.h"

#include <algorithm>
#include <utility>

namespace {
// Assigns `value` clipped to [low, high]; true when that changed it.
bool clamp(double& value, double low, double high) {
    const double clipped = std::clamp(value, low, high);
    return std::exchange(value, clipped) != clipped;
}

bool clip(QString& text) {
    if (text.size() <= VellBounds::maxText) return false;
    // Never between the two halves of a surrogate pair.
    qsizetype end = VellBounds::maxText;
    // If the last unit kept is a high surrogate, its other half would be cut off, so the text ends
    // one unit shorter.
    if (text.at(end - 1).isHighSurrogate()) --end;
    text.truncate(end);
    return true;
}

bool fitItem(VellItem& item) {
    constexpr double c = VellBounds::maxCoordinate;
    // The single | runs both clips; || would skip the text once the name had changed.
    bool changed = clip(item.name) | clip(item.text);
    for (double* coordinate : {&item.x, &item.y, &item.x2, &item.y2, &item.bx, &item.by})
        changed |= clamp(*coordinate, -c, c);
    changed |= clamp(item.size, VellBounds::minSize, VellBounds::maxSize);
    return changed;
}
}  // namespace

namespace VellBounds {

bool fit(VellMark& mark) {
    bool changed = clip(mark.text) | clamp(mark.size, minSize, maxSize);
    if (mark.logo && mark.logo->size() > maxLogoBytes) {
        // Dropped whole, since a cut-off image file would be damaged.
        mark.logo.reset();
        changed = true;
    }
    return changed;
}

bool fit(VellDoc& doc) {
    bool changed = false;
    if (doc.items.size() > size_t(maxItems)) {
        // Keeps the first maxItems, before the loop, so dropped items are never fitted.
        doc.items.resize(size_t(maxItems));
        changed = true;
    }
    for (VellItem& item : doc.items) changed |= fitItem(item);
    return fit(doc.mark) | changed;
}

}  // namespace VellBounds
