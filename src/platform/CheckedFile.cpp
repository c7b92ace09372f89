/*
 * Saves and reads whole files with every step checked. A save opens the parent folder as a
 * WriteFolder, fills a temporary entry inside it through written(), and then renames that entry
 * over the wanted name or gives it a free one. A read opens a descriptor and hands it to
 * readOpened(), which checks the file's kind and size, reads it and closes it. Failures come back
 * as false, null or a status, and the saving side puts its reason into `error`.
 */
#include "platform/CheckedFile.h"

#include "platform/LongPath.h"
#include "platform/TestFault.h"
#include "platform/WriteFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CheckedFile {
namespace {
// For "write" and ENOSPC this gives "write: No space left on device" in the C locale.
QString describe(const char* step, int err) { return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(err))); }

// Always answers false, so a caller can report and return in one step; `error` may be null.
bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Writes all of `bytes`, resuming after interrupted and short writes.
bool writeAll(int fd, const QByteArray& bytes) {
    if (TestFault::at("write")) return false;
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing sets no errno, so EIO is put there for the caller, which
            // builds its message from errno.
            if (n == 0) errno = EIO;
            return false;
        }
        // After a short write the next call goes on behind the bytes taken: with 10 to write and 4
        // accepted, `at` moves by 4 and 6 are left.
        at += n;
        left -= n;
    }
    return true;
}

// Opens a file for a bounded read: never blocking on a FIFO, never a controlling terminal.
constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Reads the file open as `fd` (closing it) within `limit`; a negative `fd` reads errno.
ReadResult readOpened(int fd, qint64 limit);

}  // namespace

int removeLeftovers(const QString& folder, double minAgeSeconds) {
    // With `make` false, looking for leftovers does not create a missing folder; a folder that
    // cannot be opened counts as 0 removed.
    const auto held = WriteFolder::open(folder, nullptr, {.make = false, .followLink = true});
    return held ? held->sweep(minAgeSeconds) : 0;
}

void setFaultForTesting(std::function<int(const char* step)> fault) { TestFault::set(std::move(fault)); }

namespace {
// The parent folder of `path`, made when missing, held open; a link at its name followed or not.
std::shared_ptr<const WriteFolder> parentOf(const QString& path, bool followLink, QString* error) {
    return WriteFolder::open(QFileInfo(path).absolutePath(), error, {.make = true, .followLink = followLink});
}

// `bytes` written whole into a new temporary file in `folder`; null with `error` on failure.
std::unique_ptr<PendingEntry> written(const WriteFolder& folder, const QString& name, const QByteArray& bytes, QString* error) {
    std::unique_ptr<PendingEntry> file = folder.createFile(name, error);
    if (file && !writeAll(file->fd(), bytes)) {
        // The message is built while `file` still exists, because its destructor may make calls of
        // its own that change errno.
        fail(error, describe("write", errno));
        return nullptr;
    }
    return file;
}
}  // namespace

bool write(const QString& path, const QByteArray& bytes, QString* error) {
    const auto folder = parentOf(path, false, error);
    return folder && writeIn(*folder, QFileInfo(path).fileName(), bytes, error);
}

bool writeFollowing(const QString& path, const QByteArray& bytes, QString* error) {
    const auto folder = parentOf(path, true, error);
    return folder && writeIn(*folder, QFileInfo(path).fileName(), bytes, error);
}

bool writeIn(const WriteFolder& folder, const QString& name, const QByteArray& bytes, QString* error) {
    const std::unique_ptr<PendingEntry> file = written(folder, name, bytes, error);
    return file && file->replace(name, error);
}

std::optional<QString> writeNew(const WriteFolder& folder, const QString& stem, const QString& extension,
                                const QByteArray& bytes, QString* error) {
    // The name passed here only serves the temporary entry; placeFree() settles the final one once
    // the bytes are complete.
    const std::unique_ptr<PendingEntry> file = written(folder, stem + extension, bytes, error);
    if (!file) return std::nullopt;
    return file->placeFree(stem, extension, error);
}

ReadResult read(const QString& path, qint64 limit) {
    return readOpened(TestFault::at("open") ? -1 : LongPath::open(QFile::encodeName(path), readFlags), limit);
}

ReadResult readIn(int folder, const QString& name, qint64 limit) {
    // O_NOFOLLOW makes the open fail on a link with an errno other than the two that mean missing,
    // hence the status unreadable.
    return readOpened(TestFault::at("open") ? -1 : ::openat(folder, QFile::encodeName(name).constData(), readFlags | O_NOFOLLOW),
                      limit);
}

namespace {
// Must be called straight after the open, since a negative `fd` is explained by the errno still
// standing.
ReadResult readOpened(int fd, qint64 limit) {
    ReadResult result;
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is no folder, so nothing can exist at the path
        // either.
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable;
        return result;
    }
    struct stat st {};
    // The checks ask the open descriptor, not the path, so they hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) result.status = ReadStatus::unreadable;
    else if (!S_ISREG(st.st_mode)) result.status = ReadStatus::notRegular;
    else if (st.st_size > limit) result.status = ReadStatus::tooLarge;
    else {
        // The size can change under us: read to the end, but never past the limit.
        result.status = ReadStatus::ok;
        // The spare byte lets the end be seen without growing the buffer: a 10-byte file gets 11,
        // the first read fills 10 and the next answers 0.
        QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qint64 have = 0;
        for (;;) {
            // A full buffer means that the file grew after fstat. The buffer never exceeds limit +
            // 1, and filling that last byte proves the file too large. With a limit of 100 and 10
            // bytes at first, the 11-byte buffer grows to 101, and 101 bytes read end in tooLarge.
            // Below that the new size is at least have + 1, so the loop goes forward.
            if (have == bytes.size()) {
                if (have > limit) {
                    result.status = ReadStatus::tooLarge;
                    break;
                }
                bytes.resize(qsizetype(std::min<qint64>(limit + 1, std::max<qint64>(have * 2, 4096))));
            }
            const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result.status = ReadStatus::unreadable;
                break;
            }
            if (n == 0) break;
            have += n;
        }
        if (result.status == ReadStatus::ok && have > limit) result.status = ReadStatus::tooLarge;
        if (result.status == ReadStatus::ok) {
            bytes.resize(qsizetype(have));
            result.bytes = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}
}  // namespace

std::optional<QByteArray> readBytes(const QString& path, qint64 limit) {
    ReadResult r = read(path, limit);
    if (r.status != ReadStatus::ok) return std::nullopt;
    return std::move(r.bytes);
}

std::optional<QString> keepAside(const QString& path, QString* error) {
    const QByteArray from = QFile::encodeName(path);
    for (int n = 1; n <= 100; ++n) {
        const QString name = path + (n == 1 ? QStringLiteral(".broken") : QStringLiteral(".broken-%1").arg(n));
        // The rename itself reports a taken name as EEXIST, so there is no gap between a check and
        // the move in which another process could take the name. Any other error ends the search.
        const int err = WriteFolder::renameNoReplace(AT_FDCWD, from.constData(), QFile::encodeName(name).constData());
        if (err == 0) return name;
        if (err == EEXIST) continue;
        fail(error, describe("keeping the unreadable file aside", err));
        return std::nullopt;
    }
    fail(error, QStringLiteral("no free name to keep the unreadable ") + QFileInfo(path).fileName() + " aside");
    return std::nullopt;
}

}  // namespace CheckedFile
