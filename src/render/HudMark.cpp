#include "render/ExportFont.h"
#include "render/Hud.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
struct Facet {
    std::vector<QPointF> points;  // in a 100-unit square centred on the origin, y downward
    QColor colour;
};

const std::vector<Facet>& logo() {
    static const std::vector<Facet> facets{
        {{{1.5, 0}, {37.3, -20.7}, {37.3, 20.7}}, QColor::fromRgbF(0.639f, 0.686f, 0.722f)},
        {{{0.8, 1.3}, {36.6, 22}, {0.8, 42.7}}, QColor::fromRgbF(0.537f, 0.584f, 0.627f)},
        {{{-0.8, 1.3}, {-0.8, 42.7}, {-36.6, 22}}, QColor::fromRgbF(0.435f, 0.482f, 0.522f)},
        {{{-1.5, 0}, {-37.3, 20.7}, {-37.3, -20.7}}, QColor::fromRgbF(0.573f, 0.62f, 0.659f)},
        {{{-0.8, -1.3}, {-36.6, -22}, {-0.8, -42.7}}, QColor::fromRgbF(0.478f, 0.525f, 0.565f)},
        {{{0.8, -1.3}, {0.8, -42.7}, {36.6, -22}}, QColor::fromRgbF(0.298f, 0.765f, 0.851f)},
        {{{8.7, -5}, {8.7, 5}, {0, 10}, {-8.7, 5}, {-8.7, -5}, {0, -10}}, QColor::fromRgbF(0.07f, 0.086f, 0.102f, 0.9f)},
        {{{-3, -5}, {-3, 5}, {5, 0}}, QColor::fromRgbF(0.298f, 0.765f, 0.851f)},
    };
    return facets;
}

// Three box passes (widths 9, 7, 7) over the alpha of `picture`: close to a Gaussian of about
// 4 pixels, which is what a shadow of blur radius 8 looks like.
void blurAlpha(QImage& picture) {
    const int w = picture.width(), h = picture.height();
    std::vector<int> line(size_t(std::max(w, h)));
    const auto pass = [&](int radius, bool across) {
        const int count = across ? h : w, length = across ? w : h;
        for (int i = 0; i < count; ++i) {
            const auto at = [&](int j) -> QRgb& {
                return reinterpret_cast<QRgb*>(picture.scanLine(across ? i : j))[across ? j : i];
            };
            for (int j = 0; j < length; ++j) line[size_t(j)] = qAlpha(at(j));
            int sum = 0;
            for (int j = -radius; j <= radius; ++j) sum += j >= 0 && j < length ? line[size_t(j)] : 0;
            for (int j = 0; j < length; ++j) {
                const int a = sum / (2 * radius + 1);
                at(j) = qRgba(0, 0, 0, a);
                const int out = j - radius, in = j + radius + 1;
                if (out >= 0) sum -= line[size_t(out)];
                if (in < length) sum += line[size_t(in)];
            }
        }
    };
    for (int radius : {4, 3, 3}) {
        pass(radius, true);
        pass(radius, false);
    }
}

// "Zentrel" in bold white at `size` pixels over its soft black shadow, in a picture of `pixels`,
// the baseline placed as the mark's layout asks (in upward pixels).
QImage nameBitmap(QSize pixels, double size) {
    QImage picture = ExportFont::picture(pixels);
    if (picture.isNull()) return {};
    const QFont font = ExportFont::helveticaNeue(true, size);
    const QFontMetricsF metrics = ExportFont::metrics(font);
    const double fromBottom = (pixels.height() - metrics.capHeight()) / 2 + metrics.descent() / 2 - 4;
    const QPointF baseline(4, pixels.height() - fromBottom);
    const QString name = QStringLiteral("Zentrel");

    QImage shadow = ExportFont::picture(pixels);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(baseline + QPointF(0, 2), name);  // offset 2 pixels down
    }
    blurAlpha(shadow);
    QPainter p(&picture);
    p.setOpacity(0.55);
    p.drawImage(0, 0, shadow);
    p.setOpacity(1);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(baseline, name);
    return picture;
}
}  // namespace

std::shared_ptr<const Layer> Hud::watermark(QSizeF size, std::optional<QRectF> card) {
    const double s = std::max(size.height() / 1080, 0.7);
    const double b = std::ceil(ExportFont::metrics(ExportFont::helveticaNeue(true, 22 * s)).horizontalAdvance("Zentrel")) + 4;
    const double logoSide = 34 * s;

    auto root = std::make_shared<Layer>();
    root->opacity = 0.36;
    QRectF frame(size.width() - 28 * s - (44 * s + b), 28 * s, 44 * s + b, logoSide);
    // A narrow portrait picture leaves the card no room beside the mark: the mark goes above it.
    if (card && frame.intersects(*card)) frame.moveTo(frame.x(), card->y() + card->height() + 10 * s);  // y upward
    root->setFrame(frame);
    for (const Facet& facet : logo()) {
        auto shape = std::make_shared<Layer>();
        shape->setFrame(QRectF(0, 0, logoSide, logoSide));
        QPolygonF polygon;
        for (const QPointF& p : facet.points)
            polygon << QPointF((p.x() + 50) / 100 * logoSide, (50 - p.y()) / 100 * logoSide);
        shape->shape.path.addPolygon(polygon);
        shape->shape.path.closeSubpath();
        shape->shape.fill = facet.colour;
        root->add(shape);
    }
    // The name is drawn at twice its size and shown in its box; without a picture, logo only.
    QImage name = nameBitmap(QSize(int(2 * b), int(68 * s)), 44 * s);
    if (!name.isNull()) {
        auto label = std::make_shared<Layer>();
        label->setFrame(QRectF(44 * s, 0, b, logoSide));
        label->contents = std::move(name);
        root->add(label);
    }
    return root;
}
