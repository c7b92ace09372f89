/*
 * Points the stream's file descriptor at a temporary file while a function runs, then puts the old
 * target back and reads the file.
 */
#include "StreamCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

QString captured(FILE* stream, const std::function<void()>& fn) {
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.path() + "/out.txt");
    const int fd = ::fileno(stream);
    // Text buffered earlier must leave first, or it would land in the capture.
    std::fflush(stream);
    const int saved = ::dup(fd);
    FILE* sink = std::fopen(file.constData(), "w");
    ::dup2(::fileno(sink), fd);
    fn();
    std::fflush(stream);
    ::dup2(saved, fd);
    ::close(saved);
    std::fclose(sink);
    QFile out(QString::fromLocal8Bit(file));
    out.open(QIODevice::ReadOnly);
    return QString::fromUtf8(out.readAll());
}
