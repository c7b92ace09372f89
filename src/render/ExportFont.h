#pragma once
#include <QFont>
#include <QFontMetricsF>
#include <QImage>

// The fonts drawn into exported pictures: Helvetica Neue, stood in for by Nimbus Sans, else the
// system's font. Sizes are in picture pixels: texts are drawn into pictures made by picture(),
// whose 72 dots per inch make a point a pixel (a picture's own default follows the screen's 96).
namespace ExportFont {
QFont helveticaNeue(bool bold, double pixels);
// A transparent picture of `size` to draw these fonts into; null when it cannot be made.
QImage picture(QSize size);
// Measures as drawn into such a picture.
QFontMetricsF metrics(const QFont& font);
}  // namespace ExportFont
