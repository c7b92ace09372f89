#pragma once
#include <QFont>
#include <QFontMetricsF>

// The fonts drawn into exported pictures: Helvetica Neue, stood in for by Nimbus Sans, else the
// system's font. Sizes are in picture pixels, as pictures are drawn at 72 dots per inch.
namespace ExportFont {
QFont helveticaNeue(bool bold, double pixels);
// Measures as drawn into a picture.
QFontMetricsF metrics(const QFont& font);
}  // namespace ExportFont
