#include "render/ExportFont.h"

#include <QImage>

QFont ExportFont::helveticaNeue(bool bold, double pixels) {
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // A picture's resolution is 72 dots per inch, so a point is a pixel.
    font.setPointSizeF(pixels);
    return font;
}

QFontMetricsF ExportFont::metrics(const QFont& font) {
    static const QImage picture(1, 1, QImage::Format_ARGB32_Premultiplied);
    return QFontMetricsF(font, &picture);
}
