/*
 * Opens paths of PATH_MAX bytes or more by walking down in pieces with openat, holding one folder
 * descriptor at a time.
 */
#include "platform/LongPath.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

int LongPath::open(const QByteArray& path, int flags) {
    if (path.size() < PATH_MAX) return ::open(path.constData(), flags);
    if (!path.startsWith('/')) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int at = AT_FDCWD;
    qsizetype from = 0;
    for (;;) {
        const QByteArray rest = path.mid(from);
        // PATH_MAX counts the terminating null, so a piece may have 4,095 bytes. For a 5,000-byte
        // path with its last fitting slash at 4090, the first round opens bytes 0 to 4089 and the
        // second the remaining 909.
        if (rest.size() < PATH_MAX) {
            const int fd = ::openat(at, rest.constData(), flags);
            // close() may overwrite errno, so the result of openat is saved across it.
            const int err = errno;
            if (at != AT_FDCWD) ::close(at);
            errno = err;
            return fd;
        }
        // The longest run of whole folders that fits, opened as one piece.
        const qsizetype cut = path.lastIndexOf('/', from + PATH_MAX - 1);
        // No usable slash in the window means a single name is too long to split.
        if (cut <= from) {
            if (at != AT_FDCWD) ::close(at);
            errno = ENAMETOOLONG;
            return -1;
        }
        const int next = ::openat(at, path.mid(from, cut - from).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int err = errno;
        if (at != AT_FDCWD) ::close(at);
        if (next < 0) {
            errno = err;
            return -1;
        }
        at = next;
        from = cut + 1;
    }
}

QByteArray LongPath::nameOf(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }
