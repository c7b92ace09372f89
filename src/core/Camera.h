#pragma once
#include <QString>
#include <array>
#include <optional>

// The car's six cameras, in the fixed order every walk over cameras uses.
enum class Camera { front = 0, back, leftPillar, leftRepeater, rightPillar, rightRepeater };

namespace Cameras {
inline constexpr std::array<Camera, 6> allCases = {Camera::front,       Camera::back,
                                                   Camera::leftPillar,  Camera::leftRepeater,
                                                   Camera::rightPillar, Camera::rightRepeater};
// The camera's suffix in clip file names and its key in scan records ("left_pillar").
QString key(Camera camera);
// The display name ("L Pillar").
QString label(Camera camera);
// The camera whose key equals `key` exactly (case-sensitive).
std::optional<Camera> from(const QString& key);
// The camera of an integer 0 to 5.
std::optional<Camera> fromRaw(int value);
inline int raw(Camera camera) { return int(camera); }
}  // namespace Cameras
