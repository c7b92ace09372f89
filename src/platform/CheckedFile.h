#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// The one way this program writes a file, and the bounded way it reads one it did not write.
namespace CheckedFile {

// Writes `bytes` to a temporary file beside `path` (created exclusively, never through a link),
// checks every write, flushes it to the disk and only then renames it over `path`. On any
// failure the temporary file is removed, the old file at `path` stays as it was, `error` (when
// given) says what failed, and the answer is false. Creates the parent folder. Any thread.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// As write(), for the file `name` in the folder open as `folder` (a descriptor): the temporary
// file and the rename stay inside that folder whatever its path now leads to. Any thread.
bool writeIn(int folder, const QString& name, const QByteArray& bytes, QString* error = nullptr);

// The name prefix of `path`'s temporary files: a write interrupted by a crash leaves one behind.
QString tempPrefix(const QString& path);

// Whether a bare file name is one of write()'s temporary names.
bool isTempName(const QString& name);

// Removes the temporary files that interrupted writes left in `folder` (not below it), each a
// regular file last changed at least `minAgeSeconds` ago; younger ones may belong to a write
// still under way in another copy of the program. Gives the number removed. Any thread.
int removeLeftovers(const QString& folder, double minAgeSeconds);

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
// it) and following links only to a regular file; a path of any length. Any thread.
ReadResult read(const QString& path, qint64 limit);

// As read(), for the file `name` in the folder open as `folder`; a link there is not followed
// (it reads as unreadable). Any thread.
ReadResult readIn(int folder, const QString& name, qint64 limit);

// The bytes of a regular file of at most `limit` bytes; nullopt for anything else.
std::optional<QByteArray> readBytes(const QString& path, qint64 limit);

// Moves whatever lies at `path` (file, folder or link) beside it under the first free name of
// path + ".broken", path + ".broken-2", ... up to ".broken-100", never over anything there, so a
// file that cannot be read is kept before another is written in its place. The new path, or
// nothing with `error` saying why. Any thread.
std::optional<QString> keepAside(const QString& path, QString* error = nullptr);

// Tests only: `fault` is asked before each step of write() ("create", "write", "flush", "close",
// "rename") and before read() opens its file ("open"); a non-zero answer is the error number
// that step then fails with, as a full disk or a refused open would. Null restores real I/O.
void setFaultForTesting(std::function<int(const char* step)> fault);

}  // namespace CheckedFile
