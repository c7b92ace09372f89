/*
 * Lists the mount points in the kernel's table that lie under the usual folders for drives, and
 * reports new ones as they appear. A single read and the watch share one parser, which unescapes
 * each mount point and tests it against the root folders. The watch keeps the table open, reads it
 * again whenever the kernel signals a change, and calls back for the points that were not in its
 * previous list.
 */
#include "platform/Volumes.h"

#include "platform/Account.h"

#include <QFile>
#include <QSocketNotifier>
#include <QSet>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A mount-table field with its octal escapes (\040 blank, \011 tab, \012 line feed, \134 backslash)
// turned back into bytes.
QString unescaped(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        auto octal = [&](qsizetype at) { return field[at] >= '0' && field[at] <= '7'; };
        // All three digits must be there; for "\040" the value is 0*64 + 4*8 + 0 = 32, a blank. A
        // backslash without them is kept as it is.
        if (c == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 511 ("\777"), more than a byte holds; such a run stays as
            // written.
            if (value < 256) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

bool under(const QString& point, const QString& root) {
    // The added slash keeps "/mntold" from passing as something under "/mnt".
    return point == root || point.startsWith(root + u'/');
}

QByteArray readAll(int fd) {
    QByteArray bytes;
    // The same descriptor is read again at every change, so each read has to start from the
    // beginning.
    if (::lseek(fd, 0, SEEK_SET) < 0) return bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}

// Keeps the mount table open: the kernel flags the open file when the table changes.
class MountWatch : public QObject {
public:
    MountWatch(QObject* owner, std::function<void(const QString&)> onMount)
        : QObject(owner), onMount_(std::move(onMount)) {
        fd_ = ::open(QFile::encodeName(Volumes::mountTable()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        // Drives mounted before the watch began go into the first list and are therefore not
        // reported.
        known_ = current();
        // The kernel signals a changed mount table as an exceptional condition; a Read notifier
        // would not serve, as the file counts as readable all the time.
        auto* notifier = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { changed(); });
    }
    ~MountWatch() override {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    QStringList current() const { return Volumes::parse(readAll(fd_), Account::loginName()); }

    void changed() {
        const QStringList now = current();
        const QSet<QString> before(known_.begin(), known_.end());
        // The list is replaced, not added to, so a drive that was seen to go is reported again
        // when it comes back.
        known_ = now;
        for (const QString& point : now)
            if (!before.contains(point)) onMount_(point);
    }

    std::function<void(const QString&)> onMount_;
    int fd_ = -1;
    QStringList known_;
};
}  // namespace

QStringList Volumes::parse(const QByteArray& table, const QString& user) {
    QStringList roots{QStringLiteral("/media"), QStringLiteral("/mnt")};
    if (!user.isEmpty()) roots.prepend(QStringLiteral("/run/media/") + user);
    QStringList points;
    for (const QByteArray& line : table.split('\n')) {
        // Runs of blanks are reduced to one before the split, and unescaping waits until after it,
        // so an escaped blank in a mount point does not break the field in two.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2) continue;
        const QString point = unescaped(fields[1]);
        // Several mounts stacked on one point give one entry, at the place of the first.
        if (points.contains(point)) continue;
        for (const QString& root : roots) {
            if (under(point, root)) {
                points << point;
                break;
            }
        }
    }
    return points;
}

QStringList Volumes::mounted(const QString& table) {
    QFile file(table);
    // A proc file reports no size, so it is read to its end rather than by size.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    return parse(file.readAll(), Account::loginName());
}

void Volumes::watch(QObject* owner, std::function<void(const QString&)> onMount) {
    // Not leaked: the owner is its QObject parent and deletes it, which also ends the callbacks.
    // Qt requires the parent to live in the calling thread.
    new MountWatch(owner, std::move(onMount));
}
