/*
 * Draws a clip's watermark and turns logo files into bytes and images. A logo or text is measured
 * first, then placed by its corner and painted with the painter's state saved around it. When the
 * chosen mode has nothing to draw, the product mark takes its place. Logos stay encoded bytes in
 * the document, and the same decoder both checks a file and makes the image.
 */
#include "annotate/VellRender.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "layers/Layer.h"
#include "platform/CheckedFile.h"
#include "render/Hud.h"

#include <QBuffer>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kLogoLimit = 10ll << 20;

// The export's own product mark, in its corner at its scale and opacity.
void productMark(QPainter& p, QSizeF size) { Layer::draw(p, *Hud::watermark(size), 0, size.height()); }

double deviceScale(const QPainter& p) {
    // The length of the transformed x unit, which gives the scale even under rotation.
    const QTransform& t = p.worldTransform();
    return p.device()->devicePixelRatioF() * std::hypot(t.m11(), t.m12());
}
}  // namespace

void VellRender::watermark(QPainter& p, const VellMark& mark, QSizeF size, const QImage& logo) {
    const double W = size.width(), H = size.height();
    // At 1080 high the scale is 1 and the margin 28. At 540 the scale stops at 0.7, not 0.5, for a
    // margin of 19.6.
    const double s = std::max(H / 1080, 0.7), m = 28 * s;
    const bool useLogo = mark.mode == QLatin1String("img") && !logo.isNull() && logo.width() > 0;
    const bool useText = !useLogo && mark.mode == QLatin1String("text") && !mark.text.isEmpty();
    if (!useLogo && !useText) return productMark(p, size);

    // The text's font size, scaled down to fit between the margins when it is wider.
    const QFont font = Theme::head(26 * s * mark.size, QStringLiteral("SemiBold"));
    const QSizeF natural = useText ? Paint::textSize(mark.text, font) : QSizeF();
    const double fit = useText && natural.width() > W - 2 * m ? (W - 2 * m) / natural.width() : 1;
    double w, h;
    if (useLogo) {
        w = std::min(150 * s * mark.size, 0.4 * W);
        h = w * logo.height() / logo.width();
    } else {
        w = natural.width() * fit;
        h = natural.height() * fit;
    }
    const double x = mark.corner.endsWith(u'l') ? m : W - m - w;
    const double y = mark.corner.startsWith(u't') ? m : H - m - h;

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (useLogo) {
        p.setOpacity(mark.strength);
        p.drawImage(QRectF(x, y, w, h), logo);
    } else {
        // Shadow blurs are in device pixels. Taken before the fit scaling, so text shrunk to fit
        // keeps its full blur.
        const double blur = 4 * s * deviceScale(p);
        p.translate(x, y);
        p.scale(fit, fit);
        QColor white(Qt::white);
        white.setAlphaF(float(std::clamp(mark.strength, 0.0, 1.0)));
        Paint::shadowed(p, QRectF(QPointF(0, 0), natural), {QColor::fromRgbF(0, 0, 0, 0.55f), {}, blur},
                        [&](QPainter& q) { Paint::text(q, QPointF(0, 0), mark.text, font, white); });
    }
    p.restore();
}

std::optional<QImage> VellRender::cg(const std::optional<QByteArray>& data) {
    if (!data || data->isEmpty()) return std::nullopt;
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    // Qt's image readers refuse a picture whose pixels would pass their allocation limit.
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

std::optional<QByteArray> VellRender::readLogo(const QString& path) {
    std::optional<QByteArray> bytes = CheckedFile::readBytes(path, kLogoLimit);
    // Decoded only as a test; the original bytes are what is kept.
    if (!cg(bytes)) return std::nullopt;
    return bytes;
}
