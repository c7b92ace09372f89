/*
 * Lists a zip's entries from the directory at its end, without unpacking anything. `read` searches
 * the file's tail for the end record, takes the entry count and directory size from it or from its
 * Zip64 counterpart, then loads the directory in one piece and walks its headers. `File` does the
 * positioned reads, and `Reader` decodes the bytes and remembers in `ok` when a field fell outside
 * them.
 */
#include "core/ZipIndex.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 endRecordSize = 22;
constexpr qint64 maxCommentSize = 0xFFFF;
constexpr qint64 locator64Size = 20;
constexpr qint64 endRecord64Size = 56;
constexpr qint64 entryHeaderSize = 46;
constexpr qint64 maxDirectorySize = qint64(1) << 30;
constexpr quint16 unicodePathField = 0x7075;

// Little-endian fields of a byte buffer; `ok` turns false on any read past the end.
struct Reader {
    const QByteArray& bytes;
    bool ok = true;
    bool has(qint64 at, qint64 count) const {
        // Subtracts instead of adding `at + count`, which could overflow for a huge offset.
        return at >= 0 && count >= 0 && at <= bytes.size() && count <= bytes.size() - at;
    }
    quint64 le(qint64 at, int width) {
        if (!has(at, width)) {
            ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | quint8(bytes[at + i]);
        return value;
    }
    bool signature(qint64 at, quint32 sig) { return has(at, 4) && le(at, 4) == sig; }
};

class File {
public:
    // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; `size` then turns it away
    // as not regular.
    explicit File(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The size of a regular file; nullopt for anything else.
    std::optional<qint64> size() const {
        struct stat st{};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return qint64(st.st_size);
    }
    std::optional<QByteArray> read(qint64 at, qint64 count) const {
        QByteArray bytes(qsizetype(count), Qt::Uninitialized);
        qint64 got = 0;
        while (got < count) {
            const ssize_t n = ::pread(fd_, bytes.data() + got, size_t(count - got), off_t(at + got));
            if (n <= 0) return std::nullopt;
            got += n;
        }
        return bytes;
    }

private:
    int fd_;
};

std::vector<QByteArray> unicodePaths(const QByteArray& extra) {
    std::vector<QByteArray> names;
    Reader r{extra};
    for (qint64 at = 0; r.has(at, 4);) {
        const quint16 id = quint16(r.le(at, 2));
        const qint64 size = qint64(r.le(at + 2, 2));
        if (!r.has(at + 4, size)) break;
        // The field's data begins with a version byte and a four-byte checksum of the stored name;
        // the path follows. With size 9 the path is the last 4 bytes.
        if (id == unicodePathField && size > 5) names.push_back(extra.mid(at + 4 + 5, size - 5));
        at += 4 + size;
    }
    return names;
}
}  // namespace

std::optional<std::vector<ZipIndex::Entry>> ZipIndex::read(const QString& path) {
    const File file(path);
    const auto size = file.size();
    if (!size || *size < endRecordSize) return std::nullopt;

    // The end record is the last signature that leaves room for its fixed part.
    const qint64 tailStart = std::max<qint64>(0, *size - endRecordSize - maxCommentSize);
    // A comment may follow the end record, so the tail covers the longest one: 22 + 65535 = 65557
    // bytes, or the whole file when that is smaller.
    const auto tail = file.read(tailStart, *size - tailStart);
    if (!tail) return std::nullopt;
    Reader t{*tail};
    qint64 end = tail->size() - endRecordSize;
    while (end >= 0 && !t.signature(end, 0x06054b50)) --end;
    if (end < 0) return std::nullopt;
    quint64 total = t.le(end + 10, 2);
    quint64 dirSize = t.le(end + 12, 4);
    qint64 dirEnd = tailStart + end;  // the directory lies right before the end records

    // A field with all bits set says the real value is in the Zip64 record, reached through a
    // locator just before the end record.
    if (total == 0xFFFF || dirSize == 0xFFFFFFFF || t.le(end + 16, 4) == 0xFFFFFFFF) {
        const qint64 locatorAt = dirEnd - locator64Size;
        const auto locator = locatorAt >= 0 ? file.read(locatorAt, locator64Size) : std::nullopt;
        if (!locator) return std::nullopt;
        Reader l{*locator};
        if (!l.signature(0, 0x07064b50)) return std::nullopt;
        const qint64 recordAt = qint64(l.le(8, 8));
        // An offset above the signed range has turned negative in the cast. The upper bound keeps
        // the 56-byte record in front of the locator.
        if (recordAt < 0 || recordAt > locatorAt - endRecord64Size) return std::nullopt;
        const auto record = file.read(recordAt, endRecord64Size);
        if (!record) return std::nullopt;
        Reader e{*record};
        if (!e.signature(0, 0x06064b50)) return std::nullopt;
        total = e.le(32, 8);
        dirSize = e.le(40, 8);
        dirEnd = recordAt;
    }
    // Capped by `dirEnd`, so the start computed below cannot be negative, and at 1 GiB, so a false
    // size cannot demand a huge buffer.
    if (dirSize > quint64(std::min(dirEnd, maxDirectorySize)) || !t.ok) return std::nullopt;
    const auto directory = file.read(dirEnd - qint64(dirSize), qint64(dirSize));
    if (!directory) return std::nullopt;

    // Every header in the directory counts, also beyond the stated total.
    std::vector<Entry> entries;
    Reader d{*directory};
    qint64 at = 0;
    while (d.signature(at, 0x02014b50)) {
        const qint64 nameSize = qint64(d.le(at + 28, 2));
        const qint64 extraSize = qint64(d.le(at + 30, 2));
        const qint64 commentSize = qint64(d.le(at + 32, 2));
        const quint32 attributes = quint32(d.le(at + 38, 4));
        if (!d.ok || !d.has(at + entryHeaderSize, nameSize + extraSize + commentSize))
            return std::nullopt;
        Entry entry;
        entry.names.push_back(directory->mid(at + entryHeaderSize, nameSize));
        for (QByteArray& name : unicodePaths(directory->mid(at + entryHeaderSize + nameSize, extraSize)))
            entry.names.push_back(std::move(name));
        // The upper half holds the Unix mode where one was stored: 0xA1FF0000 gives 0120777, which
        // `isLink` accepts.
        entry.mode = attributes >> 16;
        entries.push_back(std::move(entry));
        at += entryHeaderSize + nameSize + extraSize + commentSize;
    }
    // Fewer headers than stated means the walk broke off early, so no partial list is returned.
    if (entries.size() < total) return std::nullopt;
    return entries;
}
