/*
 * Opens a folder for this user alone and does all file work through the handle it holds. open()
 * creates the folder, opens it without following a link, and only then checks owner and mode on
 * the descriptor, so the checks apply to the very folder that is kept. Reading and writing go
 * through CheckedFile, and append() is a read followed by a full rewrite.
 */
#include "platform/PrivateFolder.h"

#include "platform/CheckedFile.h"
#include "platform/WriteFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 reportLimit = 16 * 1024 * 1024;

std::unique_ptr<PrivateFolder> refuse(QString* error, const QString& why) {
    if (error) *error = why;
    return nullptr;
}
}  // namespace

std::unique_ptr<PrivateFolder> PrivateFolder::open(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // EEXIST passes for whatever already has the name; the open below then refuses a link or a
    // plain file.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(error, QStringLiteral("cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return refuse(error, QStringLiteral("cannot open %1 as a folder of its own: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return refuse(error, path + QStringLiteral(" belongs to another user"));
    }
    // 077 picks out the group and other bits: 0755 leaves 055 and is narrowed, while 0700 leaves 0
    // and is not touched.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return refuse(error, path + QStringLiteral(" cannot be made private"));
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(WriteFolder::adopt(path, fd)));
}

// Members are set in the order they are declared, so path_ must stay before folder_: it reads the
// pointer that folder_ then moves from.
PrivateFolder::PrivateFolder(std::shared_ptr<const WriteFolder> folder) : path_(folder->path()), folder_(std::move(folder)) {}

bool PrivateFolder::write(const QString& name, const QByteArray& bytes) const {
    return CheckedFile::writeIn(*folder_, name, bytes);
}

bool PrivateFolder::append(const QString& name, const QByteArray& bytes) const {
    return write(name, read(name, reportLimit).value_or(QByteArray()) + bytes);
}

std::optional<QByteArray> PrivateFolder::read(const QString& name, qint64 limit) const {
    CheckedFile::ReadResult result = CheckedFile::readIn(folder_->fd(), name, limit);
    if (result.status != CheckedFile::ReadStatus::ok) return std::nullopt;
    return std::move(result.bytes);
}
