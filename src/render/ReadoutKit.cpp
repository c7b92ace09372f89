/*
 * Builds the layers from which the readout is assembled. Texts are painted into bitmaps and shapes
 * are kept as paths; what changes over time becomes a track, mostly through anim(), which pairs
 * one value per keyframe with the shared key times. blink() alone makes its own key times. The kit
 * only refers to the tracks it was given, so they must outlive it, while the layers it returns
 * belong to the caller.
 */
#include "render/ReadoutKit.h"

#include "player/ChevronView.h"
#include "render/ExportFont.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTextOption>

#include <cmath>

namespace {
// The text at twice its size in a bitmap of twice the frame; a null picture when there are no
// pixels to draw into.
QImage textPicture(const QString& text, double size, const QColor& color, const QSizeF& frame, Qt::Alignment align,
                   bool bold) {
    // Fractions are cut off, so a frame less than half a unit wide or high gives no pixels and a
    // null picture.
    const QSize pixels(int(2 * frame.width()), int(2 * frame.height()));
    if (pixels.isEmpty()) return {};
    QImage picture = ExportFont::picture(pixels);
    if (picture.isNull()) return {};
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The size is doubled like the bitmap, so the text keeps its proportions in the frame and
    // gains detail.
    p.setFont(ExportFont::helveticaNeue(bold, 2 * size));
    p.setPen(color);
    // Wrapped as the platform's text drawing wraps: at spaces, and inside a word too long for a line.
    QTextOption option(align | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.drawText(QRectF(QPointF(0, 0), QSizeF(pixels)), text, option);
    return picture;
}
}  // namespace

QColor ReadoutKit::white(double level, double alpha) {
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// `values` needs one entry per key time, in the same order.
Track<double> ReadoutKit::anim(const std::vector<double>& values, Track<double>::Mode mode) const {
    return Track<double>::keyed(tracks_.keyTimes, values, tracks_.total, mode);
}

std::shared_ptr<Layer> ReadoutKit::still(const QString& text, double size, const QColor& color, const QRectF& frame,
                                         Qt::Alignment align, bool bold) {
    auto layer = std::make_shared<Layer>();
    layer->setFrame(frame);
    layer->contents = textPicture(text, size, color, frame.size(), align, bold);
    return layer;
}

std::shared_ptr<Layer> ReadoutKit::changing(const std::vector<QString>& texts, double size, const QColor& color,
                                            const QRectF& frame, Qt::Alignment align, bool bold) const {
    // A readout has ten keyframes a second but few distinct texts. QImage shares its pixels
    // between copies, so a repeated text costs a handle and not another bitmap.
    QHash<QString, QImage> drawn;
    std::vector<QImage> values;
    values.reserve(texts.size());
    for (const QString& text : texts) {
        auto known = drawn.constFind(text);
        if (known == drawn.constEnd()) known = drawn.insert(text, textPicture(text, size, color, frame.size(), align, bold));
        values.push_back(*known);
    }
    auto layer = std::make_shared<Layer>();
    layer->setFrame(frame);
    // Read before the next statement moves the pictures away.
    if (!values.empty()) layer->contents = values.front();
    layer->tracks.contents = Track<QImage>::keyed(tracks_.keyTimes, std::move(values), tracks_.total);
    return layer;
}

std::shared_ptr<Layer> ReadoutKit::plain(const QRectF& frame, const QColor& background, double cornerRadius) {
    auto layer = std::make_shared<Layer>();
    layer->setFrame(frame);
    layer->background = background;
    layer->cornerRadius = cornerRadius;
    return layer;
}

std::shared_ptr<Layer> ReadoutKit::shape(const QRectF& frame, const QPainterPath& path, const QColor& fill) {
    auto layer = std::make_shared<Layer>();
    layer->setFrame(frame);
    layer->shape.path = path;
    layer->shape.fill = fill;
    return layer;
}

// Turns the design's downward y over: with a unit of 0.8 and a height of 17.6, the left arrow's
// tip (1, 11) lands at (0.8, 8.8).
QPainterPath ReadoutKit::polygon(const std::vector<QPointF>& points, double unit, double height) {
    QPainterPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF at(points[i].x() * unit, height - points[i].y() * unit);
        if (i == 0) path.moveTo(at);
        else path.lineTo(at);
    }
    path.closeSubpath();
    return path;
}

QPainterPath ReadoutKit::arrow(bool left, double unit) {
    // The two outlines mirror each other about x = 15, so both fit the same box, 30 units wide.
    static const std::vector<QPointF> leftward{{12, 1}, {1, 11}, {12, 21}, {12, 15}, {29, 15}, {29, 7}, {12, 7}};
    static const std::vector<QPointF> rightward{{18, 1}, {29, 11}, {18, 21}, {18, 15}, {1, 15}, {1, 7}, {18, 7}};
    return polygon(left ? leftward : rightward, unit, 22 * unit);
}

// Both arrows use the same `frame`, so `into` must have the same origin as `parent` or the lit
// arrow won't cover the dim one.
void ReadoutKit::arrow(Layer& parent, bool left, const QRectF& frame, double unit, const QColor& dim,
                       const std::vector<double>& lit, Layer* into) const {
    const QPainterPath path = arrow(left, unit);
    parent.add(shape(frame, path, dim));
    auto on = shape(frame, path, green());
    on->tracks.opacity = anim(lit);
    (into ? *into : parent).add(on);
}

std::shared_ptr<Layer> ReadoutKit::bar(const QRectF& frame, const QColor& fill, const std::vector<double>& values) const {
    auto track = plain(frame, white(0.16), frame.height() / 2);  // an opaque grey, whatever lies behind
    // Clips the square-cornered level to the track's rounded ends.
    track->masksToBounds = true;
    auto level = std::make_shared<Layer>();
    // Anchored at the left middle, so scaling in x moves only the right edge: 0.25 of a bar 200
    // wide fills 50.
    level->anchor = QPointF(0, 0.5);
    level->size = frame.size();
    level->position = QPointF(0, frame.height() / 2);
    level->background = fill;
    level->tracks.scaleX = anim(values);
    track->add(level);
    return track;
}

// The match is exact and minds case; any other name, an empty one included, gets the yoke.
bool ReadoutKit::roundWheel(const QString& car) {
    return car == QLatin1String("model3") || car == QLatin1String("modely") || car == QLatin1String("models") ||
           car == QLatin1String("modelx");
}

std::shared_ptr<Layer> ReadoutKit::wheel(double diameter, const QPointF& centre, const QColor& color, bool round) const {
    // The wheel is designed in a box of 40 units.
    const double z = diameter / 40;
    QPainterPath rim;
    if (round) rim.addEllipse(QRectF(4 * z, 4 * z, 32 * z, 32 * z));
    else rim.addRoundedRect(QRectF(2.5 * z, 8 * z, 35 * z, 24 * z), 9 * z, 9 * z);
    // A shape is only filled here, so the rim's line is first turned into an outline 4 units wide.
    // For the round wheel that is a ring from radius 14 to 18.
    QPainterPathStroker stroker;
    stroker.setWidth(4 * z);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    auto layer = shape(QRectF(centre - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter)),
                       stroker.createStroke(rim), color);
    // The spoke and the dot are children of the rim's layer, so they turn with it.
    layer->add(plain(round ? QRectF(4 * z, 18 * z, 32 * z, 4 * z) : QRectF(14 * z, 17.5 * z, 12 * z, 5 * z), color));
    // A corner radius of half its side makes this square a dot. It sits at the top of the rim and
    // shows which way the wheel is turned.
    layer->add(plain(round ? QRectF(17.6 * z, 33.5 * z, 4.8 * z, 4.8 * z) : QRectF(17.6 * z, 29.6 * z, 4.8 * z, 4.8 * z),
                     red(), 2.4 * z));
    layer->tracks.rotation = anim(tracks_.wheelAngles);
    return layer;
}

std::shared_ptr<Layer> ReadoutKit::blink(const QSizeF& bounds) const {
    const double total = tracks_.total;
    // Rounded up so that a last part of a step is covered too: 2.01 s gives 61 steps.
    const int steps = int(std::ceil(total * 30));
    std::vector<double> times, values;
    times.reserve(size_t(steps));
    values.reserve(size_t(steps));
    for (int i = 0; i < steps; ++i) {
        times.push_back(std::min((i / 30.0) / total, 1.0));
        // Asked half a millisecond late, so that a step meant to fall on a change, such as 15 / 30
        // s, can't land just before it through rounding.
        values.push_back(ChevronView::flashing(i / 30.0 + 0.0005) ? 1 : 0);
    }
    auto layer = std::make_shared<Layer>();
    layer->setFrame(QRectF(QPointF(0, 0), bounds));
    layer->tracks.opacity = Track<double>::keyed(times, std::move(values), total);
    return layer;
}
