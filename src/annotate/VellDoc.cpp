/*
 * Turns the document's stored strings and numbers into names, cameras, crop rectangles and fresh
 * ids. Kind names pass through one table in both directions, so a stored name reads back as the
 * kind that wrote it. An unknown kind name gives no value, while an unknown shape or camera falls
 * back to a default. Nothing is cached from the document, so each answer follows its current
 * fields.
 */
#include "annotate/VellDoc.h"

#include "annotate/VellRender.h"

#include <algorithm>

namespace {
struct KindNames {
    VellKind kind;
    const char* raw;
    const char* title;
};
// In the order of VellKind's enumerators, because `names` uses the enum's value as the index.
constexpr std::array<KindNames, 6> kKinds{{{VellKind::arrow, "arrow", "Arrow"},
                                           {VellKind::frame, "frame", "Frame"},
                                           {VellKind::label, "label", "Label"},
                                           {VellKind::spot, "spot", "Spotlight"},
                                           {VellKind::zoom, "zoom", "Zoom inset"},
                                           {VellKind::chev, "chev", "Turn chevrons"}}};

const KindNames& names(VellKind kind) { return kKinds[size_t(kind)]; }

constexpr double kWidth = 1448;
}  // namespace

QString VellKinds::raw(VellKind kind) { return QString::fromLatin1(names(kind).raw); }

QString VellKinds::title(VellKind kind) { return QString::fromLatin1(names(kind).title); }

std::optional<VellKind> VellKinds::from(const QString& raw) {
    for (const KindNames& k : kKinds)
        if (raw == QLatin1String(k.raw)) return k.kind;
    return std::nullopt;
}

QString VellItem::title() const {
    if (!name.isEmpty()) return name;
    if (kind == VellKind::label && !text.isEmpty()) return text;
    return VellKinds::title(kind);
}

Camera VellItem::camera() const {
    // The range is checked first because the result of fromRaw is dereferenced unchecked below.
    if (!cam || *cam < 0 || *cam > 5) return Camera::front;
    return *Cameras::fromRaw(int(*cam));
}

const VellMark::Choices& VellMark::modes() {
    static const Choices table{{"app", "Zentrel mark"}, {"text", "My text"}, {"img", "My logo"}};
    return table;
}

const VellMark::Choices& VellMark::corners() {
    static const Choices table{
        {"br", "Bottom right"}, {"bl", "Bottom left"}, {"tr", "Top right"}, {"tl", "Top left"}};
    return table;
}

const std::vector<QString>& VellMark::logoTypes() {
    static const std::vector<QString> types{"png", "jpg", "jpeg", "heic", "tiff"};
    return types;
}

const VellMark::Choices& VellDoc::shapes() {
    static const VellMark::Choices table{{"9:16", "Vertical"}, {"1:1", "Square"}, {"16:9", "Wide"}};
    return table;
}

double VellDoc::ratio() const {
    if (shape == QLatin1String("1:1")) return 1;
    if (shape == QLatin1String("16:9")) return 16.0 / 9.0;
    return 0.5625;
}

// In a space 1086 high, 9:16 is narrower than the picture: w is 0.5625 * 1086 = 610.875, and cropX
// 0.5 puts x at 418.5625. For 16:9 the width stays 1448, h is 814.5 and y is 135.75; there cropX
// has no effect, as no width is left over.
QRectF VellDoc::crop(double height) const {
    const double r = ratio();
    const bool narrower = kWidth / height > r;
    const double w = narrower ? r * height : kWidth;
    const double h = narrower ? height : kWidth / r;
    return {(kWidth - w) * cropX, (height - h) / 2, w, h};
}

// Based on the largest id and not on the count, so it stays unique after removals: ids 1 and 3
// give 4.
std::int64_t VellDoc::nextID() const {
    if (items.empty()) return 1;
    std::int64_t largest = items.front().id;
    for (const VellItem& item : items) largest = std::max(largest, item.id);
    return largest + 1;
}
