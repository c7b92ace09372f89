#pragma once
#include <QString>

#include <array>
#include <optional>

// What one export saves.
enum class SaveKind { video = 0, gif = 1, photo = 2 };

namespace SaveKinds {
// In the order of the export dialog's kind menu.
inline constexpr std::array<SaveKind, 3> all{SaveKind::video, SaveKind::gif, SaveKind::photo};
// "Video", "GIF", "Photo".
QString title(SaveKind kind);
// The kind of a raw value 0 to 2; none for any other.
std::optional<SaveKind> fromRaw(int raw);
}  // namespace SaveKinds
