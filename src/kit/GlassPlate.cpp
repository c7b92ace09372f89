/*
 * Paints a backdrop from the bottom up: a dark base, three radial pools of colour, the veil and
 * the material. Only the last two depend on the glass amount. The pools are placed by fractions of
 * the size, so the scene scales with the plate.
 */
#include "kit/GlassPlate.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
QColor withAlpha(QColor colour, qreal alpha) {
    // Needed because setAmount() takes values outside 0 to 1: an amount of 2 would ask for a veil
    // of 1.35.
    colour.setAlphaF(float(std::clamp<qreal>(alpha, 0, 1)));
    return colour;
}

// The heads-up material: a dark glass that still lets some of the scene's colour through.
const QColor material = Theme::rgb(0x1C2228, 0.78);
}  // namespace

GlassPlate::GlassPlate(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then does not clear the area before painting, so paintEvent has to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GlassPlate::setAmount(qreal amount) {
    amount_ = amount;
    update();
}

// An amount of 0.5 gives 0.8 x 0.7 + 0.3 = 0.86; from 0.625 up the result stays at 1.
qreal GlassPlate::plateOpacity(qreal amount) { return std::min(1.6 * amount, 1.0) * 0.7 + 0.3; }

// Nothing up to 0.5, then a straight rise to 0.45 at 1.
qreal GlassPlate::veilOpacity(qreal amount) { return std::max(amount - 0.5, 0.0) * 0.9; }

void GlassPlate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = rect();
    const qreal reach = std::hypot(r.width(), r.height());
    // The scene: what a desktop behind the window would show, already soft.
    p.fillRect(r, Theme::rgb(0x0A0D10));
    p.fillRect(r, Paint::radial({r.width() * 0.82, r.height() * 0.12}, reach * 0.62,
                                {{0, withAlpha(Theme::accent, 0.55)}, {0.45, withAlpha(Theme::accent, 0.16)},
                                 {1, withAlpha(Theme::accent, 0)}}));
    p.fillRect(r, Paint::radial({r.width() * 0.12, r.height() * 0.9}, reach * 0.5,
                                {{0, Theme::rgb(0xC99A3B, 0.34)}, {1, Theme::rgb(0xC99A3B, 0)}}));
    p.fillRect(r, Paint::radial({r.width() * 0.45, r.height() * 0.55}, reach * 0.35,
                                {{0, Theme::rgb(0x9B7BC9, 0.18)}, {1, Theme::rgb(0x9B7BC9, 0)}}));
    p.fillRect(r, withAlpha(Theme::bg, veilOpacity(amount_)));
    p.fillRect(r, withAlpha(material, material.alphaF() * plateOpacity(amount_)));
}
