#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// What the harnesses share: each input as a file in memory, and a scratch folder of the process.

// The input as a file that lives in memory, named by its handle ("/proc/self/fd/N").
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    QString path() const;

private:
    int fd_;
};

// A folder of this process's own in memory (/dev/shm when there is one), emptied by `clear`.
QString scratch();
void clear(const QString& folder);

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
