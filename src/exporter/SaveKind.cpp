/*
 * Gives each save kind its title and turns a raw integer into the kind at that position, or none
 * when it is out of range.
 */
#include "exporter/SaveKind.h"

namespace SaveKinds {

QString title(SaveKind kind) {
    switch (kind) {
    case SaveKind::video: return QStringLiteral("Video");
    case SaveKind::gif: return QStringLiteral("GIF");
    case SaveKind::photo: return QStringLiteral("Photo");
    }
    return {};
}

std::optional<SaveKind> fromRaw(int raw) {
    if (raw < 0 || raw >= int(all.size())) return std::nullopt;
    return all[raw];
}

}  // namespace SaveKinds
