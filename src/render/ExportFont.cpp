#include "render/ExportFont.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFontDatabase>

#include <mutex>

namespace {
// Nimbus Sans (fonts-urw-base35) from its files, so every machine draws exports with the same
// faces whatever its font configuration substitutes; its family name, or "" without the files.
QString nimbusFamily() {
    static QString family;
    static std::once_flag once;
    std::call_once(once, [] {
        for (const QString& name : {QStringLiteral("NimbusSans-Regular.otf"), QStringLiteral("NimbusSans-Bold.otf")}) {
            QString file = QStringLiteral("/usr/share/fonts/opentype/urw-base35/") + name;
            if (!QFileInfo(file).isFile()) {
                file.clear();
                QDirIterator found(QStringLiteral("/usr/share/fonts"), {name}, QDir::Files, QDirIterator::Subdirectories);
                if (found.hasNext()) file = found.next();
            }
            if (file.isEmpty()) continue;
            const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(file));
            if (!families.isEmpty()) family = families.first();
        }
    });
    return family;
}
}  // namespace

QFont ExportFont::helveticaNeue(bool bold, double pixels) {
    const QString family = nimbusFamily();
    QFont font(family.isEmpty() ? QStringLiteral("Nimbus Sans") : family);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // A picture's resolution is 72 dots per inch, so a point is a pixel.
    font.setPointSizeF(pixels);
    return font;
}

QImage ExportFont::picture(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    constexpr int kDotsPerMetre = 2835;  // 72 dots per inch
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    image.fill(Qt::transparent);
    return image;
}

QFontMetricsF ExportFont::metrics(const QFont& font) {
    static const QImage measured = picture(QSize(1, 1));
    return QFontMetricsF(font, &measured);
}
