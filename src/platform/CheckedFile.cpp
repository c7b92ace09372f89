#include "platform/CheckedFile.h"

#include "platform/LongPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace CheckedFile {
namespace {
const QString tempMark = QStringLiteral(".zt-tmp-");

// The test fault, if any. Read on every step; set only by tests.
std::mutex faultLock;
std::shared_ptr<const std::function<int(const char*)>> faultHook;

// Zero, or the error number a test wants `step` to fail with (errno is set to it).
int injected(const char* step) {
    std::shared_ptr<const std::function<int(const char*)>> hook;
    {
        std::lock_guard guard(faultLock);
        hook = faultHook;
    }
    const int err = hook ? (*hook)(step) : 0;
    if (err) errno = err;
    return err;
}

QString describe(const char* step, int err) { return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(err))); }

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Writes all of `bytes`, resuming after interrupted and short writes.
bool writeAll(int fd, const QByteArray& bytes) {
    if (injected("write")) return false;
    const char* at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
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

QString tempPrefix(const QString& path) {
    const QFileInfo info(path);
    return info.dir().filePath(QStringLiteral(".") + info.fileName() + tempMark);
}

bool isTempName(const QString& name) { return name.startsWith(u'.') && name.indexOf(tempMark, 1) > 1; }

int removeLeftovers(const QString& folder, double minAgeSeconds) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTempName(QFile::decodeName(entry->d_name))) continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        const double age = double(now.tv_sec - st.st_mtim.tv_sec) + double(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
        if (age >= minAgeSeconds && ::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

void setFaultForTesting(std::function<int(const char* step)> fault) {
    std::lock_guard guard(faultLock);
    faultHook = fault ? std::make_shared<const std::function<int(const char*)>>(std::move(fault)) : nullptr;
}

bool write(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) return fail(error, QStringLiteral("cannot create ") + info.absolutePath());
    const int folder = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return fail(error, describe("create", errno));
    const bool written = writeIn(folder, info.fileName(), bytes, error);
    ::close(folder);
    return written;
}

bool writeIn(int folder, const QString& name, const QByteArray& bytes, QString* error) {
    const QString prefix = QStringLiteral(".") + name + tempMark;
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QFile::encodeName(prefix + QString::number(QRandomGenerator::global()->generate64(), 36));
        fd = injected("create") ? -1
                                : ::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) return fail(error, describe("create", errno));
    }
    if (fd < 0) return fail(error, describe("create", EEXIST));

    const auto abandon = [&](const char* step) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlinkat(folder, temp.constData(), 0);
        return fail(error, describe(step, err));
    };
    if (!writeAll(fd, bytes)) return abandon("write");
    if (injected("flush") || ::fsync(fd) != 0) return abandon("flush");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || injected("close")) return abandon("close");
    if (injected("rename") || ::renameat(folder, temp.constData(), folder, QFile::encodeName(name).constData()) != 0)
        return abandon("rename");
    // Makes the rename itself durable; a folder that cannot be synced is not an error.
    ::fsync(folder);
    return true;
}

ReadResult read(const QString& path, qint64 limit) {
    return readOpened(injected("open") ? -1 : LongPath::open(QFile::encodeName(path), readFlags), limit);
}

ReadResult readIn(int folder, const QString& name, qint64 limit) {
    return readOpened(injected("open") ? -1 : ::openat(folder, QFile::encodeName(name).constData(), readFlags | O_NOFOLLOW),
                      limit);
}

namespace {
ReadResult readOpened(int fd, qint64 limit) {
    ReadResult result;
    if (fd < 0) {
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::missing : ReadStatus::unreadable;
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) result.status = ReadStatus::unreadable;
    else if (!S_ISREG(st.st_mode)) result.status = ReadStatus::notRegular;
    else if (st.st_size > limit) result.status = ReadStatus::tooLarge;
    else {
        // The size can change under us: read to the end, but never past the limit.
        result.status = ReadStatus::ok;
        QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qint64 have = 0;
        for (;;) {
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
        const QByteArray to = QFile::encodeName(name);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return name;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
            fail(error, describe("keeping the unreadable file aside", errno));
            return std::nullopt;
        }
        // A file system without the no-replace rename: a dangling link counts as taken too.
        struct stat st {};
        if (::lstat(to.constData(), &st) == 0) continue;
        if (::rename(from.constData(), to.constData()) == 0) return name;
        fail(error, describe("keeping the unreadable file aside", errno));
        return std::nullopt;
    }
    fail(error, QStringLiteral("no free name to keep the unreadable ") + QFileInfo(path).fileName() + " aside");
    return std::nullopt;
}

}  // namespace CheckedFile
