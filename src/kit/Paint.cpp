#include "kit/Paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// One pass of a box blur of radius r over rows (or columns, with the strides swapped).
void boxPass(const std::vector<float>& src, std::vector<float>& dst, int count, int length,
             int step, int stride, int r) {
    const float scale = 1.0f / float(2 * r + 1);
    for (int line = 0; line < count; ++line) {
        const int base = line * stride;
        auto at = [&](int i) { return src[base + std::clamp(i, 0, length - 1) * step]; };
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < length; ++i) {
            dst[base + i * step] = sum * scale;
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

// Three box blurs approach a Gaussian of deviation sigma.
std::vector<int> boxRadii(qreal sigma) {
    const qreal ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const qreal m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
    std::vector<int> radii;
    for (int i = 0; i < 3; ++i) radii.push_back(((i < m ? lower : upper) - 1) / 2);
    return radii;
}

qreal deviceScale(const QPainter& p) {
    const QTransform& t = p.worldTransform();
    return p.device()->devicePixelRatioF() * std::hypot(t.m11(), t.m12());
}
}  // namespace

QColor Paint::blend(const QColor& from, qreal f, const QColor& to) {
    auto mix = [f](float a, float b) { return a + (b - a) * float(f); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

QSizeF Paint::textSize(const QString& text, const QFont& font) {
    const QFontMetricsF m(font);
    return {m.horizontalAdvance(text), m.height()};
}

void Paint::text(QPainter& p, QPointF topLeft, const QString& text, const QFont& font, const QColor& color) {
    p.save();
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
    p.restore();
}

QFont Paint::kerned(QFont font, qreal kern) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, kern);
    return font;
}

QImage Paint::blurredSilhouette(const QImage& image, qreal blur, const QColor& color) {
    const QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = src.width(), h = src.height();
    std::vector<float> a(size_t(w) * h), tmp(a.size());
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = float(qAlpha(row[x]));
    }
    if (blur > 1 && w > 0 && h > 0)
        for (int r : boxRadii(blur / 2)) {
            boxPass(a, tmp, h, w, 1, w, r);
            boxPass(tmp, a, w, h, w, 1, r);
        }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(image.devicePixelRatio());
    const float cr = color.redF(), cg = color.greenF(), cb = color.blueF(), ca = color.alphaF();
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float alpha = std::clamp(a[size_t(y) * w + x], 0.0f, 255.0f) * ca;
            row[x] = qRgba(int(cr * alpha + 0.5f), int(cg * alpha + 0.5f), int(cb * alpha + 0.5f), int(alpha + 0.5f));
        }
    }
    return out;
}

// The blurred, tinted silhouette of what `draw` paints inside `bounds`. A wide blur is worked at
// a fraction of the resolution (its deviation stays at three pixels or more there) and scaled
// back up smoothly: the result looks the same and costs the square of that less. Only the part
// whose shadow can reach the device is worked, so a drawing far larger than the device (a label
// of a hundred thousand letters) costs no more than the device.
Paint::Cast::Cast(const QPainter& p, const QRectF& drawn, const Shadow& s, const std::function<void(QPainter&)>& draw) {
    const QPaintDevice* device = p.device();
    const qreal reach = 1.5 * s.blur + 2;
    const QRectF onDevice = QRectF(0, 0, device->width() * device->devicePixelRatioF(),
                                   device->height() * device->devicePixelRatioF()).adjusted(-reach, -reach, reach, reach);
    const QRectF bounds = drawn & p.deviceTransform().inverted().mapRect(onDevice).translated(-s.offset);
    if (s.color.alpha() == 0 || bounds.isEmpty()) return;
    const int reduce = std::clamp(int(s.blur / 6), 1, 8);
    const qreal px = deviceScale(p) / reduce, blur = s.blur / reduce;
    const int pad = int(std::ceil(1.5 * blur)) + 1;  // three deviations
    const QSize size(int(std::ceil(bounds.width() * px)) + 2 * pad,
                     int(std::ceil(bounds.height() * px)) + 2 * pad);
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    silhouette.fill(Qt::transparent);
    {
        QPainter q(&silhouette);
        q.setRenderHint(QPainter::Antialiasing);
        q.translate(pad, pad);
        q.scale(px, px);
        q.translate(-bounds.topLeft());
        draw(q);
    }
    shade_ = Paint::blurredSilhouette(silhouette, blur, s.color);
    // Placed by its rectangle: an image's own pixel ratio below 1 is not honoured everywhere.
    target_ = QRectF(bounds.topLeft() + s.offset - QPointF(pad / px, pad / px), QSizeF(shade_.size()) / px);
}

void Paint::Cast::paint(QPainter& p) const {
    if (shade_.isNull()) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target_, shade_);
    p.restore();
}

void Paint::shadowed(QPainter& p, const QRectF& bounds, const Shadow& s,
                     const std::function<void(QPainter&)>& draw) {
    Cast(p, bounds, s, draw).paint(p);
    draw(p);
}

void Paint::shadow(QPainter& p, const QPainterPath& shape, const Shadow& s) {
    Cast(p, shape.boundingRect(), s, [&](QPainter& q) { q.fillPath(shape, Qt::black); }).paint(p);
}

QBrush Paint::linear(const QRectF& rect, QPointF from, QPointF to, const QGradientStops& stops) {
    QLinearGradient g(from, to);
    g.setStops(stops);
    QBrush brush(g);
    brush.setTransform(QTransform::fromTranslate(rect.x(), rect.y()).scale(rect.width(), rect.height()));
    return brush;
}

QBrush Paint::radial(QPointF centre, qreal radius, const QGradientStops& stops) {
    QRadialGradient g(centre, radius);
    g.setStops(stops);
    return QBrush(g);
}
