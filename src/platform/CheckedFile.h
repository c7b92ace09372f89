#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The one way this program writes a file, and the bounded way it reads one it did not write.
namespace CheckedFile {

// Writes `bytes` to a temporary file beside `path` (created exclusively, never through a link),
// checks every write, flushes it to the disk and only then renames it over `path`. On any
// failure the temporary file is removed, the old file at `path` stays as it was, `error` (when
// given) says what failed, and the answer is false. Creates the parent folder. Any thread.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The name prefix of `path`'s temporary files: a write interrupted by a crash leaves one behind.
QString tempPrefix(const QString& path);

// What a bounded read found.
enum class ReadStatus {
    ok,
    missing,     // nothing at the path
    notRegular,  // a folder, FIFO, device or socket: never opened for reading
    tooLarge,    // larger than the limit
    unreadable,  // exists but cannot be opened or read (permissions, I/O error)
};

struct ReadResult {
    ReadStatus status = ReadStatus::missing;
    QByteArray bytes;  // the whole file when `ok`
};

// Reads a regular file of at most `limit` bytes, opened without blocking (a FIFO never hangs
// it) and following links only to a regular file. Any thread.
ReadResult read(const QString& path, qint64 limit);

// The bytes of a regular file of at most `limit` bytes; nullopt for anything else.
std::optional<QByteArray> readBytes(const QString& path, qint64 limit);

// Moves whatever lies at `path` (file, folder or link) beside it under the first free name of
// path + ".broken", path + ".broken-2", ... up to ".broken-100", never over anything there, so a
// file that cannot be read is kept before another is written in its place. The new path, or
// nothing with `error` saying why. Any thread.
std::optional<QString> keepAside(const QString& path, QString* error = nullptr);

}  // namespace CheckedFile
