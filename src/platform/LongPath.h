#pragma once
#include <QByteArray>

// Files below folders so deep that their path passes the system's limit (4,096 bytes) can still
// be opened: such a path is opened a piece at a time, each piece from the folder handle of the
// one before (openat).
namespace LongPath {

// open(2) of an absolute path of any length; -1 with errno set on failure. `flags` apply to the
// last piece; the folders on the way are opened as folders.
int open(const QByteArray& path, int flags);

// A name the system's own path calls accept for the file open as `fd`: "/proc/self/fd/<fd>".
// It stays valid while `fd` is open.
QByteArray nameOf(int fd);

}  // namespace LongPath
