#include "render/OutputName.h"

#include <QFile>
#include <QStringView>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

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
        return c < 0x80 && std::strchr(" .-+()_", char(c)) && c != 0;
    }
}

ErrorValue fileError(const QString& what, int err) {
    return {QStringLiteral("file"), err, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err))};
}
}  // namespace

QString base(const QString& name) {
    QString safe;
    for (char32_t c : name.toUcs4()) {
        if (kept(c)) safe += QString::fromUcs4(&c, 1);
        else safe += u'_';
    }
    qsizetype from = 0, to = safe.size();
    while (from < to && safe[from] == u' ') ++from;
    while (to > from && safe[to - 1] == u' ') --to;
    safe = safe.mid(from, to - from);
    return safe.isEmpty() ? QStringLiteral("Zentrel cut") : safe;
}

Reserved reserve(const QString& folder, const QString& base, const QString& extension) {
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
    if (made) return {{}, fileError(QStringLiteral("Could not create the folder ") + folder, made.value())};
    for (int n = 1;; ++n) {
        const QString path = folder + u'/' + base + (n == 1 ? QString() : u' ' + QString::number(n)) + u'.' + extension;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return {path, std::nullopt};
        }
        if (errno != EEXIST || n == 1000000) return {{}, fileError(QStringLiteral("Could not write ") + path, errno)};
    }
}

}  // namespace OutputName
