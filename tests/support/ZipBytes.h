#pragma once
#include <QByteArray>
#include <vector>

// Zip archives built byte by byte (stored entries), so tests can make the ones no careful
// archiver writes: links, "..", absolute names, a Unicode path that differs from the name.
struct ZipBytes {
    struct Entry {
        Entry(QByteArray name, QByteArray data = {}, quint32 mode = 0100644, QByteArray unicodePath = {})
            : name(std::move(name)), data(std::move(data)), mode(mode), unicodePath(std::move(unicodePath)) {}
        QByteArray name;
        QByteArray data;       // a link's target for a link
        quint32 mode;          // 0120777 for a link, 040755 for a folder ("name/")
        QByteArray unicodePath;  // written as the Unicode path field when set
        bool encrypted = false;  // marked as password-protected; `data` stands for the cipher text
        bool utf8 = false;       // its name marked as UTF-8, whatever its bytes are
        bool deflated = false;   // stored compressed (a bomb: much data, few bytes)
        qint64 declaredSize = -1;  // the uncompressed size the headers claim; -1: the true one
    };
    // With `zip64End` the directory is found through Zip64 end records.
    static QByteArray build(const std::vector<Entry>& entries, bool zip64End = false);
    // Where the central directory begins in an archive `build` made.
    static qsizetype directoryAt(const QByteArray& archive);
};
