#pragma once
#include "kit/Label.h"

#include <QColor>
#include <QFont>
#include <QJsonDocument>
#include <QString>
#include <optional>

class QLabel;

// Pieces the program's small sheets share. Every text is shown as plain text.
namespace SheetParts {

// Wrapping text whose lines are centred, at most `width` wide.
WrapLabel* centred(const QString& text, const QFont& font, const QColor& colour, qreal width = 340);
// A one-line heading in Theme::head(size), `kern` pixels after every letter, in the text colour.
QLabel* title(const QString& text, qreal size, qreal kern);

// A JSON document built into the program (":/whatsnew.json") or any file; nullopt when it
// is missing, over 1 MiB or not JSON.
std::optional<QJsonDocument> bundledJson(const QString& path);

}  // namespace SheetParts
