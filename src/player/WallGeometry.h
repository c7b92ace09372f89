#pragma once
#include <QRectF>
#include <QSizeF>
#include <vector>

// Where everything of the camera wall lies, computed from its size and the main camera's
// picture size. Unflipped: y 0 is the bottom edge. The strip, the box and the four-camera tile
// are in the wall's coordinates; the video area, the quad cells, the picture rectangle and every
// overlay are in the big-picture box's.
struct WallGeometry {
    struct Input {
        QSizeF wall;
        QSizeF picture{1448, 938};  // the main picture's size
        bool quad = false;
        int quadCount = 0;          // cameras in quad mode (at most 4)
        int stripCount = 0;         // visible cameras, each a strip tile
        bool fourOffered = false;
    };

    // The driving-data card is this high at scale 1 (its bar and its text band); the compass
    // is this large.
    static constexpr qreal cardHeight = 74;
    static constexpr QSizeF compassSize{160, 228};
    static constexpr qreal clipRowHeight = 30;

    qreal strip = 0;                // S, the strip's width
    QRectF box;                     // the big-picture box, B its bounds
    QRectF videoArea;               // A, where the pictures lie
    QSizeF cell;                    // a quad cell (quad mode only)
    std::vector<QRectF> quadCells;  // per quad slot: top-left, top-right, bottom-left, bottom-right
    QRectF picture;                 // P, the part of A the video covers

    bool fourShown = false;         // the four-camera tile heads the strip
    QRectF fourTile;
    qreal tileHeight = 0;
    std::vector<QRectF> tiles;      // the i-th visible camera's strip tile

    qreal overlayScale = 1;         // k, shared by the card and the compass
    qreal buttonLine = 10;          // t, the bottom of the clip buttons
    QRectF card;                    // the driving-data card along the picture's bottom edge
    QRectF compass;                 // top-right corner of the box

    static WallGeometry compute(const Input& input);

    QRectF bounds() const { return QRectF(QPointF(), box.size()); }
    // The buffering box around its text and the text's origin inside it.
    QRectF bufferBox(QSizeF text) const;
    static QPointF bufferTextOrigin(QSizeF text);
    // The live-cut banner of that size, centred 10 points below the box's top edge.
    QRectF liveBanner(QSizeF size) const;
    // The clip buttons and the clip information between them, centred under the picture.
    struct ClipRow {
        QRectF prev, info, next;
    };
    ClipRow clipRow(qreal prevWidth, qreal nextWidth, qreal infoTextWidth) const;
};
