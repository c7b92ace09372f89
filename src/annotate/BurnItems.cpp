#include "annotate/BurnItems.h"

#include "annotate/VellRender.h"
#include "media/FrameGrabber.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// The box of the pixels whose alpha passes 2; empty when none does.
QRect painted(const QImage& image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) <= 2) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// `item` alone, settled, just inside its span, into a picture `scale` pixels per editor unit.
QImage drawn(const VellItem& item, double height, double scale, const QImage& frame) {
    QImage image(int(std::lround(VellRender::width * scale)), int(std::lround(height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    VellRender::Moment moment;
    moment.items = {item};
    moment.time = item.from + 0.01;
    moment.settled = true;
    moment.frame = frame;
    moment.px = scale;
    moment.height = height;
    VellRender::draw(p, moment);
    return image;
}
}  // namespace

BurnItems::BurnItems(PlacedPieces placed, const VellDoc& doc, Grab grab, size_t cached)
    : placed_(std::move(placed)), grab_(std::move(grab)), cached_(std::max<size_t>(cached, 1)) {
    if (!grab_) grab_ = [](const QString& file, double seconds) { return FrameGrabber::grab(file, seconds, QSize(16384, 16384), 0.05); };
    keys_ = int(std::ceil(placed_.total() * keysPerSecond - 1e-9));
    for (const VellItem& item : doc.items) {
        if (item.hidden || item.kind == VellKind::chev) continue;
        Item made{item, {}, {}, {}};
        std::optional<Entry> first;
        for (int i = 0; i < keys_ && !first; ++i) first = entry(made, i);
        if (!first) continue;
        made.q = *first->piece;
        if (item.kind == VellKind::zoom) {
            // The inset is opaque and its picture stays inside it, so any frame paints this box.
            made.box = painted(drawn(item, made.q.H, 1, QImage()));
        } else {
            const QImage image = drawn(item, made.q.H, made.q.k, QImage());
            made.box = painted(image);
            made.still = image.copy(made.box);
        }
        if (!made.box.isEmpty()) items_.push_back(std::move(made));
    }
}

int BurnItems::key(double t) const {
    // Keys hold their values until the next one: the key at or before t.
    return std::clamp(int(std::floor(t * keysPerSecond + 1e-9)), 0, std::max(keys_ - 1, 0));
}

std::optional<BurnItems::Entry> BurnItems::entry(const Item& item, int key) const {
    const double t = key / keysPerSecond;
    const PlacedPieces::Placed* p = placed_.on(item.item.camera(), t);
    if (!p) return std::nullopt;
    const double te = t - p->start + p->event;
    if (te < item.item.from || te > item.item.to) return std::nullopt;
    return Entry{p, te};
}

double BurnItems::opacity(const VellItem& item, double te) {
    return std::clamp(std::min((te - item.from) * 4, (item.to - te) / 0.2), 0.0, 1.0);
}

std::vector<double> BurnItems::state(double t) const {
    const int k = key(t);
    std::vector<double> out;
    for (const Item& item : items_) {
        const std::optional<Entry> at = entry(item, k);
        out.push_back(at ? opacity(item.item, at->te) : -1);
        if (item.item.kind == VellKind::zoom) out.push_back(at ? std::floor(at->te * framesPerSecond) : -1);
    }
    return out;
}

void BurnItems::paint(QPainter& p, double t) {
    const int k = key(t);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < items_.size(); ++i) {
        const Item& item = items_[i];
        const std::optional<Entry> at = entry(item, k);
        if (!at) continue;
        p.setOpacity(opacity(item.item, at->te));
        const QPointF origin(item.q.ox, item.q.oy);
        if (item.item.kind != VellKind::zoom) {
            p.drawImage(origin + item.box.topLeft(), item.still);
            continue;
        }
        const QImage image = zoomed(i, k, *at);
        const double s = item.q.k;
        p.drawImage(QRectF(origin + QPointF(item.box.topLeft()) * s, QSizeF(item.box.size()) * s), image);
    }
    p.restore();
}

QImage BurnItems::zoomed(size_t index, int key, const Entry& at) {
    const Item& item = items_[index];
    const int f = int(std::floor(at.te * framesPerSecond));
    // The frame is grabbed at the first key that shows it, whichever key asks first.
    Entry first = at;
    for (int i = key - 1; i >= 0; --i) {
        const std::optional<Entry> earlier = entry(item, i);
        if (!earlier || earlier->piece != at.piece || int(std::floor(earlier->te * framesPerSecond)) != f) break;
        first = *earlier;
    }
    const Made id{index, f};
    std::promise<QImage> making;
    std::shared_future<QImage> image;
    bool mine = false;
    {
        const std::lock_guard<std::mutex> hold(lock_);
        recent_.remove(id);
        recent_.push_front(id);
        const auto found = made_.find(id);
        if (found != made_.end()) {
            image = found->second;
        } else {
            image = making.get_future().share();
            made_.emplace(id, image);
            mine = true;
            while (recent_.size() > cached_) {
                made_.erase(recent_.back());
                recent_.pop_back();
            }
        }
    }
    if (mine) making.set_value(drawZoom(item, first));
    return image.get();
}

QImage BurnItems::drawZoom(const Item& item, const Entry& at) const {
    // A failed grab draws the inset without its picture.
    const std::optional<QImage> frame = grab_(at.piece->file, at.te - at.piece->event + at.piece->ss);
    return drawn(item.item, item.q.H, 1, frame.value_or(QImage())).copy(item.box);
}
