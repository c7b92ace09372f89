#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class WriteFolder;

// The one way this program writes a file, and the bounded way it reads one it did not write.
namespace CheckedFile {

// Writes `bytes` to a temporary file beside `path` (created exclusively, never through a link),
// checks every write, flushes it to the disk and only then renames it over `path`. On any
// failure the temporary file is removed, the old file at `path` stays as it was, `error` (when
// given) says what failed, and the answer is false. Creates the parent folder, which is opened
// once and never followed when it is a link itself. Any thread.
bool write(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// As write(), for a file in a folder the user may have put elsewhere with a link (the settings):
// the parent folder is followed when it is one, and then held open as write() holds it.
bool writeFollowing(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// As write(), for the file `name` in the folder held open as `folder`: the temporary file and
// the rename stay inside that folder whatever its path now leads to. Any thread.
bool writeIn(const WriteFolder& folder, const QString& name, const QByteArray& bytes, QString* error = nullptr);

// As writeIn(), but never over anything: the complete file takes the first free name of `stem` +
// `extension`, `stem` + " 2" + `extension`, ... (WriteFolder's PendingEntry::placeFree). The name
// it took, or none with `error` saying why. Any thread.
std::optional<QString> writeNew(const WriteFolder& folder, const QString& stem, const QString& extension,
                                const QByteArray& bytes, QString* error = nullptr);

// Removes the temporary files and folders that interrupted work left in `folder` (not below),
// each last changed at least `minAgeSeconds` ago (WriteFolder::sweep); younger ones may belong
// to work still under way in another copy of the program. A missing folder has none. Gives the
// number removed. Any thread.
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
