/*
 * Turns one DriveState and a frame number into the bytes of an H.264 SEI NAL unit. unit() gets the
 * protobuf record from encode(), wraps it in marker, size and trailing bits, then passes all but
 * the NAL header through escape(). The put helpers append to the caller's buffer, so call order is
 * byte order.
 */
#include "SeiRecord.h"

#include <cmath>
#include <cstring>

namespace {

enum Wire { Varint = 0, Fixed64 = 1, Fixed32 = 5 };

// Low seven bits go first, and the high bit marks that more follow: 300 becomes 0xAC 0x02.
void putVarint(QByteArray& out, uint64_t v) {
    while (v >= 0x80) {
        out.append(char((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Field 15 as Fixed64 still fits one key byte (0x79); field 16 needs two (0x81 0x01).
void putKey(QByteArray& out, int field, Wire wire) { putVarint(out, uint64_t(field) << 3 | wire); }

void putUint(QByteArray& out, int field, uint64_t v) {
    if (v == 0) return;
    putKey(out, field, Varint);
    putVarint(out, v);
}

template <typename Float, typename Bits>
void putFloat(QByteArray& out, int field, Float v, Wire wire) {
    // Negative zero equals 0 but has a nonzero bit pattern, so it is written.
    if (v == 0 && !std::signbit(v)) return;
    putKey(out, field, wire);
    Bits bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Shifting gives little-endian output whatever the host's byte order.
    for (size_t i = 0; i < sizeof bits; ++i) out.append(char((bits >> (8 * i)) & 0xFF));
}

void put32(QByteArray& out, int field, float v) { putFloat<float, uint32_t>(out, field, v, Fixed32); }
void put64(QByteArray& out, int field, double v) { putFloat<double, uint64_t>(out, field, v, Fixed64); }

}  // namespace

QByteArray SeiRecord::encode(const DriveState& s, uint64_t frame) {
    QByteArray r;
    putUint(r, 1, 1);
    putUint(r, 2, uint64_t(s.gear));  // negative values go out as 10-byte varints, as protobuf does
    putUint(r, 3, frame);
    put32(r, 4, s.speed);
    put32(r, 5, s.pedal);
    put32(r, 6, s.steer);
    putUint(r, 7, s.left);
    putUint(r, 8, s.right);
    putUint(r, 9, s.brake);
    putUint(r, 10, uint64_t(s.ap));
    put64(r, 11, s.lat);
    put64(r, 12, s.lon);
    put64(r, 13, s.heading);
    put64(r, 14, s.ax);
    put64(r, 15, s.ay);
    put64(r, 16, s.az);
    return r;
}

QByteArray SeiRecord::unit(const DriveState& state, uint64_t frame) {
    const QByteArray record = encode(state, frame);
    QByteArray payload(kMarkerRun, char(0x42));
    payload.append(char(0x69));
    payload.append(record);
    // A size of 255 or more would need extra size bytes, which readers of this unit do not expect;
    // a record of every field stays near 100 bytes.
    Q_ASSERT(payload.size() < 255);
    QByteArray rbsp;
    rbsp.append(char(0x05));
    // Counts the bytes before escaping, without the trailing 0x80.
    rbsp.append(char(payload.size()));
    rbsp.append(payload);
    rbsp.append(char(0x80));
    return QByteArray(1, char(0x06)) + escape(rbsp);
}

QByteArray SeiRecord::escape(const QByteArray& rbsp) {
    QByteArray out;
    out.reserve(rbsp.size() + rbsp.size() / 16);
    int zeros = 0;
    for (char c : rbsp) {
        const auto b = uint8_t(c);
        // The count restarts after an insertion, so five zero bytes become 00 00 03 00 00 03 00.
        if (zeros >= 2 && b <= 3) {
            out.append(char(0x03));
            zeros = 0;
        }
        out.append(c);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}
