#pragma once
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The entries listed in a zip archive's central directory (Zip64 included), read with every
// bound checked. Used to vet an archive before it is unpacked.
class ZipIndex {
public:
    struct Entry {
        std::vector<QByteArray> names;  // the stored name, then any Unicode path the entry carries
        quint32 mode = 0;               // file type and permissions, when the archiver stored them
        bool isLink() const { return (mode & 0170000) == 0120000; }
    };
    // Nullopt when the file is not a regular file holding a readable zip directory.
    static std::optional<std::vector<Entry>> read(const QString& path);
};
