/*
 * Turns a correction into lookup tables once, so that applying it costs three lookups a pixel
 * whatever the curve.
 */
#include "media/ColorCurve.h"

#include <algorithm>
#include <cmath>

ColorCurve::Tables ColorCurve::identity() {
    Tables tables;
    for (auto& table : tables)
        for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(i);
    return tables;
}

bool ColorCurve::isIdentity(const Tables& tables) { return tables == identity(); }

ColorCurve::Tables ColorCurve::polynomial(const Coefficients& c) {
    Tables tables;
    for (size_t channel = 0; channel < 3; ++channel) {
        const auto& k = c[channel];
        for (int i = 0; i < 256; ++i) {
            const double x = i / 255.0;
            // Clamping comes before the narrowing to 8 bits, where 256 would wrap to 0. A slope of
            // 0.5 alone maps 255 to 127.5, rounded to 128.
            const double y = std::clamp(k[0] + k[1] * x + k[2] * x * x, 0.0, 1.0);
            tables[channel][size_t(i)] = uint8_t(std::lround(y * 255));
        }
    }
    return tables;
}

void ColorCurve::apply(const Tables& tables, QImage& image) {
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        // `scanLine` detaches an image that shares its pixels, so other copies keep their colours.
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            px[x] = qRgba(tables[0][size_t(qRed(px[x]))], tables[1][size_t(qGreen(px[x]))],
                          tables[2][size_t(qBlue(px[x]))], qAlpha(px[x]));
    }
}
