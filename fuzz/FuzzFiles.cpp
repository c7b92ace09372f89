/*
 * Gives fuzz inputs a path that code expecting files can open: a nameless file in memory reached
 * through /proc, and a scratch folder made once per process.
 */
#include "FuzzFiles.h"

#include <QDir>
#include <QFileInfo>
#include <sys/mman.h>
#include <unistd.h>

MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
    // A write may take fewer bytes than asked, so the rest is offered again; an error leaves the
    // file short.
    for (std::size_t done = 0; fd_ >= 0 && done < size;) {
        const ssize_t n = ::write(fd_, data + done, size - done);
        if (n <= 0) break;
        done += std::size_t(n);
    }
}

MemoryFile::~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Names the open descriptor, so it holds only in this process and while the object lives.
QString MemoryFile::path() const { return QStringLiteral("/proc/self/fd/%1").arg(fd_); }

QString scratch() {
    static const QString folder = [] {
        const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString mine = base + QStringLiteral("/zt-fuzz-%1").arg(::getpid());
        QDir().mkpath(mine);
        return mine;
    }();
    return folder;
}

void clear(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}
