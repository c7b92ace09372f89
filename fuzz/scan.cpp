// The folder scan over a tree the input describes: one line per item, its first byte the kind
// ('d' folder, 'f' clip file, 'e' file without the type box, 'l' link to the item before,
// 'p' FIFO), the rest its path below the root ("..", "." and empty parts dropped).
#include "FuzzFiles.h"
#include "core/Core.h"
#include "core/ScanResult.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray below(const QByteArray& root, const QByteArray& line) {
    QByteArray path = root;
    for (const QByteArray& part : line.split('/'))
        if (!part.isEmpty() && part != "." && part != "..") path += '/' + part;
    return path;
}

// A file of `bytes`; nothing where a FIFO an earlier line made lies (opening it to write would
// wait for a reader).
void put(const QByteArray& path, const QByteArray& bytes) {
    QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
    QFile file;
    if (fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) file.write(bytes);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString root = scratch() + QStringLiteral("/tree");
    clear(root);
    const QByteArray base = QFile::encodeName(root);
    QByteArray last;
    int items = 0;
    for (const QByteArray& line : bytesOf(data, size).split('\n')) {
        if (line.size() < 2 || ++items > 64) continue;
        const QByteArray path = below(base, line.mid(1));
        if (path == base) continue;
        switch (line[0]) {
        case 'd': QDir().mkpath(QFile::decodeName(path)); ::mkdir(path.constData(), 0755); break;
        case 'f': put(path, QByteArray("\0\0\0\x18" "ftypmp42", 12)); break;
        case 'e': put(path, "not a clip"); break;
        case 'l': if (!last.isEmpty()) ::symlink(last.constData(), path.constData()); break;
        case 'p': ::mkfifo(path.constData(), 0600); break;
        default: break;
        }
        last = path;
    }
    Core::shared().scan(root);
    return 0;
}
