/*
 * Makes the styled labels that sheets share, and reads JSON under a size limit, answering nullopt
 * for any failure.
 */
#include "screens/SheetParts.h"

#include "kit/Label.h"
#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QFile>
#include <QLabel>

// The texts of the version sheets live in a static library: nothing else would pull them in.
static void initNotes() { Q_INIT_RESOURCE(notes); }

namespace SheetParts {

WrapLabel* centred(const QString& text, const QFont& font, const QColor& colour, qreal width) {
    auto* label = new WrapLabel(text, font, colour);
    label->setPreferredMaxWidth(width);
    label->setCentred(true);
    return label;
}

QLabel* title(const QString& text, qreal size, qreal kern) {
    return Label::make(text, Paint::kerned(Theme::head(size), kern), Theme::fg);
}

std::optional<QJsonDocument> bundledJson(const QString& path) {
    // Registers the compiled-in resources before the open below, which could not find a ":/" path
    // in them otherwise.
    initNotes();
    constexpr qint64 limit = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit) return std::nullopt;
    // Asks for one byte over the limit of 1048576, so a file that yields more than its reported
    // size is still noticed and refused.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) return std::nullopt;
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return doc;
}

}  // namespace SheetParts
