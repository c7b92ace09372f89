#include "core/ZipUnpack.h"

#include "platform/WriteFolder.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr size_t blockSize = 256 * 1024;
constexpr qint64 spaceCheckEvery = 64ll << 20;

const QString notAZip = QStringLiteral("This file is not a zip archive that can be read.");
const QString escapes = QStringLiteral(
    "The archive holds links or paths that lead outside its folder, so it was not unpacked.");
const QString damaged = QStringLiteral("The archive could not be unpacked.");
const QString holdsNothing = QStringLiteral("The archive holds no files.");
const QString locked = QStringLiteral("The archive is protected by a password, so it was not unpacked.");
const QString tooBig = QStringLiteral("The archive unpacks to far more than its own size, so it was not unpacked.");
const QString noSpace = QStringLiteral("There is not enough free space to unpack the archive.");
const QString noFolder = QStringLiteral("The folder for the archive could not be made.");

// An owned file descriptor.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    // Closes now, so an error the close reports is seen.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

struct ArchiveFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// The parts of an entry's stored path (either slash separates), or nullopt when the path is
// absolute or has a ".." part. A path of only "." parts has no parts: the folder itself.
std::optional<std::vector<QByteArray>> partsOf(QByteArray name) {
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\')) return std::nullopt;
    name.replace('\\', '/');
    std::vector<QByteArray> parts;
    for (const QByteArray& part : name.split('/')) {
        if (part.isEmpty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        parts.push_back(part);
    }
    return parts;
}

// One pass over an opened archive, writing below the folder open as `root`.
class EntryWriter {
public:
    EntryWriter(archive* a, const PendingEntry& root, qint64 archiveSize, const ZipUnpack::Limits& limits,
                Core::ZipTask* task, const std::function<void()>& afterFile)
        : a_(a), root_(root), archiveSize_(archiveSize),
          allowed_(qint64(double(archiveSize) * limits.ratio) + limits.slack), keepFree_(limits.keepFree),
          task_(task), afterFile_(afterFile), block_(blockSize) {}

    // Empty when every entry was written; else the message. `cancelled()` tells a cancel apart.
    QString run() {
        int entries = 0;
        for (;;) {
            archive_entry* entry = nullptr;
            const int status = archive_read_next_header(a_, &entry);
            if (status == ARCHIVE_EOF) break;
            // A warning here is a disagreement inside the archive: it is not unpacked.
            if (status != ARCHIVE_OK) return failed(damaged);
            ++entries;
            if (const QString error = write(entry); !error.isEmpty()) return error;
        }
        return entries ? QString() : holdsNothing;
    }

    bool cancelled() const { return cancelled_; }

private:
    QString failed(const QString& message) {
        if (const char* detail = archive_error_string(a_)) qWarning("[zip] %s", detail);
        return message;
    }

    bool stop() {
        if (task_) task_->pct = std::clamp(double(archive_filter_bytes(a_, -1)) / double(std::max<qint64>(archiveSize_, 1)), 0.0, 1.0);
        cancelled_ = task_ && task_->cancel;
        return cancelled_;
    }

    QString write(archive_entry* entry) {
        if (stop()) return QString();
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* stored = utf8 ? utf8 : archive_entry_pathname(entry);
        if (!stored) return failed(damaged);
        const auto parts = partsOf(QByteArray(stored));
        const mode_t type = archive_entry_filetype(entry);
        if (!parts || archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) return escapes;
        if (archive_entry_is_encrypted(entry)) return locked;
        if (parts->empty()) return QString();  // the folder itself

        const bool isFolder = type == AE_IFDIR;
        Fd folder = openFolder(*parts, isFolder ? parts->size() : parts->size() - 1);
        if (!folder.ok()) return damagedBy("folder", *parts);
        if (isFolder) return QString();

        const qint64 declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
        if (declared > allowed_ - written_) return tooBig;
        if (!roomFor(declared)) return noSpace;
        Fd file(::openat(folder.get(), parts->back().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!file.ok()) return damagedBy("file", *parts);
        for (;;) {
            const la_ssize_t n = archive_read_data(a_, block_.data(), block_.size());
            if (n == 0) break;
            if (n < 0) return failed(damaged);
            written_ += n;
            if (written_ > allowed_) return tooBig;
            if (written_ >= nextSpaceCheck_ && !roomFor(0)) return noSpace;
            if (!writeAll(file.get(), block_.data(), size_t(n))) return damagedBy("write", *parts);
            if (stop()) return QString();
        }
        if (archive_entry_mtime_is_set(entry)) {
            const timespec times[2] = {{0, UTIME_OMIT}, {archive_entry_mtime(entry), archive_entry_mtime_nsec(entry)}};
            ::futimens(file.get(), times);
        }
        if (::fsync(file.get()) != 0 || !file.close()) return damagedBy("flush", *parts);
        if (afterFile_) afterFile_();
        return QString();
    }

    // Opens the folder made of the first `count` parts below the root, making what is missing;
    // no part is followed when it is a link.
    Fd openFolder(const std::vector<QByteArray>& parts, size_t count) const {
        Fd at(::dup(root_.fd()));
        for (size_t i = 0; i < count && at.ok(); ++i) {
            if (::mkdirat(at.get(), parts[i].constData(), 0755) != 0 && errno != EEXIST) return Fd();
            at = Fd(::openat(at.get(), parts[i].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        }
        return at;
    }

    // Whether `bytes` more still leave keepFree_ on the disk. Checked before each file and then
    // every spaceCheckEvery bytes, when the folder is also marked as still being made.
    bool roomFor(qint64 bytes) {
        nextSpaceCheck_ = written_ + spaceCheckEvery;
        root_.touch();
        struct statvfs disk {};
        if (::fstatvfs(root_.fd(), &disk) != 0) return true;
        const long double free = (long double)disk.f_bavail * (long double)disk.f_frsize;
        return free >= (long double)keepFree_ + (long double)bytes + (long double)spaceCheckEvery;
    }

    static bool writeAll(int fd, const char* at, size_t left) {
        while (left > 0) {
            const ssize_t n = ::write(fd, at, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += n;
            left -= size_t(n);
        }
        return true;
    }

    QString damagedBy(const char* step, const std::vector<QByteArray>& parts) const {
        const int err = errno;
        qWarning("[zip] %s %s: %s", step, parts.empty() ? "" : parts.back().constData(), std::strerror(err));
        return err == ENOSPC || err == EDQUOT ? noSpace : damaged;
    }

    archive* const a_;
    const PendingEntry& root_;
    const qint64 archiveSize_;
    const qint64 allowed_;
    const qint64 keepFree_;
    Core::ZipTask* const task_;
    const std::function<void()>& afterFile_;
    std::vector<char> block_;
    qint64 written_ = 0;
    qint64 nextSpaceCheck_ = 0;
    bool cancelled_ = false;
};

Core::ZipResult failure(const QString& message) { return {std::nullopt, message, false}; }
}  // namespace

ZipUnpack::ZipUnpack(QString library) : ZipUnpack(std::move(library), Limits()) {}

ZipUnpack::ZipUnpack(QString library, Limits limits) : library_(std::move(library)), limits_(limits) {}

Core::ZipResult ZipUnpack::run(const QString& archivePath, Core::ZipTask* task) const {
    const QString path = QFileInfo(archivePath).absoluteFilePath();
    Fd source(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (!source.ok() || ::fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode)) return failure(notAZip);

    // The central directory is the archive's one table of contents; an archive without a
    // readable one is not unpacked, as unzip would not.
    Archive a(archive_read_new());
    if (!a || archive_read_support_format_zip_seekable(a.get()) != ARCHIVE_OK ||
        archive_read_open_fd(a.get(), source.get(), blockSize) != ARCHIVE_OK) {
        if (a && archive_error_string(a.get())) qWarning("[zip] %s", archive_error_string(a.get()));
        return failure(notAZip);
    }

    // Unpacked into a hidden folder of its own, which takes the archive's name ("clips", else
    // "clips 2", ...) only when complete, and is removed whole in any other outcome.
    QString name = QFileInfo(path).fileName();
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) name.truncate(dot);
    const auto library = WriteFolder::open(library_);
    std::unique_ptr<PendingEntry> folder = library ? library->createFolder(name) : nullptr;
    if (!folder) return failure(noFolder);

    EntryWriter unpacker(a.get(), *folder, qint64(st.st_size), limits_, task, afterFile_);
    const QString error = unpacker.run();
    if (!error.isEmpty() || unpacker.cancelled()) return {std::nullopt, unpacker.cancelled() ? QString() : error, unpacker.cancelled()};
    const std::optional<QString> placed = folder->placeFree(name, QString());
    if (!placed) return failure(noFolder);
    if (task) task->pct = 1.0;
    return {library->currentPath() + u'/' + *placed, QString(), false};
}

void ZipUnpack::afterEachFile(std::function<void()> hook) { afterFile_ = std::move(hook); }
