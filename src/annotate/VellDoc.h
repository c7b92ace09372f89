#pragma once
#include "core/Camera.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The annotation document of one recording: the items drawn over its cameras, the watermark and
// the crop shape of portrait, square and wide exports. Plain values. Geometry is in the editor
// space (1448 units wide and as high as the picture it lies over, y down); times are seconds on the recording's
// timeline.

enum class VellKind { arrow, frame, label, spot, zoom, chev };

namespace VellKinds {
inline constexpr std::array<VellKind, 6> allCases{VellKind::arrow, VellKind::frame, VellKind::label,
                                                  VellKind::spot,  VellKind::zoom,  VellKind::chev};
// The stored name ("spot").
QString raw(VellKind kind);
// "Spotlight".
QString title(VellKind kind);
// Exactly one of the six stored names, case and all.
std::optional<VellKind> from(const QString& raw);
}  // namespace VellKinds

struct VellItem {
    std::optional<std::int64_t> cam = {};  // the Camera's raw value; absent means the front camera
    std::int64_t id = 0;              // unique within its document
    VellKind kind = VellKind::arrow;
    QString name = {};                // the user's name for it; empty when none
    QString text = {};                // a label's text, or an arrow's tag
    std::int64_t color = 0;           // index into VellRender's palette, wrapped
    std::int64_t dir = 0;             // a chevron item's side: -1 left, +1 right
    double x = 0, y = 0;              // an arrow's tail; one corner of a box
    double x2 = 0, y2 = 0;            // an arrow's head; the opposite corner
    double bx = 0, by = 0;            // the centre of a zoom inset's 360 x 230 box
    double from = 0, to = 5;          // shown from `from` to `to`, both included
    double size = 1;                  // text scale
    bool hidden = false;

    // The name; else a label's text; else the kind's title (an arrow's text never titles it).
    QString title() const;
    // The camera of `cam`; the front camera when absent or outside 0 to 5.
    Camera camera() const;

    bool operator==(const VellItem&) const = default;
};

struct VellMark {
    QString mode = QStringLiteral("app");      // "app" the product mark, "text", "img" the logo
    QString text = QStringLiteral("@yourname");
    QString corner = QStringLiteral("br");     // "br", "bl", "tr", "tl"
    std::optional<QByteArray> logo;            // the logo file's bytes
    double size = 1;
    double strength = 0.7;                     // opacity, 0 to 1

    bool operator==(const VellMark&) const = default;

    using Choices = std::vector<std::pair<QString, QString>>;  // value, title
    static const Choices& modes();
    static const Choices& corners();
    // The file-name extensions a logo may be chosen from.
    static const std::vector<QString>& logoTypes();
};

struct VellDoc {
    std::vector<VellItem> items;  // in drawing order
    VellMark mark;
    QString shape = QStringLiteral("9:16");  // "9:16", "1:1" or "16:9"; anything else reads as 9:16
    double cropX = 0.5;                      // the crop's horizontal place, 0 left to 1 right

    // Width over height of the shape.
    double ratio() const;
    // The crop rectangle in an editor space `height` high: the full height sliding with cropX
    // when the shape is narrower than the picture, else the full width centred.
    QRectF crop(double height) const;
    // The largest item id plus 1; 1 without items.
    std::int64_t nextID() const;

    bool operator==(const VellDoc&) const = default;

    static const VellMark::Choices& shapes();
};
