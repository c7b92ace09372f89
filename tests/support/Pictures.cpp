/*
 * Renders widgets to images and measures images pixel by pixel, so tests can check what was drawn.
 * Coordinates are image pixels, not widget units, which matters for shots taken at a scale other
 * than 1.
 */
#include "support/Pictures.h"

#include <cstdlib>

QImage shot(QWidget* widget, qreal scale) {
    // A 100 x 50 widget at scale 2 gives 200 x 100 pixels; the pixel ratio set next makes the
    // widget fill them.
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground the window's background is left out, so places nothing paints
    // stay transparent.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

QRect paintedBox(const QImage& image, int alpha) {
    // Starts null, so the first hit becomes the box: hits at (2, 3) and (5, 4) give a 4 x 2 box at
    // (2, 3).
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > alpha) box |= QRect(x, y, 1, 1);
    return box;
}

double difference(const QImage& a, const QImage& b, const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Alpha is not compared. Over two pixels, a difference of 30 in one red channel gives 30 / 6 =
    // 5. The area must not be empty.
    return sum / (3.0 * area.width() * area.height());
}

double meanGray(const QImage& image, const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) sum += qGray(image.pixel(x, y));
    return sum / (area.width() * area.height());
}

::testing::AssertionResult pixelIs(const QImage& image, int x, int y, QColor expected, int tolerance) {
    const QColor actual = image.pixelColor(x, y);
    if (near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.name(QColor::HexArgb).toStdString()
                                         << ", expected " << expected.name(QColor::HexArgb).toStdString();
}
