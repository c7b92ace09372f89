/*
 * Paints a tree of layers at a given time, with y running upwards, reading animated values from
 * tracks and falling back to the layer's fixed ones. draw() flips the painter and calls paint() on
 * the root, which applies opacity and transform and then goes to paintSelf() or, with a mask,
 * paintMasked(); paintSelf() recurses into the sublayers. The coverage methods follow the same
 * tree to bound the device area a masked layer needs, and appendState() collects the state of its
 * animated parts.
 */
#include "layers/Layer.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

// The position is where the anchor point lies in the parent, not the corner: with anchor (0.5,
// 0.5), a frame at (10, 20) sized 100 by 40 gives position (60, 40). frame() undoes this, so both
// must use the same formula.
void Layer::setFrame(const QRectF& frame) {
    size = frame.size();
    position = frame.topLeft() + QPointF(anchor.x() * size.width(), anchor.y() * size.height());
}

QRectF Layer::frame() const {
    return QRectF(position - QPointF(anchor.x() * size.width(), anchor.y() * size.height()), size);
}

// The call made last acts first on a point: the anchor is moved to the origin, then come scale,
// rotation and the move to the position. Scaling and turning therefore pivot on the anchor;
// another order would make the layer drift.
QTransform Layer::local(double t) const {
    QTransform m;
    m.translate(position.x(), position.y());
    m.rotateRadians(tracks.rotation.at(t, 0.0));
    m.scale(tracks.scaleX.at(t, 1.0), tracks.scaleY.at(t, 1.0));
    m.translate(-anchor.x() * size.width(), -anchor.y() * size.height());
    return m;
}

QPainterPath Layer::outline() const {
    QPainterPath path;
    const double radius = std::clamp(cornerRadius, 0.0, std::min(size.width(), size.height()) / 2);
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return path;
}

// Covers what is drawn within the bounds; the shape and sublayers can reach outside them, so
// ownCoverage() adds those itself. A picture maker counts without being called, which may give too
// large an area but never a missing one.
bool Layer::drawsItself(double t) const {
    return background.alpha() > 0 || !tracks.colors.at(t, gradient.colors).empty() || madeContents.picture ||
           !tracks.contents.at(t, contents).isNull() || (borderWidth > 0 && borderColor.alpha() > 0);
}

QImage Layer::contentsAt(double t) const {
    return madeContents.picture ? madeContents.picture(t) : tracks.contents.at(t, contents);
}

void Layer::paint(QPainter& painter, double t) const {
    const double alpha = opacityAt(t);
    // Written as a negation so that a NaN opacity also draws nothing.
    if (hidden || !(alpha > 0)) return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(alpha, 1.0));
    painter.setTransform(local(t), true);
    if (mask) paintMasked(painter, t);
    else paintSelf(painter, t);
    painter.restore();
}

// Paints from back to front: background, gradient, picture, shape, sublayers, border. The clip
// spans the gradient to the sublayers, so without masksToBounds the gradient and picture keep
// square corners even when the background is rounded.
void Layer::paintSelf(QPainter& painter, double t) const {
    const QRectF bounds(QPointF(0, 0), size);
    const QPainterPath rounded = outline();
    if (background.alpha() > 0) painter.fillPath(rounded, background);

    painter.save();
    if (masksToBounds) painter.setClipPath(rounded, Qt::IntersectClip);
    if (const std::optional<QLinearGradient> fill = ramp(t)) painter.fillRect(bounds, *fill);
    const QImage picture = contentsAt(t);
    if (!picture.isNull()) {
        // Pictures are stored top row first; the layer's y runs upwards.
        painter.save();
        painter.translate(0, size.height());
        painter.scale(1, -1);
        painter.drawImage(bounds, picture);
        painter.restore();
    }
    const QPainterPath path = tracks.path.at(t, shape.path);
    if (!path.isEmpty()) {
        if (shape.fill.alpha() > 0) painter.fillPath(path, shape.fill);
        if (shape.stroke.alpha() > 0 && shape.lineWidth > 0) {
            QPen pen(shape.stroke, shape.lineWidth, Qt::SolidLine, shape.cap, shape.join);
            pen.setMiterLimit(shape.miterLimit);
            painter.strokePath(path, pen);
        }
    }
    for (const auto& sublayer : sublayers) sublayer->paint(painter, t);
    painter.restore();

    if (borderWidth > 0 && borderColor.alpha() > 0) {
        const double inset = borderWidth / 2;
        // The stroke is centred half its width inside the bounds, so the radius shrinks by as much
        // to keep the outer edge on the layer's corner: radius 10 with border 4 gives a ring of
        // radius 8, inset by 2.
        const double radius = std::max(0.0, std::min(cornerRadius, std::min(size.width(), size.height()) / 2) - inset);
        QPainterPath ring;
        ring.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
        painter.strokePath(ring, QPen(borderColor, borderWidth));
    }
}

std::optional<QLinearGradient> Layer::ramp(double t) const {
    const std::vector<QColor> colors = tracks.colors.at(t, gradient.colors);
    if (colors.empty()) return std::nullopt;
    QLinearGradient fill(QPointF(0, gradient.startY * size.height()), QPointF(0, gradient.endY * size.height()));
    // Locations count only when there is one for each colour; otherwise the colours are spread
    // evenly, three of them at 0, 0.5 and 1.
    const bool placed = gradient.locations.size() == colors.size();
    for (size_t i = 0; i < colors.size(); ++i) {
        const double at = placed ? gradient.locations[i] : colors.size() > 1 ? double(i) / double(colors.size() - 1) : 0;
        fill.setColorAt(std::clamp(at, 0.0, 1.0), colors[i]);
    }
    return fill;
}

// A shortcut for a plain gradient seen through a plain shape, painted directly without the two
// images of paintMasked(). It returns false, having drawn nothing, when either layer has more to
// it. The mask's colours must be fully opaque or absent, because the gradient replaces them and a
// partial alpha would be lost.
bool Layer::paintRampThroughShape(QPainter& painter, double t) const {
    const Layer& m = *mask;
    const auto opaqueOrNone = [](const QColor& c) { return c.alpha() == 0 || c.alpha() == 255; };
    const bool onlyRamp = background.alpha() == 0 && !hasContents() && shape.path.isEmpty() &&
                          tracks.path.empty() && sublayers.empty() && !(borderWidth > 0) && !gradient.colors.empty();
    const bool onlyShape = !m.mask && m.sublayers.empty() && m.background.alpha() == 0 && !m.hasContents() &&
                           !(m.borderWidth > 0) && m.gradient.colors.empty() &&
                           m.tracks.colors.empty() && !m.hidden && m.opacityAt(t) == 1 && m.local(t).isIdentity() &&
                           opaqueOrNone(m.shape.fill) && opaqueOrNone(m.shape.stroke);
    if (!onlyRamp || !onlyShape) return false;
    const std::optional<QLinearGradient> fill = ramp(t);
    const QPainterPath path = m.tracks.path.at(t, m.shape.path);
    // True here means there is nothing to show, so the caller must not go on to the slower way.
    if (!fill || path.isEmpty()) return true;
    painter.save();
    // paintSelf() fills the gradient within the bounds only, so the shape is cut to them even
    // without masksToBounds.
    if (masksToBounds) painter.setClipPath(outline(), Qt::IntersectClip);
    else painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
    if (m.shape.fill.alpha() > 0) painter.fillPath(path, *fill);
    if (m.shape.stroke.alpha() > 0 && m.shape.lineWidth > 0) {
        QPen pen(QBrush(*fill), m.shape.lineWidth, Qt::SolidLine, m.shape.cap, m.shape.join);
        pen.setMiterLimit(m.shape.miterLimit);
        painter.strokePath(path, pen);
    }
    painter.restore();
    return true;
}

void Layer::paintMasked(QPainter& painter, double t) const {
    if (paintRampThroughShape(painter, t)) return;
    // The layer is drawn apart, cut by the mask's alpha, and laid down in device pixels.
    const QTransform toDevice = painter.worldTransform();
    // Rounded outwards to whole pixels, so partly covered edge pixels are kept.
    const QRect area = ownCoverage(t, toDevice).toAlignedRect();
    if (area.isEmpty()) return;
    const QTransform toArea = toDevice * QTransform::fromTranslate(-area.x(), -area.y());
    const auto layerPicture = [&](auto&& paintInto) {
        QImage picture(area.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHints(painter.renderHints());
        p.setTransform(toArea);
        paintInto(p);
        return picture;
    };
    // Calls paintSelf(), not paint(), since toArea already holds this layer's transform and its
    // opacity is applied once, when the result is laid down. The mask goes through paint() because
    // its own transform and opacity still have to act.
    QImage content = layerPicture([&](QPainter& p) { paintSelf(p, t); });
    const QImage matte = layerPicture([&](QPainter& p) { mask->paint(p, t); });
    {
        QPainter p(&content);
        // Keeps the content in proportion to the matte's alpha; the mask's colours have no effect.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, matte);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(area.topLeft(), content);
    painter.restore();
}

QRectF Layer::coverage(double t, const QTransform& parentToDevice) const {
    if (hidden || !(opacityAt(t) > 0)) return {};
    return ownCoverage(t, local(t) * parentToDevice);
}

QRectF Layer::ownCoverage(double t, const QTransform& toDevice) const {
    const QRectF bounds(QPointF(0, 0), size);
    QRectF covered;
    if (drawsItself(t)) covered = toDevice.mapRect(bounds);
    const QPainterPath path = tracks.path.at(t, shape.path);
    if (!path.isEmpty() && (shape.fill.alpha() > 0 || shape.stroke.alpha() > 0)) {
        // Miter joins reach out up to half the miter limit in line widths.
        const double reach = shape.lineWidth * (shape.join == Qt::MiterJoin ? std::max(1.0, shape.miterLimit / 2) : 1.0);
        covered |= toDevice.mapRect(path.controlPointRect().adjusted(-reach, -reach, reach, reach));
    }
    for (const auto& sublayer : sublayers) covered |= sublayer->coverage(t, toDevice);
    // Clipping and masking can only take away, so they come after every part has been added.
    if (masksToBounds) covered &= toDevice.mapRect(bounds);
    if (mask) covered &= mask->coverage(t, toDevice);
    return covered;
}

// Appends in a fixed order: own tracks, picture state, mask, sublayers. Empty tracks add nothing,
// so two results match entry by entry only while the tree and its set of filled tracks stay the
// same.
void Layer::appendState(double t, std::vector<double>& out) const {
    const auto add = [&](const auto& track) {
        if (!track.empty()) out.push_back(track.stateAt(t));
    };
    add(tracks.opacity);
    add(tracks.contents);
    add(tracks.scaleX);
    add(tracks.scaleY);
    add(tracks.rotation);
    add(tracks.path);
    add(tracks.colors);
    if (madeContents.state) out.push_back(madeContents.state(t));
    if (mask) mask->appendState(t, out);
    for (const auto& sublayer : sublayers) sublayer->appendState(t, out);
}

// The height is that of the target area: at 100, a point at layer y 10 lands at painter y 90.
void Layer::draw(QPainter& painter, const Layer& root, double t, double height) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(0, height);
    painter.scale(1, -1);
    root.paint(painter, t);
    painter.restore();
}
