#pragma once
#include "core/Camera.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>

// How the application looks: the palette, the camera colours, the two font families and the
// look settings. The settings are read from the user defaults on every access, never cached.
class Theme {
public:
    static constexpr QColor bg{0x12, 0x16, 0x1A};
    static constexpr QColor panel{0x1A, 0x20, 0x25};
    static constexpr QColor raise{0x23, 0x2A, 0x30};
    static constexpr QColor line{0x34, 0x3D, 0x44};
    static constexpr QColor fg{0xE4, 0xE9, 0xEC};
    static constexpr QColor dim{0x8F, 0x9A, 0xA2};
    static constexpr QColor accent{0x4C, 0xC3, 0xD9};
    static constexpr QColor accentFg{0x0E, 0x14, 0x18};
    static constexpr QColor rec{0xE0, 0x48, 0x3B};
    static constexpr QColor selected{0x2A, 0x1F, 0x1E};

    // 0xRRGGBB (bits 24 to 31 ignored) with an alpha from 0 to 1.
    static QColor rgb(std::uint32_t hex, qreal alpha = 1);
    static QColor cam(Camera camera);

    // Registers the .ttf files of `folder` for this process (the embedded fonts by default) and
    // answers the file names it registered. Call once, before any window is built.
    static QStringList registerFonts(const QString& folder = QStringLiteral(":/fonts"));
    // Chakra Petch of that face ("SemiBold", "Medium", "Bold"...); the system font, semibold,
    // when that face is not registered. Sizes are in device-independent pixels.
    static QFont head(qreal size, const QString& weight = QStringLiteral("SemiBold"));
    // IBM Plex Sans at a numeric weight (400 regular ... 700 bold). Qt 6.4 has no variable
    // axis, so the nearest registered static face is taken; the system font when it is absent.
    static QFont bodyW(qreal size, qreal weight);
    static QFont body(qreal size) { return bodyW(size, 400); }
    static QFont bodyMedium(qreal size) { return bodyW(size, 500); }
    static QFont bodyBold(qreal size) { return bodyW(size, 700); }

    // Look settings.
    static bool edgesOn();          // "edges" is exactly "on"
    static QString glassStyle();    // "glass": "off", "on", "glass" or "frost"; "off" when unset
    static bool hasAppleGlass();    // the platform's own glass material: never on Linux
    static bool glassOn();
    static qreal glassAmount();     // "glassAmount" as stored (not clamped), else 0.5

    // Posted without payload by the settings screens after a change.
    static constexpr const char* edgesChanged = "ztEdgesChanged";
    static constexpr const char* glassAmountChanged = "ztGlassAmountChanged";
};

// The one snapping switch of every time control (user default "snap", true unless it holds
// false). Holding Shift bypasses it; the controls check that themselves.
class Snap {
public:
    static bool on();
    static void setOn(bool on);
};

// The cut-corner rectangle: two diagonally opposite corners chamfered at 45 degrees by `cut`
// (not clamped). With y upward (`flipped` false, as the layer tree draws) the points run
// (minX + c, maxY), (maxX, maxY), (maxX, minY + c), (maxX - c, minY), (minX, minY),
// (minX, maxY - c); `flipped` gives the same outline for y downward. Either way the picture
// has its top-left and bottom-right corners cut.
QPainterPath cutPath(const QRectF& rect, qreal cut, bool flipped = false);
// The cut-corner outline for painting in a widget (y downward).
QPainterPath cutBezier(const QRectF& rect, qreal cut);
