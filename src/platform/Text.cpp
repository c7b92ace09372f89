/*
 * Turns doubles and byte counts into text, and text back into doubles, the same in every locale
 * because the work goes through std::to_chars, std::from_chars and QString::number. The functions
 * share no state. Those that print doubles fall back on the shortest form for NaN and infinities.
 */
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

QString Text::shortest(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(end - buf));
}

QString Text::real(double value) {
    QString s = shortest(value);
    if (!std::isfinite(value)) return s;
    // A whole number such as 12 comes out of shortest as "12" and gets ".0"; "1e+20" already reads
    // as a real and stays.
    if (!s.contains(u'.') && !s.contains(u'e')) s += QStringLiteral(".0");
    return s;
}

QString Text::fixed(double value, int decimals) {
    if (!std::isfinite(value)) return shortest(value);
    char buf[400];  // the largest double has 309 digits before the point
    // With the clamp the longest text is a sign, 309 digits, the point and 60 decimals: 371
    // characters, within the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 60));
    if (ec != std::errc()) return shortest(value);
    return QString::fromLatin1(buf, int(end - buf));
}

std::optional<double> Text::parseReal(const QString& text) {
    // Characters outside Latin-1 turn into '?', which from_chars refuses, so they cannot slip
    // through as digits.
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty()) return std::nullopt;
    double value = 0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (*begin == '+') ++begin;  // from_chars refuses a leading plus sign
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

QString Text::fileSize(qint64 bytes) {
    const qint64 magnitude = bytes < 0 ? -bytes : bytes;
    if (magnitude < 1000)
        return QString::number(bytes) + (magnitude == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const int decimals[] = {0, 1, 2, 2, 2, 2};
    double value = double(bytes) / 1000;
    int unit = 0;
    // Move up while the rounded figure would read 1000 or more ("1 MB", not "1000 KB").
    while (unit < 5) {
        const double scale = std::pow(10.0, decimals[unit]);
        // 999500 bytes is 999.5 KB, which rounds to 1000, so it moves up to 0.9995 and prints as
        // "1 MB"; 999499 stays "999 KB".
        if (std::abs(std::round(value * scale) / scale) < 1000) break;
        value /= 1000;
        ++unit;
    }
    QString figure = QString::number(value, 'f', decimals[unit]);
    // Zeros are cut only behind a point: "1.50" becomes "1.5" and "2.00" becomes "2", while "100"
    // keeps its zeros.
    if (figure.contains(u'.')) {
        while (figure.endsWith(u'0')) figure.chop(1);
        if (figure.endsWith(u'.')) figure.chop(1);
    }
    return figure + u' ' + QLatin1String(units[unit]);
}
