/*
 * Takes an flock in the constructor by polling, and drops it in the destructor by closing the
 * descriptor.
 */
#include "platform/FileLock.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock(const QString& path, int waitMs) {
    const QByteArray name = QFile::encodeName(path);
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    // Tries are 10 ms apart: the default 5000 allows 500 pauses, and a waitMs of 0 gives a single
    // try.
    for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += 10) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMs) {
            qWarning("lock %s not taken; going on without it", name.constData());
            return;
        }
        QThread::msleep(10);
    }
    held_ = true;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);
}
