/*
 * Builds the file name stem in two passes: each character is kept or replaced, then the outer
 * spaces are cut.
 */
#include "render/OutputName.h"

#include <QList>
#include <QStringView>

#include <cstring>

namespace OutputName {
namespace {
bool kept(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier: case QChar::Letter_Other:
    case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit: case QChar::Number_Letter: case QChar::Number_Other:
        return true;
    default:
        // The range test comes first because the cast keeps only the low byte: U+2028 would pass
        // as "(". Zero is excluded because strchr also finds the terminator.
        return c < 0x80 && std::strchr(" .-+()_", char(c)) && c != 0;
    }
}
}  // namespace

QString base(const QString& name) {
    QString safe;
    // Whole code points, so an emoji becomes one "_", not two.
    for (char32_t c : name.toUcs4()) {
        if (kept(c)) safe += QString::fromUcs4(&c, 1);
        else safe += u'_';
    }
    qsizetype from = 0, to = safe.size();
    while (from < to && safe[from] == u' ') ++from;
    while (to > from && safe[to - 1] == u' ') --to;
    safe = safe.mid(from, to - from);
    // Only a name that is empty or all spaces gets here empty; "//" has become "__".
    return safe.isEmpty() ? QStringLiteral("Zentrel cut") : safe;
}

}  // namespace OutputName
