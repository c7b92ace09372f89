/*
 * Converts cameras to and from keys, labels and integers through one table indexed by the enum's
 * value, so the table must keep the enum's order.
 */
#include "core/Camera.h"

namespace {
struct Names {
    const char* key;
    const char* label;
};
constexpr Names kNames[] = {{"front", "Front"},
                            {"back", "Back"},
                            {"left_pillar", "L Pillar"},
                            {"left_repeater", "L Repeater"},
                            {"right_pillar", "R Pillar"},
                            {"right_repeater", "R Repeater"}};
}  // namespace

// There is no range check, so the value must be one of the six cameras.
QString Cameras::key(Camera camera) { return QString::fromLatin1(kNames[int(camera)].key); }

QString Cameras::label(Camera camera) { return QString::fromLatin1(kNames[int(camera)].label); }

std::optional<Camera> Cameras::from(const QString& key) {
    for (Camera c : allCases)
        if (key == QLatin1String(kNames[int(c)].key)) return c;
    return std::nullopt;
}

std::optional<Camera> Cameras::fromRaw(int value) {
    // 5 is the last index of the table; a new camera must raise it.
    if (value < 0 || value > 5) return std::nullopt;
    return Camera(value);
}
