#pragma once
#include "layers/Track.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// One layer of a retained layer tree in the manner of Core Animation: geometry in y-up
// coordinates (origin at the bottom-left), a background, a border, a contents picture, a shape,
// a vertical gradient, a mask and sublayers, and keyframe tracks that change some of these over
// the output timeline. Built on one thread, then only read: painting it at a time t changes
// nothing, so any number of threads may paint one tree at once.
class Layer {
public:
    // Geometry: the bounds (0, 0, size) are placed so that the unit point `anchor` of them lies at
    // `position` in the parent's coordinates; scale and rotation turn about that point.
    QSizeF size;
    QPointF position;
    QPointF anchor{0.5, 0.5};
    // Sets position and size so that the untransformed bounds cover `frame` in the parent.
    void setFrame(const QRectF& frame);
    QRectF frame() const;

    double opacity = 1;           // multiplies down the tree
    bool hidden = false;
    QColor background = Qt::transparent;
    double cornerRadius = 0;      // rounds the background, the border and a clip to the bounds
    bool masksToBounds = false;   // clips contents and sublayers to the (rounded) bounds
    double borderWidth = 0;       // drawn inside the bounds, above the sublayers
    QColor borderColor = Qt::black;
    QImage contents;              // drawn upright, stretched over the bounds
    // Contents made when the layer is painted rather than held, for more pictures over time than
    // memory should keep at once (a zoom inset's, one for each twelfth of a second it shows):
    // `picture(t)` gives the contents at t (null: none), `state(t)` a number that changes exactly
    // when they do. Both are called from any number of threads at once. When set, they stand in
    // for `contents` and its track, and the layer counts as covering its bounds.
    struct MadeContents {
        std::function<QImage(double t)> picture;
        std::function<double(double t)> state;
    } madeContents;

    // A shape in the layer's coordinates: filled, then stroked. As with Core Animation a shape is
    // filled black unless told otherwise and not stroked.
    struct Shape {
        QPainterPath path;
        QColor fill = Qt::black;
        QColor stroke = Qt::transparent;
        double lineWidth = 1;
        Qt::PenCapStyle cap = Qt::FlatCap;
        Qt::PenJoinStyle join = Qt::MiterJoin;
        double miterLimit = 10;
    } shape;

    // A vertical gradient over the bounds: colours at locations (0 to 1) along the line from
    // unit height `startY` to `endY` (y-up). Locations missing or of another count spread the
    // colours evenly. No colours: no gradient.
    struct Gradient {
        std::vector<QColor> colors;
        std::vector<double> locations;
        double startY = 0;
        double endY = 1;
    } gradient;

    // Only where the mask (in this layer's coordinates) is opaque does the layer show.
    std::shared_ptr<const Layer> mask;
    std::vector<std::shared_ptr<const Layer>> sublayers;
    void add(std::shared_ptr<const Layer> layer) { sublayers.push_back(std::move(layer)); }

    // Values over time; an empty track leaves the value above as it is.
    struct Tracks {
        Track<double> opacity;
        Track<QImage> contents;
        Track<double> scaleX, scaleY;   // about the anchor point
        Track<double> rotation;         // radians, counter-clockwise (y-up), about the anchor
        Track<QPainterPath> path;       // the shape's path
        Track<std::vector<QColor>> colors;  // the gradient's colours
    } tracks;

    // Paints the layer and its sublayers at time `t` into `painter`, whose current coordinates are
    // those of the parent (y-up).
    void paint(QPainter& painter, double t) const;
    // The device pixels the layer and its sublayers paint at `t`, given the parent's coordinates
    // in device pixels. Empty when it paints nothing.
    QRectF coverage(double t, const QTransform& parentToDevice) const;
    // Appends one number per track of the layer and its subtree (mask included) that changes
    // exactly when that track's value at `t` does.
    void appendState(double t, std::vector<double>& out) const;

    // Paints `root` at `t` into a picture or widget `height` pixels high, the tree's origin at its
    // bottom-left corner, with antialiasing.
    static void draw(QPainter& painter, const Layer& root, double t, double height);

private:
    double opacityAt(double t) const { return tracks.opacity.at(t, opacity); }
    QTransform local(double t) const;
    QPainterPath outline() const;
    bool drawsItself(double t) const;
    bool hasContents() const { return !contents.isNull() || !tracks.contents.empty() || madeContents.picture; }
    QImage contentsAt(double t) const;
    // coverage() with the layer's own coordinates given in device pixels.
    QRectF ownCoverage(double t, const QTransform& toDevice) const;
    void paintSelf(QPainter& painter, double t) const;
    void paintMasked(QPainter& painter, double t) const;
    // The gradient at t; none without colours.
    std::optional<QLinearGradient> ramp(double t) const;
    // A gradient cut by a plain opaque shape is painted as that shape filled and stroked with the
    // gradient, without pictures of the two laid over each other; false when the layer and its
    // mask are not of that kind.
    bool paintRampThroughShape(QPainter& painter, double t) const;
};
