#pragma once
#include <QString>

// An exclusive lock on a lock file, held by every copy of the program while it reads and
// writes the files the lock stands for. It goes with the process, so a crashed copy leaves no
// stale lock. A copy that keeps it past `waitMs` is not waited for any longer: the holder then
// goes on without it (`held()` false) and says so in the log. Any thread.
class FileLock {
public:
    explicit FileLock(const QString& path, int waitMs = 5000);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};
