#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// Protocol-buffer record bytes, field by field.
class ProtoBytes {
public:
    ProtoBytes& varint(int field, std::uint64_t value);
    ProtoBytes& f32(int field, float value);
    ProtoBytes& f64(int field, double value);
    ProtoBytes& bytes(int field, const QByteArray& value);
    ProtoBytes& raw(const QByteArray& bytes);  // anything, e.g. a broken tail

    static QByteArray varintBytes(std::uint64_t value);

    QByteArray data;
};

// Hand-built camera-file bytes framed as the car writes them: boxes, length-prefixed NAL
// units, and driving-data SEI units (NAL header 0x06, payload type 0x05, a size byte, 0x42
// bytes, the marker 0x69, the escaped record, a trailing byte).
class CameraBytes {
public:
    // H.264 emulation prevention: a 0x03 after two zero bytes ahead of a byte up to 0x03.
    static QByteArray escaped(const QByteArray& raw);
    // The SEI unit itself (header byte first, no length) with `markers` 0x42 bytes.
    static QByteArray seiUnit(const QByteArray& record, int markers = 1);
    // A unit behind its 4-byte big-endian length.
    static QByteArray nal(const QByteArray& unit);
    static QByteArray sei(const QByteArray& record) { return nal(seiUnit(record)); }
    // A coded slice of NAL type 1 or 5 with `size` bytes of picture data after the header.
    static QByteArray slice(int type = 1, int size = 24);
    static QByteArray be32(std::uint32_t v);
    static QByteArray be64(std::uint64_t v);
    // A box with its 32-bit size counting the header.
    static QByteArray box(const char* type, const QByteArray& body);
    // A box with size 1 and the given 64-bit size (by default the true one).
    static QByteArray box64(const char* type, const QByteArray& body);
    static QByteArray box64(const char* type, const QByteArray& body, std::uint64_t size);
    // "ftyp", "free" and an "mdat" holding `units`.
    static QByteArray file(const QByteArray& units);
    // Writes the bytes to `path`; answers the path.
    static QString write(const QString& path, const QByteArray& bytes);
};
