/*
 * Builds the bytes of small camera files from the inside out. ProtoBytes appends fields to `data`
 * and returns itself, so calls chain into one record. CameraBytes escapes that record, wraps it as
 * an SEI unit, prefixes the length and places the units in boxes. Nothing is validated, so tests
 * can also build broken input.
 */
#include "support/CameraBytes.h"

#include <QFile>
#include <algorithm>
#include <bit>
#include <cstring>

// Writes seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes
// AC 02. The do-while makes 0 yield one byte.
QByteArray ProtoBytes::varintBytes(std::uint64_t value) {
    QByteArray out;
    do {
        const char low = char(value & 0x7F);
        value >>= 7;
        out.append(value ? char(low | 0x80) : low);
    } while (value);
    return out;
}

ProtoBytes& ProtoBytes::varint(int field, std::uint64_t value) {
    // The key is the field number shifted by three plus the wire type, here 0; field 1 gives 08.
    data += varintBytes(std::uint64_t(field) << 3 | 0) + varintBytes(value);
    return *this;
}

ProtoBytes& ProtoBytes::f32(int field, float value) {
    data += varintBytes(std::uint64_t(field) << 3 | 5);
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // Shifting gives little-endian order on any host: 1.0f (3F800000) is written 00 00 80 3F.
    for (int i = 0; i < 4; ++i) data.append(char(bits >> (8 * i)));
    return *this;
}

ProtoBytes& ProtoBytes::f64(int field, double value) {
    data += varintBytes(std::uint64_t(field) << 3 | 1);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) data.append(char(bits >> (8 * i)));
    return *this;
}

ProtoBytes& ProtoBytes::bytes(int field, const QByteArray& value) {
    data += varintBytes(std::uint64_t(field) << 3 | 2) + varintBytes(value.size()) + value;
    return *this;
}

ProtoBytes& ProtoBytes::raw(const QByteArray& bytes) {
    data += bytes;
    return *this;
}

QByteArray CameraBytes::escaped(const QByteArray& raw) {
    QByteArray out;
    int zeros = 0;
    for (const char c : raw) {
        // 00 00 01 becomes 00 00 03 01. The cast matters where char is signed, since bytes from
        // 0x80 up would otherwise compare as below 3.
        if (zeros >= 2 && std::uint8_t(c) <= 3) {
            out.append('\x03');
            zeros = 0;
        }
        out.append(c);
        zeros = c == 0 ? zeros + 1 : 0;
    }
    return out;
}

QByteArray CameraBytes::seiUnit(const QByteArray& record, int markers) {
    const QByteArray body = QByteArray(markers, '\x42') + '\x69' + escaped(record);
    QByteArray unit("\x06\x05", 2);
    // Counts the markers, the 0x69 and the escaped record but not the trailing 0x80, held to what
    // one byte can store.
    unit.append(char(std::min<qsizetype>(body.size(), 255)));
    return unit + body + '\x80';
}

QByteArray CameraBytes::be32(std::uint32_t v) {
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char(v >> shift));
    return out;
}

QByteArray CameraBytes::be64(std::uint64_t v) {
    return be32(std::uint32_t(v >> 32)) + be32(std::uint32_t(v));
}

QByteArray CameraBytes::nal(const QByteArray& unit) {
    return be32(std::uint32_t(unit.size())) + unit;
}

QByteArray CameraBytes::slice(int type, int size) {
    // The low five bits carry the NAL type: 0x65 is 5, 0x41 is 1.
    QByteArray unit(1, char(type == 5 ? 0x65 : 0x41));
    // The default 24 bytes run from 0x9A to 0xB1, with no zeros that would need escaping.
    for (int i = 0; i < size; ++i) unit.append(char(0x9A + i));
    return nal(unit);
}

QByteArray CameraBytes::box(const char* type, const QByteArray& body) {
    return be32(std::uint32_t(body.size() + 8)) + QByteArray(type, 4) + body;
}

QByteArray CameraBytes::box64(const char* type, const QByteArray& body) {
    // The header is 16 bytes: 4 for the size, 4 for the type and 8 for the long size.
    return box64(type, body, std::uint64_t(body.size()) + 16);
}

QByteArray CameraBytes::box64(const char* type, const QByteArray& body, std::uint64_t size) {
    return be32(1) + QByteArray(type, 4) + be64(size) + body;
}

QByteArray CameraBytes::file(const QByteArray& units) {
    // The length is given because the text contains zero bytes that would end it early.
    return box("ftyp", QByteArray("isom\0\0\x02\0isomavc1", 16)) +
           box("free", QByteArray(6, '\0')) + box("mdat", units);
}

QString CameraBytes::write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}
