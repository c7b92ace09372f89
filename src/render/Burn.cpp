/*
 * Builds the layer tree that is drawn over an exported video: the driving path, the turn chevrons
 * and the caller's own items. `layer` places the pieces on the output's timeline, and `addRibbon`
 * and `addChevrons` sample that timeline at the times from `keys`, look up what the front camera
 * shows at each one and turn the samples into animation tracks. Pictures are measured from the top
 * and layer frames from the bottom, so both flip y.
 */
#include "render/Burn.h"

#include "core/PitchStore.h"
#include "platform/Defaults.h"
#include "player/ChevronView.h"
#include "player/FSDPath.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
using Placed = PlacedPieces::Placed;

// The result points into `placed`, so it must not be used after the placement is gone.
const Placed* firstFront(const PlacedPieces& placed, const std::function<bool(const Placed&)>& also) {
    for (const Placed& p : placed.placed())
        if (p.camera == Camera::front && also(p)) return &p;
    return nullptr;
}

std::vector<QColor> listOf(const std::array<QColor, 25>& colors) { return {colors.begin(), colors.end()}; }
}  // namespace

// The smallest rectangle holding the pixels with alpha above 2, or an empty one if there are none.
// Rows are read as `QRgb`, so the picture needs a 32-bit ARGB format such as the one `addChevrons`
// uses.
QRect Burn::painted(const QImage& picture) {
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(row[x]) > 2) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Evenly spaced times from 0, the last one before `total`. At 10 keys a second, 2.05 seconds would
// give 21 keys, 0 to 2.0. The negated test also turns away a NaN total.
std::vector<double> Burn::keys(double total) {
    std::vector<double> out;
    if (!(total > 0)) return out;
    const int n = int(std::ceil(total * keysPerSecond));
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back(i / keysPerSecond);
    return out;
}

// Returns null when there is nothing to draw: no duration, no placed piece, or no sublayer added
// by the end. Callers have to check for it.
std::shared_ptr<const Layer> Burn::layer(QSizeF size, const std::vector<Piece>& pieces, const Source& from) {
    double total = 0;
    for (const Piece& piece : pieces) total += piece.dur;
    if (!(total > 0)) return nullptr;
    const PlacedPieces placement(size, pieces, from.slots);
    if (placement.placed().empty()) return nullptr;

    auto root = std::make_shared<Layer>();
    root->setFrame(QRectF(QPointF(0, 0), size));
    if (FSDPath::on()) addRibbon(*root, placement, from.drive);
    if (Defaults::standard().string(QStringLiteral("chevrons"), QString()) != QLatin1String("off"))
        addChevrons(*root, placement, from.turns);
    if (from.items)
        for (auto& item : from.items(placement)) root->add(std::move(item));
    return root->sublayers.empty() ? nullptr : root;
}

void Burn::addRibbon(Layer& root, const PlacedPieces& placement, const std::vector<TurnFinder::P>& drive) {
    // The path's geometry holds for the front camera's own 1448 x 938 picture only.
    const Placed* geometry = firstFront(placement, [](const Placed& p) { return p.H == 938; });
    if (!geometry) return;
    std::vector<std::optional<FSDPath::Shape>> entries;
    bool any = false;
    // Adds one entry per key, even where no front picture is on, so that entry i still belongs to
    // key i in both tracks.
    for (double t : keys(placement.total())) {
        const Placed* p = placement.on(Camera::front, t);
        if (!p) {
            entries.emplace_back();
            continue;
        }
        // `t` is output time. For a piece with `start` 10, `ss` 5 and `event` 65, t = 12 is second
        // 7 of the file, used for the pitch, and second 67 of the event, used for the track.
        const double lift = PitchStore::shared().offset(p->file, t - p->start + p->ss);
        entries.push_back(FSDPath::shape(drive, t - p->start + p->event, lift));
        any = any || entries.back();
    }
    if (!any) return;

    const double height = placement.frame().height();
    const double k = geometry->k, ox = geometry->ox, oy = geometry->oy;
    // Maps picture rows, counted downwards, to the output's upward y. With `k` 0.5, `oy` 100 and a
    // height of 1080, row 440 lands at 760 and row 938 at 511.
    const QTransform toOutput(k, 0, 0, -k, ox, height - oy);
    // The same mapping as a fraction of the frame's height, for the gradient's ends: row 440 gives
    // 760 / 1080, about 0.70. Change the two together, or the colours slide off the path.
    const auto unitY = [&](double row) { return (height - oy - row * k) / height; };
    std::vector<double> locations;
    // 498 is 938 - 440, the span between the two rows where the gradient starts and ends.
    for (double row : FSDPath::rows) locations.push_back((row - FSDPath::rows.front()) / 498);
    const QPainterPath none;
    // The filled path first, then its edges. Each is a full-frame gradient masked by the moving
    // shape, so colours and outline are animated separately.
    for (const bool edge : {false, true}) {
        auto ramp = std::make_shared<Layer>();
        ramp->setFrame(QRectF(QPointF(0, 0), placement.frame()));
        ramp->gradient.startY = unitY(440);
        ramp->gradient.endY = unitY(938);
        ramp->gradient.locations = locations;
        ramp->gradient.colors = listOf(FSDPath::colors(0, 0, 0, edge));
        auto mask = std::make_shared<Layer>();
        mask->setFrame(ramp->frame());
        if (edge) {
            mask->shape.fill = Qt::transparent;
            mask->shape.stroke = Qt::black;
            // The paths are already mapped to output size, which leaves the line width to be
            // scaled by hand.
            mask->shape.lineWidth = 1.8 * k;
        }
        std::vector<QPainterPath> paths;
        std::vector<std::vector<QColor>> colors;
        paths.reserve(entries.size());
        colors.reserve(entries.size());
        // A key without a shape gets an empty path and colours of strength 0, which keeps the two
        // lists equally long.
        for (const auto& entry : entries) {
            paths.push_back(entry ? toOutput.map(edge ? entry->edges : entry->outline) : none);
            colors.push_back(entry ? listOf(FSDPath::colors(entry->tip, entry->strength, entry->lift, edge))
                                   : listOf(FSDPath::colors(0, 0, 0, edge)));
        }
        mask->tracks.path = track(placement.total(), std::move(paths));
        ramp->tracks.colors = track(placement.total(), std::move(colors));
        ramp->mask = mask;
        root.add(ramp);
    }
}

void Burn::addChevrons(Layer& root, const PlacedPieces& placement, const std::vector<Turn>& turns) {
    // Unlike the ribbon, chevrons accept a front picture of any height; the drawing is shifted to
    // its middle below.
    const Placed* geometry = firstFront(placement, [](const Placed&) { return true; });
    if (!geometry) return;
    const std::vector<double> times = keys(placement.total());
    std::vector<int> sides;  // the direction of the turn at each key, 0 for none
    sides.reserve(times.size());
    for (double t : times) {
        const Placed* p = placement.on(Camera::front, t);
        int side = 0;
        if (p) {
            const double te = t - p->start + p->event;
            // The first turn that contains the moment counts, both ends included.
            const auto turn = std::find_if(turns.begin(), turns.end(), [te](const Turn& u) { return u.from <= te && te <= u.to; });
            if (turn != turns.end()) side = int(turn->dir);
        }
        sides.push_back(side);
    }
    const double k = geometry->k, height = placement.frame().height();
    const QSize pixels(int(std::round(1448 * k)), int(std::round(geometry->H * k)));
    for (const int side : {-1, 1}) {
        // A direction that no key shows gets no layers.
        if (std::find(sides.begin(), sides.end(), side) == sides.end()) continue;
        for (int index = ChevronView::count - 1; index >= 0; --index) {
            QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
            // The image is null when its size rounds to zero or its memory can't be had; that
            // chevron is then left out.
            if (picture.isNull()) continue;
            picture.fill(Qt::transparent);
            {
                // The inner scope ends the painter before the picture's pixels are read.
                QPainter p(&picture);
                p.scale(k, k);
                // The 938-high chevron geometry, centred in a picture of another height.
                p.translate(0, (geometry->H - 938) / 2);
                ChevronView::one(p, side, index, k);
            }
            const QRect box = painted(picture);
            if (box.isEmpty()) continue;
            auto chevron = std::make_shared<Layer>();
            // A layer's y is its bottom edge: with a height of 1080, `oy` 100 and a box 50 high at
            // y 200, it is 1080 - 100 - 200 - 50 = 730.
            chevron->setFrame(QRectF(geometry->ox + box.x(), height - geometry->oy - box.y() - box.height(), box.width(),
                                     box.height()));
            chevron->contents = picture.copy(box);
            // Hidden unless the opacity track says otherwise.
            chevron->opacity = 0;
            std::vector<double> opacity;
            opacity.reserve(times.size());
            // The turn's side was looked up in event time, but the chevron's animation runs on
            // output time. Keys where the other side or no turn applies get 0.
            for (size_t i = 0; i < times.size(); ++i)
                opacity.push_back(sides[i] == side ? double(float(ChevronView::alpha(index, times[i] + 0.0005))) : 0);
            chevron->tracks.opacity = track(placement.total(), std::move(opacity));
            root.add(chevron);
        }
    }
}
