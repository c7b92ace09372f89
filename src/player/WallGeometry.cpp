/*
 * Computes the wall's layout in one pass, each stage resting on the one before: strip width,
 * big-picture box, video area, picture rectangle, then the overlays placed around that picture and
 * the strip's tiles. The remaining methods place text boxes and buttons from the finished result,
 * so they need a geometry returned by `compute`.
 */
#include "player/WallGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kGap = 8;           // between the box and the strip, and between strip slots
constexpr qreal kBand = 46;         // the band kept free below the pictures
constexpr qreal kQuadGap = 2;
}  // namespace

WallGeometry WallGeometry::compute(const Input& in) {
    WallGeometry g;
    const qreal W = in.wall.width(), H = in.wall.height();
    const bool known = in.picture.width() > 0 && in.picture.height() > 0;
    const qreal pw = known ? in.picture.width() : 1448, ph = known ? in.picture.height() : 938;

    // 15% of the width, kept between 150 and 230: a wall 1200 wide gets 180, which leaves a box
    // 1012 wide.
    g.strip = std::min(std::max(0.15 * W, 150.0), 230.0);
    g.box = QRectF(0, 0, W - g.strip - kGap, H);
    const qreal bw = g.box.width(), bh = g.box.height();

    // The free height below a picture fitted to the box's width. At 1012 x 800 it is about 72,
    // enough for the buttons, so the whole box is used; at 1012 x 700 it is about 22, so the area
    // starts at 46 instead.
    const qreal band = (bh - bw * ph / pw) / 2;
    g.videoArea = band >= kBand && !in.quad ? g.bounds() : QRectF(0, kBand, bw, bh - kBand);
    const QRectF& A = g.videoArea;

    if (in.quad) {
        const qreal cw = std::floor((A.width() - kQuadGap) / 2), ch = std::floor((A.height() - kQuadGap) / 2);
        g.cell = QSizeF(cw, ch);
        for (int i = 0; i < std::min(in.quadCount, 4); ++i)
            g.quadCells.emplace_back(A.x() + (i % 2) * (cw + kQuadGap), i < 2 ? A.y() + A.height() - ch : A.y(), cw, ch);
        // The empty margin above and below a picture inside its cell: a 500 x 400 cell shows 1448
        // x 938 about 324 high, so 38 is trimmed at the top and bottom.
        const qreal off = std::max((ch - cw * ph / pw) / 2, 0.0);
        g.picture = QRectF(A.x(), A.y() + off, A.width(), A.height() - 2 * off);
    } else {
        const qreal s = std::min(A.width() / pw, A.height() / ph);
        const QSizeF shown(pw * s, ph * s);
        g.picture = QRectF(A.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
    }

    // Overlays.
    const QRectF& P = g.picture;
    g.overlayScale = std::max(std::min(P.width() / 1481, 1.4), 0.6);
    const qreal k = g.overlayScale;
    // Centres the 30-high button row in the space under the picture, but no lower than 10: a
    // picture at y 72 gives 21.
    g.buttonLine = std::max(qreal(std::round((P.y() - 30) / 2)), 10.0);
    const qreal t = g.buttonLine;
    g.card = QRectF(P.x(), P.y() > t + 34 ? P.y() : t + 34, P.width(), cardHeight * k);
    g.compass = QRectF(bw - compassSize.width() * k - 10, bh - compassSize.height() * k - 10,
                       compassSize.width() * k, compassSize.height() * k);

    // Strip, slots from the top down.
    const int n = in.stripCount;
    const int F = in.fourOffered && n >= 4 ? 1 : 0;
    // At least one slot, so that an empty strip doesn't divide by zero below.
    const int slots = std::max(n + F, 1);
    g.fourShown = F == 1;
    // Five cameras and the four-camera tile make 6 slots: a strip 180 wide and 700 high gives
    // min(126, 660 / 6) = 110.
    g.tileHeight = std::min(0.7 * g.strip, (H - kGap * (slots - 1)) / slots);
    const qreal th = g.tileHeight, x = W - g.strip;
    if (g.fourShown) g.fourTile = QRectF(x, H - th, g.strip, th);
    for (int i = 0; i < n; ++i) {
        const int j = i + F;
        g.tiles.emplace_back(x, H - (j + 1) * th - kGap * j, g.strip, th);
    }
    return g;
}

QRectF WallGeometry::bufferBox(QSizeF text) const {
    const QPointF mid = bounds().center();
    return QRectF(mid.x() - (text.width() + 40) / 2, mid.y() - 20, text.width() + 40, 40);
}

// Matches `bufferBox`: 20 is half of the 40 added to the text's width, and 40 is the box's height.
QPointF WallGeometry::bufferTextOrigin(QSizeF text) { return QPointF(20, (40 - text.height()) / 2); }

QRectF WallGeometry::liveBanner(QSizeF size) const {
    return QRectF(box.width() / 2 - size.width() / 2, box.height() - size.height() - 10, size.width(), size.height());
}

WallGeometry::ClipRow WallGeometry::clipRow(qreal prevWidth, qreal nextWidth, qreal infoTextWidth) const {
    // The information is 18 high and raised by 6, which centres it in the 30-high row; the buttons
    // stand 8 away on either side.
    const qreal iw = std::max(std::ceil(infoTextWidth) + 12, 96.0);
    const qreal m = picture.center().x(), t = buttonLine;
    return {QRectF(m - iw / 2 - 8 - prevWidth, t, prevWidth, clipRowHeight), QRectF(m - iw / 2, t + 6, iw, 18),
            QRectF(m + iw / 2 + 8, t, nextWidth, clipRowHeight)};
}
