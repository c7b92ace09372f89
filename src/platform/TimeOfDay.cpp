/*
 * Builds an hour-minute-second pattern out of a locale's own long and short time formats. Each
 * format is split into pieces, stripped of its time zone and compared by what it writes between
 * hours and minutes. The long one is used when it agrees with the short one there; otherwise the
 * short one is used, with seconds added if it has none. The pieces keep their quotes, so the
 * joined result is again a format QLocale can read.
 */
#include "platform/TimeOfDay.h"

#include <algorithm>
#include <vector>

namespace {
// One piece of a QLocale time format: a field (letters Qt reads as one value) or literal text,
// kept as written in the format (quoted text keeps its quotes).
struct Piece {
    enum Kind { hour, minute, second, dayPeriod, zone, otherField, literal } kind;
    QString format;
    bool quoted = false;
};

bool isSpaceOrBracket(QChar c) {
    return c.isSpace() || c == u'(' || c == u')' || c == u'[' || c == u']' || c == u'{' || c == u'}' ||
           c == u',' || c == u';';
}

std::vector<Piece> split(const QString& format) {
    std::vector<Piece> pieces;
    const auto addLiteral = [&](const QString& text, bool quoted) {
        // Neighbouring unquoted text is merged into one piece, so that dropZone finds a whole
        // frame such as " (" in the single piece beside the zone. Quoted text stays apart and is
        // never trimmed.
        if (!quoted && !pieces.empty() && pieces.back().kind == Piece::literal && !pieces.back().quoted)
            pieces.back().format += text;
        else
            pieces.push_back({Piece::literal, text, quoted});
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype end = i + 1;
        if (c == u'\'') {
            // A quoted run ends at the next lone quote; '' inside it is a quote character.
            while (end < format.size()) {
                if (format[end] == u'\'' && (end + 1 >= format.size() || format[end + 1] != u'\'')) break;
                end += format[end] == u'\'' ? 2 : 1;
            }
            // The closing quote belongs to the piece; the limit covers a quote that is never
            // closed, which then runs to the end of the format.
            end = std::min(end + 1, format.size());
            addLiteral(format.mid(i, end - i), true);
            i = end;
            continue;
        }
        while (end < format.size() && format[end] == c) ++end;
        Piece::Kind kind = Piece::literal;
        switch (c.unicode()) {
        case u'h': case u'H': kind = Piece::hour; break;
        case u'm': kind = Piece::minute; break;
        case u's': kind = Piece::second; break;
        case u't': kind = Piece::zone; break;
        case u'z': kind = Piece::otherField; break;
        case u'B': case u'b': kind = Piece::dayPeriod; break;  // CLDR's flexible day period
        case u'A': case u'a':
            // The run of equal letters found above does not apply here: a day period is one letter
            // with an optional P after it, so "AP" and "a" are each one piece.
            end = i + 1;
            if (end < format.size() && (format[end] == u'P' || format[end] == u'p')) ++end;
            kind = Piece::dayPeriod;
            break;
        default: break;
        }
        if (kind == Piece::literal)
            addLiteral(format.mid(i, end - i), false);
        else
            pieces.push_back({kind, kind == Piece::dayPeriod ? QStringLiteral("Ap") : format.mid(i, end - i)});
        i = end;
    }
    return pieces;
}

// Drops the zone with the blanks, commas and brackets that only framed it.
void dropZone(std::vector<Piece>& pieces) {
    for (size_t i = 0; i < pieces.size();) {
        if (pieces[i].kind != Piece::zone) {
            ++i;
            continue;
        }
        // Taken before the erase, while the neighbours can still be counted: a zone in the middle
        // leaves one blank, so the pieces on either side do not run together.
        const bool between = i > 0 && i + 1 < pieces.size();
        // For "HH:mm:ss (t)" the ")" after the zone and the " (" before it are both trimmed to
        // nothing. The blank put in the zone's place then ends the list and is removed below,
        // which leaves "HH:mm:ss".
        if (i + 1 < pieces.size() && pieces[i + 1].kind == Piece::literal && !pieces[i + 1].quoted) {
            QString& after = pieces[i + 1].format;
            qsizetype n = 0;
            while (n < after.size() && isSpaceOrBracket(after[n])) ++n;
            after.remove(0, n);
        }
        if (i > 0 && pieces[i - 1].kind == Piece::literal && !pieces[i - 1].quoted) {
            QString& before = pieces[i - 1].format;
            while (!before.isEmpty() && isSpaceOrBracket(before.back())) before.chop(1);
        }
        // The index stays where it is, because the next piece has moved into this place.
        pieces.erase(pieces.begin() + qsizetype(i));
        if (between) pieces.insert(pieces.begin() + qsizetype(i), Piece{Piece::literal, QStringLiteral(" ")});
    }
    std::erase_if(pieces, [](const Piece& p) { return p.kind == Piece::literal && p.format.isEmpty(); });
    while (!pieces.empty() && pieces.front().kind == Piece::literal && pieces.front().format.trimmed().isEmpty())
        pieces.erase(pieces.begin());
    while (!pieces.empty() && pieces.back().kind == Piece::literal && pieces.back().format.trimmed().isEmpty())
        pieces.pop_back();
}

qsizetype indexOf(const std::vector<Piece>& pieces, Piece::Kind kind) {
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i].kind == kind) return qsizetype(i);
    return -1;
}

// What stands between the hours and the minutes, as written in the format; null without both.
QString hourMinuteGap(const std::vector<Piece>& pieces) {
    const qsizetype h = indexOf(pieces, Piece::hour), m = indexOf(pieces, Piece::minute);
    // Minutes written before the hours count as having no gap, just like a missing field.
    if (h < 0 || m <= h) return {};
    // Starts empty but not null, so that hours and minutes standing directly together ("hmm")
    // differ from a format lacking one of them; pattern tests with isNull.
    QString gap = QStringLiteral("");
    for (qsizetype i = h + 1; i < m; ++i) gap += pieces[size_t(i)].format;
    return gap;
}

QString join(const std::vector<Piece>& pieces) {
    QString out;
    for (const Piece& p : pieces) out += p.format;
    return out;
}
}  // namespace

QString TimeOfDay::pattern(const QLocale& locale) {
    std::vector<Piece> full = split(locale.timeFormat(QLocale::LongFormat));
    std::vector<Piece> brief = split(locale.timeFormat(QLocale::ShortFormat));
    dropZone(full);
    dropZone(brief);
    const QString gap = hourMinuteGap(brief);
    // Without hours followed by minutes in the short form there is no style to copy, so a plain
    // 24-hour pattern stands in.
    if (gap.isNull()) return QStringLiteral("HH:mm:ss");
    // With a short form "HH:mm", a long form "HH:mm:ss t" has the same gap ":" and is used without
    // its zone; one that writes a word between hours and minutes is passed over.
    if (indexOf(full, Piece::second) >= 0 && hourMinuteGap(full) == gap) return join(full);
    if (indexOf(brief, Piece::second) >= 0) return join(brief);
    // Seconds follow the minutes as the minutes follow the hours, unless that gap is a word
    // ("HH 'h' mm"): then a colon.
    const bool plain = std::none_of(gap.begin(), gap.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'\''; });
    // Cannot be -1 here, since a gap that is not null means the minutes were found.
    const qsizetype m = indexOf(brief, Piece::minute);
    // Both pieces go in at the same place, so the seconds must be inserted first and the separator
    // second, which pushes them back: "h:mm Ap" becomes "h:mm:ss Ap", and "HH.mm" becomes
    // "HH.mm.ss".
    brief.insert(brief.begin() + m + 1, Piece{Piece::second, QStringLiteral("ss")});
    brief.insert(brief.begin() + m + 1, Piece{Piece::literal, plain && !gap.isEmpty() ? gap : QStringLiteral(":")});
    return join(brief);
}

QString TimeOfDay::text(const QTime& time, const QLocale& locale) { return locale.toString(time, pattern(locale)); }
