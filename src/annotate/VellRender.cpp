/*
 * Draws the annotations of one moment through a painter already set to editor units. draw picks
 * the items that show, fits them to the crop and paints in a fixed order: the spotlights'
 * darkening, a turn's chevrons, chevron items, then arrows, frames, labels and zooms, so the
 * darkening lies beneath all the others. box, zoomSource, labelSize and tagRect hold the geometry
 * that the drawing functions build on. An item's opacity both fades it and drives its entry
 * movement, and shadow blurs are multiplied by the moment's px because they are given in device
 * pixels.
 */
#include "annotate/VellRender.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "player/ChevronView.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kPicture = 938;  // the chevrons' picture height, centred in the editor space
const QColor kDarkening = QColor::fromRgbF(0.016f, 0.027f, 0.04f, 0.68f);
const QColor kUnderStroke = QColor::fromRgbF(0.03f, 0.047f, 0.06f, 0.75f);
const QColor kTagBackground = QColor::fromRgbF(0.063f, 0.082f, 0.098f, 0.92f);
const QColor kShadow = QColor::fromRgbF(0, 0, 0, 0.45f);
const QColor kInsetShadow = QColor::fromRgbF(0, 0, 0, 0.5f);

// Scales the alpha the color already has instead of replacing it.
QColor faded(QColor color, float alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QPen pen(const QColor& color, double width) {
    // Flat caps end a line exactly at its last point, and the raised miter limit lets pointed
    // joins keep their tips.
    QPen p(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setMiterLimit(10);
    return p;
}

void stroke(QPainter& p, const QPainterPath& path, const QColor& color, double width) { p.strokePath(path, pen(color, width)); }

// `path` stroked at `width` over the soft shadow the stroke casts, `blur` device pixels wide.
void strokeOverShadow(QPainter& p, const QPainterPath& path, const QColor& color, double width, const QColor& shadow,
                      double blur) {
    const double out = width;  // the stroke and its mitres reach past the path's bounds
    Paint::shadowed(p, path.boundingRect().adjusted(-out, -out, out, out), {shadow, {}, blur},
                    [&](QPainter& q) { stroke(q, path, color, width); });
}

// Every spotlight of the moment as a hole in one darkening of the editor space: clear inside
// 0.8 of its ellipse, fading back in to its edge. Drawn in a layer of its own at device pixels,
// placed in the painter's own coordinates: a widget's painter also carries the widget's offset
// in its window, which drawing through the painter adds once more.
void spotlights(QPainter& p, const std::vector<const VellItem*>& spots, double height) {
    const QRectF editor(0, 0, VellRender::width, height);
    const qreal dpr = p.device()->devicePixelRatioF();
    const QTransform toDevice = p.combinedTransform() * QTransform::fromScale(dpr, dpr);
    // Rounded outwards so that partly covered edge pixels belong to the layer, then cut to the
    // clip so that no memory goes to parts that cannot show.
    QRect device = toDevice.mapRect(editor).toAlignedRect();
    if (p.hasClipping()) device &= toDevice.mapRect(p.clipBoundingRect()).toAlignedRect();
    if (device.isEmpty()) return;
    QImage layer(device.size(), QImage::Format_ARGB32_Premultiplied);
    // An image that could not be allocated is null; the darkening is then left out and the other
    // items still draw.
    if (layer.isNull()) return;
    layer.fill(Qt::transparent);
    {
        QPainter q(&layer);
        q.setRenderHint(QPainter::Antialiasing);
        // The layer's first pixel stands for device.topLeft(), so that corner is taken off after
        // the mapping to device pixels.
        q.setTransform(toDevice * QTransform::fromTranslate(-device.x(), -device.y()));
        q.fillRect(editor, kDarkening);
        // From here on, painting removes darkening in proportion to its own alpha: opaque black
        // clears it, transparent leaves it. Overlapping holes therefore join, and one spotlight
        // never darkens another.
        q.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QRadialGradient hole(QPointF(0, 0), 1);
        hole.setStops({{0, Qt::black}, {0.8, Qt::black}, {1, Qt::transparent}});
        QPainterPath unit;
        unit.addEllipse(QPointF(0, 0), 1, 1);
        for (const VellItem* spot : spots) {
            const VellRender::Box b = VellRender::box(*spot);
            q.save();
            q.translate(b.c);
            // Scaling the unit circle lets one gradient serve every ellipse. Its edge lies at 1.15
            // of the box's half sizes, so the fully clear part reaches 0.8 * 1.15 = 0.92 of them.
            q.scale(1.15 * b.rx, 1.15 * b.ry);
            q.fillPath(unit, hole);
            q.restore();
        }
    }
    // With the ratio set, the layer is measured in logical units, and its position below is
    // divided to match: at ratio 2, 600 pixels cover 300 units.
    layer.setDevicePixelRatio(dpr);
    p.save();
    p.resetTransform();
    p.drawImage(QPointF(device.topLeft()) / dpr, layer);
    p.restore();
}

void tag(QPainter& p, const VellItem& item, const QRectF& rect, double px) {
    Paint::shadowed(p, rect, {kShadow, {}, 18 * px}, [&](QPainter& q) { q.fillPath(cutBezier(rect, 11), kTagBackground); });
    // Starts 11 down, the corner size given to cutBezier above, so the square strip stays out of
    // that corner.
    p.fillRect(QRectF(rect.left(), rect.top() + 11, 5, rect.height() - 11), VellRender::color(item.color));
    // Only a label comes here without text, since tagRect gives an arrow no tag until it has some.
    const bool placeholder = item.text.isEmpty();
    const QString text = placeholder ? QStringLiteral("Type here") : item.text;
    const QColor ink = item.kind == VellKind::label && placeholder ? Theme::dim : Theme::fg;
    const QFont font = VellRender::labelFont(item);
    const double h = Paint::textSize(text, font).height();
    Paint::text(p, QPointF(rect.left() + 20 * item.size, rect.center().y() - h / 2), text, font, ink);
}

void arrow(QPainter& p, const VellItem& item, double opacity, const VellRender::Moment& m) {
    const QPointF f(item.x, item.y), g(item.x2, item.y2);
    // The arrow grows out of its start while it fades in: at opacity 0.5 it has half its length.
    const double len = opacity * std::hypot(g.x() - f.x(), g.y() - f.y());
    // The head takes half of a short arrow and stops growing at 30: a length of 40 gives 20, a
    // length of 200 gives 30.
    const double head = std::min(len / 2, 30.0);
    QPainterPath outline;
    // Laid out along the x axis with the start at the origin; the translation and rotation below
    // turn it about that start towards its end point.
    outline.addPolygon(QPolygonF({{0, -1.5}, {len - head, -4.5}, {len - head - 7, -15}, {len, 0},
                                  {len - head - 7, 15}, {len - head, 4.5}, {0, 1.5}}));
    outline.closeSubpath();
    p.save();
    p.translate(f);
    p.rotate(std::atan2(g.y() - f.y(), g.x() - f.x()) * 180 / M_PI);
    strokeOverShadow(p, outline, kUnderStroke, 4, kShadow, 14 * m.px);
    p.fillPath(outline, VellRender::color(item.color));
    p.restore();
    // Drawn after the restore because tagRect answers in editor coordinates, which the arrow's
    // rotation would turn.
    if (const auto rect = VellRender::tagRect(item, m.crop, m.height)) tag(p, item, *rect, m.px);
}

void frame(QPainter& p, const VellItem& item, double opacity, const VellRender::Moment& m) {
    const VellRender::Box b = VellRender::box(item);
    // Shrinks from 28 to 10 as opacity goes from 0 to 1, so the frame closes in on its box.
    const double pad = (1 - opacity) * 18 + 10;
    const QRectF r(b.c.x() - b.rx - pad, b.c.y() - b.ry - pad, 2 * (b.rx + pad), 2 * (b.ry + pad));
    const QColor ink = VellRender::color(item.color);
    stroke(p, cutBezier(r, 9), faded(ink, 0.35f), 1.5);
    // A third of a side at most, so the brackets of neighbouring corners do not meet. The smallest
    // box with its padding is 44 by 40, so k is at least 13.3 and each arm reaches past the 8 used
    // by the slanted corner.
    const double k = std::min({r.width() / 3, 22.0, r.height() / 3});
    QPainterPath brackets;
    const auto corner = [&](QPointF a, QPointF b1, QPointF b2, QPointF z) {
        brackets.moveTo(a);
        brackets.lineTo(b1);
        brackets.lineTo(b2);
        brackets.lineTo(z);
    };
    const double l = r.left(), t = r.top(), rr = r.right(), bb = r.bottom();
    corner({l, t + k}, {l, t + 8}, {l + 8, t}, {l + k, t});
    corner({rr, t + k}, {rr, t + 8}, {rr - 8, t}, {rr - k, t});
    corner({rr, bb - k}, {rr, bb - 8}, {rr - 8, bb}, {rr - k, bb});
    corner({l, bb - k}, {l, bb - 8}, {l + 8, bb}, {l + k, bb});
    strokeOverShadow(p, brackets, kUnderStroke, 8, kShadow, 14 * m.px);
    // Half as wide as the stroke beneath it, which leaves a dark rim of 2 on either side.
    stroke(p, brackets, ink, 4);
}

void label(QPainter& p, const VellItem& item, double opacity, const VellRender::Moment& m) {
    // Taken from the two points directly, not from box(), whose minimum size would draw the border
    // away from them.
    const QRectF raw(std::min(item.x, item.x2), std::min(item.y, item.y2), std::abs(item.x2 - item.x),
                     std::abs(item.y2 - item.y));
    stroke(p, cutBezier(raw, 10), VellRender::color(item.color), 2);
    if (const auto rect = VellRender::tagRect(item, m.crop, m.height))
        tag(p, item, rect->translated(0, (1 - opacity) * 10), m.px);
}

void zoom(QPainter& p, const VellItem& item, double opacity, const VellRender::Moment& m) {
    const QRectF source = VellRender::zoomSource(item);
    const double sw = source.width();
    // The inset is 360 by 230 around (bx, by) and rises its last 12 units while it fades in.
    const QRectF inset(item.bx - 180, item.by - 115 + (1 - opacity) * 12, 360, 230);
    const QColor ink = VellRender::color(item.color);
    // The connecting lines leave the source on the side that faces the inset and meet the inset's
    // nearer side, so they do not cross either picture.
    const bool right = item.bx > source.center().x();
    const double from = right ? source.right() : source.left();
    const double to = right ? inset.left() : inset.right();

    stroke(p, cutBezier(source, 7), ink, 1.5);
    p.setPen(pen(faded(ink, 0.7f), 1.25));
    p.drawLine(QPointF(from, source.top()), QPointF(to, inset.top() + 16));
    p.drawLine(QPointF(from, source.bottom()), QPointF(to, inset.bottom() - 16));
    const QPainterPath shape = cutBezier(inset, 16);
    // The black fill stays visible wherever the source reaches beyond the frame, and everywhere
    // when there is no frame.
    Paint::shadowed(p, inset, {kInsetShadow, {}, 30 * m.px}, [&](QPainter& q) { q.fillPath(shape, Qt::black); });

    if (!m.frame.isNull()) {
        // Frame pixels per editor unit, since the frame may be of another size than the editor
        // space.
        const double k = m.frame.width() / VellRender::width;
        const QRectF sourcePx(source.topLeft() * k, source.size() * k);
        const QRectF cut = sourcePx & QRectF(QPointF(0, 0), QSizeF(m.frame.size()));
        if (!cut.isEmpty()) {
            // Editor units per frame pixel in the inset: a source 100 wide with k = 2 gives 1.8.
            const double z = 360 / sw / k;
            p.save();
            // Intersecting keeps the clip the caller has set; replacing it would let the picture
            // spill outside.
            p.setClipPath(shape, Qt::IntersectClip);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Placed by how far the cut lies inside the wanted source, which keeps the scale at
            // the frame's border: a source starting 10 pixels left of the frame with z = 2 begins
            // 20 into the inset.
            p.drawImage(QRectF(inset.topLeft() + (cut.topLeft() - sourcePx.topLeft()) * z, cut.size() * z), m.frame, cut);
            p.restore();
        }
    }
    stroke(p, shape, ink, 2.5);
    const QRectF badge(inset.left(), inset.top(), 66, 28);
    p.fillPath(cutBezier(badge, 9), ink);
    // Rounded for display: a source 120 wide shows 3x, and the widest, 200, is enlarged 1.8 times
    // and shows 2x.
    const QString times = QString::number(std::round(360 / sw)) + u'x';
    Paint::text(p, QPointF(inset.left() + 20, inset.top() + 4), times, Theme::head(15, QStringLiteral("Bold")), Theme::accentFg);
}
}  // namespace

const std::array<QColor, 4>& VellRender::colors() {
    // Items store an index into this list, so changing its order recolors existing documents.
    static const std::array<QColor, 4> palette{Theme::accent, Theme::fg, Theme::rgb(0xD9A93A, 1), Theme::rec};
    return palette;
}

// Adding 4 is needed because % keeps the sign in C++: -1 gives 3, and 5 gives 1.
QColor VellRender::color(std::int64_t index) { return colors()[size_t((index % 4 + 4) % 4)]; }

// The minimum half sizes of 12 and 10 give an item whose points coincide an area all the same,
// which also keeps zoomSource's width above zero where zoom divides by it.
VellRender::Box VellRender::box(const VellItem& item) {
    return {QPointF((item.x + item.x2) / 2, (item.y + item.y2) / 2), std::max(std::abs(item.x2 - item.x) / 2, 12.0),
            std::max(std::abs(item.y2 - item.y) / 2, 10.0)};
}

QRectF VellRender::zoomSource(const VellItem& item) {
    const Box b = box(item);
    // A fifth larger than the box, widened where the height needs it to keep the inset's 360 to
    // 230 shape. Half sizes of 50 and 20 ask for 120 and about 75, so the source is 120 by 76.7.
    // Above 200 the cap wins and the source may be smaller than the box.
    const double sw = std::min(std::max(2.4 * b.rx, 2.4 * b.ry * 360 / 230), 200.0);
    const double sh = sw * 230 / 360;
    return {b.c.x() - sw / 2, b.c.y() - sh / 2, sw, sh};
}

QFont VellRender::labelFont(const VellItem& item) { return Theme::head(27 * item.size, QStringLiteral("SemiBold")); }

QSizeF VellRender::labelSize(const VellItem& item) {
    const QString text = item.text.isEmpty() ? QStringLiteral("Type here") : item.text;
    // Of the 38, 20 lie left of the text, where tag() starts it, and 18 right of it. At size 1 a
    // text 101.3 wide gives 102 + 38 = 140 by 52.
    return {std::ceil(Paint::textSize(text, labelFont(item)).width()) + 38 * item.size, 52 * item.size};
}

std::optional<QRectF> VellRender::tagRect(const VellItem& item, std::optional<QRectF> bounds, double height) {
    const bool tagged = item.kind == VellKind::label || (item.kind == VellKind::arrow && !item.text.isEmpty());
    if (!tagged) return std::nullopt;
    const QSizeF s = labelSize(item);
    const QRectF b = bounds.value_or(QRectF(0, 0, width, height));
    QPointF o;
    // A label's tag sits 10 above its rectangle; an arrow's tag sits above its start, on the side
    // away from where the arrow points.
    if (item.kind == VellKind::label) o = {std::min(item.x, item.x2), std::min(item.y, item.y2) - s.height() - 10};
    else o = {item.x < item.x2 ? item.x - s.width() : item.x, item.y - s.height()};
    // When the tag does not fit between the margins, the lower limit wins.
    const double ox = std::max(b.left() + 10, std::min(o.x(), b.right() - s.width() - 10));
    const double oy = std::max(b.top() + 10, std::min(o.y(), b.bottom() - s.height() - 10));
    return QRectF(QPointF(ox, oy), s);
}

std::vector<VellItem> VellRender::fitted(std::vector<VellItem> items, const std::optional<QRectF>& crop) {
    if (!crop) return items;
    for (VellItem& item : items) {
        // Only the start moves, so the arrow still points at the same spot.
        if (item.kind == VellKind::arrow) item.x = std::max(crop->left() + 18, std::min(item.x, crop->right() - 18));
        // 198 is half the inset's width, 180, and a margin of 18. The zoomed source stays where it
        // is, and in a crop too narrow for both limits the left one wins.
        if (item.kind == VellKind::zoom) item.bx = std::max(crop->left() + 198, std::min(item.bx, crop->right() - 198));
    }
    return items;
}

double VellRender::opacity(const VellItem& item, double time, bool settled, std::optional<std::int64_t> editing) {
    if (settled || editing == item.id) return 1;
    // Fades in over 0.25 s and out over 0.2 s. An item from 10 to 15 has 0.4 at 10.1 and 0.5 at
    // 14.9; one lasting only 0.3 s never gets beyond about 0.67.
    const double in = (time - item.from) * 4, out = (item.to - time) / 0.2;
    return std::max(0.0, std::min({1.0, in, out}));
}

void VellRender::draw(QPainter& p, const Moment& m) {
    // Holds copies, so fitting them to the crop leaves the moment's items as they are. The item
    // being edited is let in outside its time, but not when hidden.
    std::vector<VellItem> visible;
    for (const VellItem& item : m.items)
        if (!item.hidden && ((item.from <= m.time && m.time <= item.to) || m.editing == item.id)) visible.push_back(item);
    visible = fitted(std::move(visible), m.crop);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Points into visible, which must not grow or be reassigned from here on.
    std::vector<const VellItem*> spots;
    for (const VellItem& item : visible)
        if (item.kind == VellKind::spot) spots.push_back(&item);
    if (!spots.empty()) spotlights(p, spots, m.height);

    const auto turn = std::find_if(m.turns.begin(), m.turns.end(), [&](const Turn& t) { return t.from <= m.time && m.time <= t.to; });
    if (turn != m.turns.end()) {
        p.save();
        // Centres the picture: a height of 1080 moves it down by (1080 - 938) / 2 = 71.
        p.translate(0, (m.height - kPicture) / 2);
        ChevronView::render(p, int(turn->dir), m.time, m.settled, m.px);
        p.restore();
    }
    for (const VellItem& item : visible)
        if (item.kind == VellKind::chev) ChevronView::render(p, int(item.dir), m.time, m.settled, m.px);

    for (const VellItem& item : visible) {
        if (item.kind == VellKind::spot || item.kind == VellKind::chev) continue;
        const double o = opacity(item, m.time, m.settled, m.editing);
        p.save();
        // The painter's opacity does the fading; o is passed on as well, for the movement each
        // function ties to it.
        p.setOpacity(o);
        switch (item.kind) {
        case VellKind::arrow: arrow(p, item, o, m); break;
        case VellKind::frame: frame(p, item, o, m); break;
        case VellKind::label: label(p, item, o, m); break;
        case VellKind::zoom: zoom(p, item, o, m); break;
        case VellKind::spot:
        case VellKind::chev: break;
        }
        p.restore();
    }
    p.restore();
}
