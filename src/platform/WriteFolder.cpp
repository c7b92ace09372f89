/*
 * Makes, places and removes files and folders relative to an open folder descriptor instead of a
 * path. A new entry is created under a random temporary name, then flushed, closed and renamed to
 * its final name; a failure on the way, or destruction before that, removes it. Each pending entry
 * shares ownership of its folder, so the descriptor outlives it. Removal walks trees by descriptor
 * as well, and the sweep recognises leftovers by the pattern of their names and their age.
 */
#include "platform/WriteFolder.h"

#include "platform/LongPath.h"
#include "platform/TestFault.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const QString tempMark = QStringLiteral(".zt-tmp-");
// The last number placeFree tries before it gives up with EEXIST.
constexpr int kFreeNames = 100000;

QString describe(const char* step, int err) {
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(err)));
}

template <class T>
T fail(QString* error, const char* step, int err, T answer) {
    if (error) *error = describe(step, err);
    // Set last, because building the message may itself change errno.
    errno = err;
    return answer;
}

// O_NOFOLLOW refuses a link at the last part of the name, which is what keeps removeTree inside
// the tree it was given.
int openFolderAt(int at, const char* name) { return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

// The names in the folder open as `fd`, "." and ".." left out.
std::vector<QByteArray> namesIn(int fd) {
    std::vector<QByteArray> names;
    // closedir closes the descriptor it was given, so it gets a duplicate and the caller's stays
    // open. The duplicate shares its read position with `fd`, hence the rewind: without it a
    // second listing would start where the last one ended.
    DIR* dir = ::fdopendir(::dup(fd));
    if (!dir) return names;
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

// Removes the folder `name` in the folder open as `parent` with everything below it. Links are
// removed, never followed, and names are taken as the bytes they are. One folder is held open
// at a time however deep the tree, and the way back up is checked to be the way down.
bool removeTree(int parent, const QByteArray& name) {
    struct Level {
        QByteArray name;  // of the folder entered, in the folder above
        dev_t dev;        // of the folder above
        ino_t ino;
    };
    // The way from `parent` to the folder now open, one level for each folder entered. Each level
    // has the name needed to remove that folder from above and the identity of the folder above,
    // to check the way back.
    std::vector<Level> down;
    constexpr int maxRefills = 8;
    int refills = 0;
    int at = openFolderAt(parent, name.constData());
    if (at < 0) return false;
    struct stat top {};
    ::fstat(parent, &top);
    down.push_back({name, top.st_dev, top.st_ino});
    for (;;) {
        std::optional<QByteArray> inner;
        for (const QByteArray& entry : namesIn(at)) {
            // Gone meanwhile (a writer renamed its temporary) is as good as removed.
            if (::unlinkat(at, entry.constData(), 0) == 0 || errno == ENOENT) continue;
            // unlinkat without AT_REMOVEDIR refuses a folder with EISDIR on Linux, or EPERM as
            // POSIX has it. These two mean "go down into it"; any other error ends the removal.
            if (errno != EISDIR && errno != EPERM) {
                ::close(at);
                return false;
            }
            // The rest of this listing is dropped; the folder is listed afresh once the inner one
            // is gone.
            inner = entry;
            break;
        }
        if (inner) {
            const int next = openFolderAt(at, inner->constData());
            struct stat here {};
            const bool ok = next >= 0 && ::fstat(at, &here) == 0;
            ::close(at);
            if (!ok) return false;
            down.push_back({*inner, here.st_dev, here.st_ino});
            at = next;
            continue;
        }
        // This folder is empty: back up, and only to the folder it was entered from.
        const Level left = down.back();
        down.pop_back();
        // From the topmost folder the way up is `parent` itself, already open, so ".." is needed
        // only between levels inside the tree.
        const int up = down.empty() ? ::dup(parent) : ::openat(at, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        struct stat above {};
        // If the folder was moved while it was being emptied, ".." leads somewhere else. The
        // device and inode then differ from those noted on the way down, and the walk stops before
        // it removes anything there.
        if (up < 0 || ::fstat(up, &above) != 0 || above.st_dev != left.dev || above.st_ino != left.ino) {
            if (up >= 0) ::close(up);
            return false;
        }
        const bool removed = ::unlinkat(up, left.name.constData(), AT_REMOVEDIR) == 0;
        // The limit of 8 counts for the whole call, not for each folder, so a writer that keeps
        // adding files cannot hold the loop forever.
        if (!removed && errno == ENOTEMPTY && refills++ < maxRefills) {
            // Written into since it was emptied: empty it again.
            down.push_back(left);
            at = openFolderAt(up, left.name.constData());
            ::close(up);
            if (at < 0) return false;
            continue;
        }
        // With no level left, the folder just removed was the one asked for.
        if (down.empty() || !removed) {
            ::close(up);
            return removed;
        }
        at = up;
    }
}

// Whether the entry `name` of the folder `fd` last changed at least `minAge` seconds ago.
bool olderThan(int fd, const QByteArray& name, double minAge, bool& isFolder) {
    struct stat st {};
    if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // Links, sockets and other special entries are never old enough, so the sweep leaves them
    // alone.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    isFolder = S_ISDIR(st.st_mode);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The nanosecond part may be negative and still adds up: now 100.2 s and changed at 40.7 s
    // gives 60 + (-0.5) = 59.5 s. A time in the future gives a negative age, which is below any
    // positive minimum.
    const double age = double(now.tv_sec - st.st_mtim.tv_sec) + double(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
    return age >= minAge;
}
}  // namespace

QString WriteFolder::tempPrefix(const QString& name) { return QStringLiteral(".") + name + tempMark; }

namespace {
QByteArray freshTempName(const QString& name) {
    return QFile::encodeName(WriteFolder::tempPrefix(name) + QString::number(QRandomGenerator::global()->generate64(), 36));
}
}  // namespace

// The search starts after the dot and must find the mark beyond position 1, so a name has to stand
// between them: ".a.zt-tmp-x" passes (position 2), "..zt-tmp-x" does not (position 1).
bool WriteFolder::isTempName(const QString& name) { return name.startsWith(u'.') && name.indexOf(tempMark, 1) > 1; }

int WriteFolder::renameNoReplace(int dir, const char* from, const char* to) {
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors suggest that the no-replace flag is not supported; others, EEXIST
    // among them, are the answer.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a dangling link counts as taken too.
    struct stat st {};
    if (::fstatat(dir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(dir, from, dir, to) == 0 ? 0 : errno;
}

std::shared_ptr<const WriteFolder> WriteFolder::open(const QString& path, QString* error, FolderOpening how) {
    const QByteArray name = QFile::encodeName(path);
    const auto openHere = [&] {
        return how.followLink ? ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : openFolderAt(AT_FDCWD, name.constData());
    };
    int fd = openHere();
    // Only a missing folder is made; a link, a file in its place or a refused permission goes
    // straight to the error below.
    if (fd < 0 && errno == ENOENT && how.make && QDir().mkpath(path)) fd = openHere();
    if (fd < 0) {
        // Kept before lstat, which may overwrite errno.
        const int err = errno;
        struct stat st {};
        // Opening a link with O_DIRECTORY and O_NOFOLLOW can fail with the same ENOTDIR as a plain
        // file, so a separate look decides which message is given; a link is reported as ELOOP.
        const bool link = ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        if (error && link) *error = path + QStringLiteral(" is a link, not a folder");
        else if (error && err == ENOTDIR) *error = path + QStringLiteral(" is not a folder");
        else if (error) *error = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
        errno = link ? ELOOP : err;
        return nullptr;
    }
    return adopt(path, fd);
}

std::shared_ptr<const WriteFolder> WriteFolder::adopt(const QString& path, int fd) {
    // The constructor is private, which rules out make_shared. Holding the object in a shared_ptr
    // from the start is what lets create call shared_from_this.
    return std::shared_ptr<const WriteFolder>(new WriteFolder(path, fd));
}

WriteFolder::~WriteFolder() { ::close(fd_); }

QString WriteFolder::currentPath() const {
    struct stat held {}, named {};
    // When the path still leads to the same device and inode, the folder has not moved and the
    // link need not be read.
    if (::fstat(fd_, &held) != 0 || (::lstat(QFile::encodeName(path_).constData(), &named) == 0 &&
                                      named.st_dev == held.st_dev && named.st_ino == held.st_ino))
        return path_;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(LongPath::nameOf(fd_).constData(), link, sizeof link);
    // A result that fills the whole buffer may have been cut short, so it is not used.
    if (n <= 0 || n >= ssize_t(sizeof link) || link[0] != '/') return path_;
    const QString now = QFile::decodeName(QByteArray(link, n));
    // Linux adds this ending to the link of a folder that has been removed.
    return now.endsWith(QLatin1String(" (deleted)")) ? path_ : now;
}

std::unique_ptr<PendingEntry> WriteFolder::createFile(const QString& name, QString* error) const {
    return create(name, false, error);
}

std::unique_ptr<PendingEntry> WriteFolder::createFolder(const QString& name, QString* error) const {
    return create(name, true, error);
}

std::unique_ptr<PendingEntry> WriteFolder::create(const QString& name, bool folder, QString* error) const {
    // A new random name is drawn for each attempt; only a name already taken leads to another one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray temp = freshTempName(name);
        int fd = -1;
        // An injected fault has set errno, so it takes the same path below as a real failure; an
        // injected EEXIST is retried too.
        if (TestFault::at("create")) {
            fd = -1;
        } else if (!folder) {
            fd = ::openat(fd_, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        } else if (::mkdirat(fd_, temp.constData(), 0755) == 0) {
            fd = openFolderAt(fd_, temp.constData());
            if (fd < 0) {
                // Saved before the new folder is removed again, since that call may change errno.
                const int err = errno;
                ::unlinkat(fd_, temp.constData(), AT_REMOVEDIR);
                return fail(error, "create", err, std::unique_ptr<PendingEntry>());
            }
        }
        // The entry takes over the descriptor and a share of this folder.
        if (fd >= 0) return std::unique_ptr<PendingEntry>(new PendingEntry(shared_from_this(), temp, fd, folder));
        if (errno != EEXIST) return fail(error, "create", errno, std::unique_ptr<PendingEntry>());
    }
    return fail(error, "create", EEXIST, std::unique_ptr<PendingEntry>());
}

bool WriteFolder::remove(const QString& name) const {
    const QByteArray entry = QFile::encodeName(name);
    struct stat st {};
    // Nothing there already meets the goal, so ENOENT counts as success.
    if (::fstatat(fd_, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(fd_, entry.constData(), 0) == 0;
    // A folder is first moved aside under a temporary name, so a writer still at work in it
    // (a cache being cleared) cannot keep its name taken; what such a writer leaves there the
    // sweep takes later.
    const QByteArray aside = freshTempName(name);
    const int moved = renameNoReplace(fd_, entry.constData(), aside.constData());
    if (moved == ENOENT) return true;
    // The folder could not be moved aside, so it is emptied where it is, and here the result of
    // the removal decides.
    if (moved != 0) return removeTree(fd_, entry);
    // The result is ignored on purpose: the name is free already, and what remains has a temporary
    // name that a later sweep recognises.
    removeTree(fd_, aside);
    return true;
}

int WriteFolder::sweep(double minAgeSeconds) const {
    int removed = 0;
    // The names are all collected before anything is removed, so deleting does not disturb the
    // listing. The decoded name serves only for the pattern test; removal uses the original bytes.
    for (const QByteArray& name : namesIn(fd_)) {
        bool isFolder = false;
        if (!isTempName(QFile::decodeName(name)) || !olderThan(fd_, name, minAgeSeconds, isFolder)) continue;
        if (isFolder ? removeTree(fd_, name) : ::unlinkat(fd_, name.constData(), 0) == 0) ++removed;
    }
    return removed;
}

PendingEntry::~PendingEntry() { discard(); }

QByteArray PendingEntry::openName() const { return LongPath::nameOf(fd_); }

// A null time means now. olderThan judges by this modification time, and long work inside a
// subfolder or an existing file does not renew it on a folder.
void PendingEntry::touch() const { ::futimens(fd_, nullptr); }

// May run more than once: complete calls it on failure and the destructor calls it again. After a
// successful rename `pending_` is false, so only the descriptor, if still open, is closed and the
// placed entry stays.
void PendingEntry::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!pending_) return;
    pending_ = false;
    if (isFolder_) removeTree(folder_->fd(), temp_);
    else ::unlinkat(folder_->fd(), temp_.constData(), 0);
}

bool PendingEntry::complete(QString* error) {
    // Flushing comes before any rename, so the final name is not given to an entry whose own flush
    // failed. The descriptor is closed here as well, so an entry can be placed only once.
    if (TestFault::at("flush") || ::fsync(fd_) != 0) {
        const int err = errno;
        discard();
        return fail(error, "flush", err, false);
    }
    const int closed = ::close(fd_);
    // Cleared even if close failed: Linux has released the number by then, and closing it again in
    // discard could hit a file another thread has just opened.
    fd_ = -1;
    if (closed != 0 || TestFault::at("close")) {
        const int err = errno;
        discard();
        return fail(error, "close", err, false);
    }
    return true;
}

bool PendingEntry::replace(const QString& name, QString* error) {
    if (!complete(error)) return false;
    if (TestFault::at("rename") || ::renameat(folder_->fd(), temp_.constData(), folder_->fd(), QFile::encodeName(name).constData()) != 0) {
        // Saved because discard makes system calls of its own that may change errno.
        const int err = errno;
        discard();
        return fail(error, "rename", err, false);
    }
    // Only now is the entry safe from discard; up to this point a failure removes the temporary.
    pending_ = false;
    // Makes the rename itself durable; a folder that cannot be synced is not an error.
    ::fsync(folder_->fd());
    return true;
}

std::optional<QString> PendingEntry::placeFree(const QString& stem, const QString& extension, QString* error) {
    if (!complete(error)) return std::nullopt;
    for (int n = 1; n <= kFreeNames; ++n) {
        // For the stem "report" and extension ".csv" this gives "report.csv", then "report 2.csv",
        // then "report 3.csv".
        const QString name = stem + (n == 1 ? QString() : u' ' + QString::number(n)) + extension;
        const int injected = TestFault::at("rename");
        // The rename itself tests whether the name is free, so there is no separate check
        // beforehand. An injected EEXIST acts like a taken name and moves on to the next number.
        const int err = injected ? injected : WriteFolder::renameNoReplace(folder_->fd(), temp_.constData(), QFile::encodeName(name).constData());
        if (err == EEXIST) continue;
        if (err != 0) {
            discard();
            return fail(error, "rename", err, std::optional<QString>());
        }
        pending_ = false;
        ::fsync(folder_->fd());
        return name;
    }
    discard();
    return fail(error, "rename", EEXIST, std::optional<QString>());
}
