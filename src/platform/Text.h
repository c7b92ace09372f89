#pragma once
#include <QString>
#include <optional>

// Locale-free number formatting for files and printed output.
class Text {
public:
    // Shortest decimal text that reads back to the same double ("12.5", "0.1", "1e+20").
    static QString shortest(double value);
    // As `shortest`, but always with a digit after the point when the text has no point or
    // exponent ("12.0", "0.0"); non-finite values print as "nan", "inf", "-inf".
    static QString real(double value);
    // `value` with `decimals` digits after the point, rounded as C's printf rounds ("%.1f": the
    // nearest, an exact half to the even digit, so 12.25 gives "12.2"); no exponent.
    static QString fixed(double value, int decimals);
    // Parses the whole text as a double: leading blanks or trailing characters fail.
    static std::optional<double> parseReal(const QString& text);
    // A file size in decimal units as the desktop shows one: "0 bytes", "1 byte", "999 bytes",
    // "12 KB", "4.5 MB", "1.25 GB"; whole kilobytes, one decimal for megabytes, two above,
    // trailing zeros dropped.
    static QString fileSize(qint64 bytes);
};
