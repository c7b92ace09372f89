/*
 * Builds a zip archive in memory from two streams: local headers with their data go to one, the
 * matching central directory records to the other, which is appended after the last entry and
 * followed by the end records. Headers repeat what an Entry claims, so sizes, flags and names can
 * disagree with the data.
 */
#include "support/ZipBytes.h"

#include <QDataStream>
#include <QIODevice>

namespace {
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // `0 - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// Raw deflate, as zip stores it: qCompress's zlib stream without its 4-byte length, 2-byte
// header and 4-byte checksum.
QByteArray deflate(const QByteArray& data) {
    const QByteArray zlib = qCompress(data, 9);
    return zlib.mid(6, zlib.size() - 10);
}

struct Out {
    QByteArray bytes;
    // The stream is opened on `bytes`, which therefore has to be declared first.
    QDataStream s{&bytes, QIODevice::WriteOnly};
    Out() { s.setByteOrder(QDataStream::LittleEndian); }
    Out& u16(quint32 v) { s << quint16(v); return *this; }
    Out& u32(quint32 v) { s << quint32(v); return *this; }
    Out& u64(quint64 v) { s << v; return *this; }
    // Written raw because QDataStream's own operator for a QByteArray would put a length in front.
    Out& raw(const QByteArray& b) { s.writeRawData(b.constData(), int(b.size())); return *this; }
};
}  // namespace

QByteArray ZipBytes::build(const std::vector<Entry>& entries, bool zip64End) {
    Out file, directory;
    for (const Entry& e : entries) {
        QByteArray extra;
        if (!e.unicodePath.isEmpty()) {
            Out field;
            // The field's length counts a version byte, a 4-byte CRC and the path: a 7-byte path
            // gives 12. The CRC is of the header's name, which ties the path to it.
            field.u16(0x7075).u16(quint32(5 + e.unicodePath.size())).raw(QByteArray(1, 1))
                .u32(crc32(e.name)).raw(e.unicodePath);
            extra = field.bytes;
        }
        // Taken before the local header is written, since the directory record must point at that
        // header's start.
        const quint32 offset = quint32(file.bytes.size());
        const quint32 crc = crc32(e.data);
        const QByteArray stored = e.deflated ? deflate(e.data) : e.data;
        const quint32 method = e.deflated ? 8 : 0;
        // Only the uncompressed size can be overridden; the CRC and packed size stay those of the
        // real data.
        const quint32 size = quint32(e.declaredSize >= 0 ? e.declaredSize : e.data.size());
        const quint32 packed = quint32(stored.size());
        const quint32 flags = (e.encrypted ? 1 : 0) | (e.utf8 ? 0x800 : 0);
        file.u32(0x04034b50).u16(20).u16(flags).u16(method).u16(0).u16(0x21).u32(crc).u32(packed).u32(size)
            .u16(quint32(e.name.size())).u16(quint32(extra.size())).raw(e.name).raw(extra).raw(stored);
        // The 3 in the high byte marks the entry as made on Unix, so readers take the file mode
        // from the upper 16 bits of the external attributes.
        directory.u32(0x02014b50).u16((3 << 8) | 20).u16(20).u16(flags).u16(method).u16(0).u16(0x21)
            .u32(crc).u32(packed).u32(size).u16(quint32(e.name.size())).u16(quint32(extra.size()))
            .u16(0).u16(0).u16(0).u32(e.mode << 16).u32(offset).raw(e.name).raw(extra);
    }
    const quint64 dirOffset = quint64(file.bytes.size());
    const quint64 dirSize = quint64(directory.bytes.size());
    file.raw(directory.bytes);
    const quint64 count = entries.size();
    if (zip64End) {
        const quint64 recordAt = quint64(file.bytes.size());
        // 44 is the length of the record after this field: 12 bytes of versions and disk numbers,
        // then four 8-byte values.
        file.u32(0x06064b50).u64(44).u16(45).u16(45).u32(0).u32(0).u64(count).u64(count)
            .u64(dirSize).u64(dirOffset);
        file.u32(0x07064b50).u32(0).u64(recordAt).u32(1);
        // Fields filled with ones send the reader to the Zip64 record for the real values.
        file.u32(0x06054b50).u16(0).u16(0).u16(0xFFFF).u16(0xFFFF).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u16(0);
    } else {
        file.u32(0x06054b50).u16(0).u16(0).u16(quint32(count)).u16(quint32(count))
            .u32(quint32(dirSize)).u32(quint32(dirOffset)).u16(0);
    }
    return file.bytes;
}

// Finds the first directory signature, so names and stored data ahead of it must not contain those
// four bytes.
qsizetype ZipBytes::directoryAt(const QByteArray& archive) { return archive.indexOf("PK\x01\x02"); }
