// The canvas's drawing: the items of the camera shown big with the editing aids over them.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "annotate/VellRender.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr double kSlack = 0.02;  // an item counts as showing this far past its span
const QColor kShade = QColor::fromRgbF(0.02f, 0.03f, 0.043f, 0.72f);
const QColor kOutline = QColor::fromRgbF(1, 1, 1, 0.95f);
}  // namespace

// Stricter than drawing(): the item must also be shown while paused. With the slack, an item from
// 5 to 8 counts from 4.98 to 8.02.
bool VellController::eligible(const VellItem& item) const {
    const double t = now();
    return !playing() && here(item) && !item.hidden && t >= item.from - kSlack && t <= item.to + kSlack;
}

bool VellController::drawing() const {
    // Any of these needs the canvas drawn even when no item shows at this time.
    if (ask_ || preview_ || sharing_) return true;
    const double t = now();
    return std::any_of(history_.doc().items.begin(), history_.doc().items.end(), [&](const VellItem& i) {
        return here(i) && !i.hidden && t >= i.from - kSlack && t <= i.to + kSlack;
    });
}

const QImage& VellController::logo() {
    const std::optional<QByteArray>& data = history_.doc().mark.logo;
    // The stored bytes, or their absence, are the cache's key. Data that cannot be decoded is kept
    // as a null image, so it is not tried again on every paint until the bytes change.
    if (!logoCache_ || logoCache_->first != data)
        logoCache_ = std::pair(data, VellRender::cg(data).value_or(QImage()));
    return logoCache_->second;
}

void VellController::paint(QPainter& p, const VellCanvas& canvas) {
    const double H = editorHeight_;
    const VellCanvas::Fit fit = VellCanvas::fit(canvas.size(), H);
    const QRectF editor(0, 0, VellRender::width, H);
    p.save();
    // From here to the final restore, coordinates are editor units, not widget points.
    p.translate(fit.origin);
    p.scale(fit.scale, fit.scale);
    p.setClipRect(editor);

    const std::optional<QRectF> crop = sharing_ ? std::optional(history_.doc().crop(H)) : std::nullopt;
    const qreal backing = canvas.window() ? canvas.window()->devicePixelRatioF() : 2;
    VellRender::Moment moment;
    for (const VellItem& i : history_.doc().items)
        if (here(i)) moment.items.push_back(i);
    if (preview_) {
        if (std::optional<VellItem> previewed = made(*preview_)) {
            // Starting at the current time puts the preview past the start test in
            // VellRender::draw, whatever start made() gave it.
            previewed->from = now();
            moment.items.push_back(*previewed);
        }
    }
    moment.time = now();
    moment.settled = !playing();
    moment.frame = grab_.frame();
    moment.crop = crop;
    // Device pixels per editor unit: a fit of 0.5 on a window with ratio 2 gives 1.
    moment.px = fit.scale * backing;
    moment.height = H;
    VellRender::draw(p, moment);

    if (ask_ && !preview_) {
        QPen dashed(kOutline, 2);
        dashed.setDashPattern({7.0 / 2, 6.0 / 2});  // Qt counts dashes in pen widths
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        // normalized() is needed because the second point may lie left of or above the first.
        p.drawRect(QRectF(QPointF(ask_->x, ask_->y), QPointF(ask_->x2, ask_->y2)).normalized());
    }
    if (crop) {
        QPainterPath shade;
        // The crop lies inside both rectangles, so under the odd-even rule it counts twice and
        // stays clear while the rest is shaded.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(editor);
        shade.addRect(*crop);
        p.fillPath(shade, kShade);
        p.strokePath([&] {
            QPainterPath edge;
            // The stroke is 4 wide and centred on its path, so moving the path in by 2 puts its
            // outer edge on the crop's border.
            edge.addRect(crop->adjusted(2, 2, -2, -2));
            return edge;
        }(), QPen(Theme::accent, 4));
        // The watermark is given only a size, so the crop's corner has to become the origin first.
        p.translate(crop->topLeft());
        VellRender::watermark(p, history_.doc().mark, crop->size(), logo());
    } else if (const VellItem* chosen = item(selected_); chosen && eligible(*chosen)) {
        p.setPen(QPen(Theme::bg, 2));
        p.setBrush(Qt::white);
        for (const QPointF point : {QPointF(chosen->x, chosen->y), QPointF(chosen->x2, chosen->y2)})
            p.drawEllipse(point, 9, 9);
    }
    p.restore();
}
