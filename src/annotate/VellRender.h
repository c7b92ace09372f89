#pragma once
#include "annotate/VellDoc.h"
#include "core/TurnFinder.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>
#include <vector>

class QPainter;

// The annotation workspace's drawing: the items of a document at one moment, and the watermark,
// into any painter. Items are drawn in the editor space, 1448 units wide and `height` high
// (y down), which the painter maps onto its target. The workspace, the live chevrons and path,
// and the export's burn-in line up in it. Keeps no state; any thread, each with a painter of its
// own.
struct VellRender {
    static constexpr double width = 1448;
    // The editor height until the camera's picture is measured (its height scaled to 1448 wide).
    static constexpr double defaultHeight = 938;

    // The item palette, by VellItem::color wrapped into 0 to 3: accent, fg, amber, rec.
    static const std::array<QColor, 4>& colors();
    static QColor color(std::int64_t index);

    // An item's centre and half extents, never less than 12 x 10: frames, spotlights and zoom
    // sources are at least 24 x 20.
    struct Box {
        QPointF c;
        double rx = 0, ry = 0;
    };
    static Box box(const VellItem& item);
    // The part of the picture a zoom inset magnifies: of the inset's 360 : 230 aspect, covering
    // the box at 2.4 times its half extents, at most 200 wide, centred on the box.
    static QRectF zoomSource(const VellItem& item);
    // Label and tag text: the heading face at 27 x size, semibold.
    static QFont labelFont(const VellItem& item);
    // A text tag's size: the text (or "Type here") rounded up, plus 38 x size; 52 x size high.
    static QSizeF labelSize(const VellItem& item);
    // The tag of a label, or of an arrow with text, kept 10 inside `bounds` (the editor space
    // `height` high when none); nothing for other items.
    static std::optional<QRectF> tagRect(const VellItem& item, std::optional<QRectF> bounds, double height);
    // The items with arrow tails and zoom insets kept inside `crop` (horizontally only).
    static std::vector<VellItem> fitted(std::vector<VellItem> items, const std::optional<QRectF>& crop);
    // 1 when settled or being edited; else a 0.25 s fade-in and a 0.2 s fade-out of its span.
    static double opacity(const VellItem& item, double time, bool settled, std::optional<std::int64_t> editing);

    // One moment to draw.
    struct Moment {
        std::vector<VellItem> items;   // the items of the camera drawn
        std::vector<Turn> turns;       // the recording's turns, for the chevrons of the moment; empty: none
        double time = 0;               // seconds on the recording's timeline
        bool settled = false;          // no fades, chevrons at their fixed strengths
        QImage frame;                  // the camera's picture at `time` for zoom insets; null: none
        std::optional<QRectF> crop;    // keeps arrows, insets and tags inside it
        double px = 1;                 // device pixels per editor unit (shadow blurs are in pixels)
        std::optional<std::int64_t> editing;  // drawn whatever its span, at full opacity
        double height = defaultHeight; // the editor space's height
    };
    // Spotlights, the turn chevrons of the moment, then every other visible item in document
    // order. Leaves the painter as it found it.
    static void draw(QPainter& p, const Moment& moment);

    // Draws `mark` into a picture of `size` (painter units, y down): the logo (mode "img" with a
    // logo), the text (mode "text", not empty), else the product mark, in its corner, scaled
    // with the picture's height.
    static void watermark(QPainter& p, const VellMark& mark, QSizeF size, const QImage& logo);
    // The logo bytes as an image; nothing without bytes or when no image reader takes them (or
    // the picture would pass Qt's allocation limit).
    static std::optional<QImage> cg(const std::optional<QByteArray>& data);
    // A logo file's bytes: a regular file of at most 10 MB that reads as an image.
    static std::optional<QByteArray> readLogo(const QString& path);
};
