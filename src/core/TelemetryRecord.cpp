#include "core/Telemetry.h"

#include <bit>
#include <limits>

// One driving-data record: taking it out of its SEI unit and decoding its protocol-buffer
// fields.

namespace {

std::uint8_t at(QByteArrayView bytes, qsizetype i) { return std::uint8_t(bytes[i]); }

// A varint of at most 10 bytes at `pos`, which it moves past; absent when the bytes end
// inside it or the 10th byte still continues.
std::optional<std::uint64_t> varint(QByteArrayView r, qsizetype& pos) {
    std::uint64_t value = 0;
    for (int shift = 0; shift <= 63; shift += 7) {
        if (pos >= r.size()) return std::nullopt;
        const std::uint8_t byte = at(r, pos++);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) return value;
    }
    return std::nullopt;
}

std::uint64_t littleEndian(QByteArrayView r, qsizetype pos, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | at(r, pos + i);
    return value;
}

// Gear and driver-assist values beyond the signed range (only a 10-byte varint carries one)
// are clamped rather than wrapped.
std::int64_t signedValue(std::uint64_t v) {
    constexpr auto top = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    return v > top ? std::numeric_limits<std::int64_t>::max() : std::int64_t(v);
}

}  // namespace

std::uint32_t Telemetry::be32(QByteArrayView bytes, qsizetype offset) {
    return std::uint32_t(at(bytes, offset)) << 24 | std::uint32_t(at(bytes, offset + 1)) << 16 |
           std::uint32_t(at(bytes, offset + 2)) << 8 | std::uint32_t(at(bytes, offset + 3));
}

std::uint64_t Telemetry::be64(QByteArrayView bytes, qsizetype offset) {
    return std::uint64_t(be32(bytes, offset)) << 32 | be32(bytes, offset + 4);
}

// Unit layout: NAL header (type 6), payload type 5, a size byte, one or more 0x42, the
// marker 0x69, the escaped record, and one trailing byte.
std::optional<QByteArray> Telemetry::payload(QByteArrayView b) {
    const qsizetype n = b.size();
    if (n <= 4 || (at(b, 0) & 0x1F) != 6 || at(b, 1) != 5) return std::nullopt;
    qsizetype k = 3;
    while (k < n && at(b, k) == 0x42) ++k;
    if (k >= n - 1 || at(b, k) != 0x69 || k < 4) return std::nullopt;
    QByteArray record(n - k - 2, Qt::Uninitialized);
    char* out = record.data();
    int zeros = 0;
    for (qsizetype i = k + 1; i < n - 1; ++i) {
        const std::uint8_t byte = at(b, i);
        if (byte == 0x03 && zeros >= 2) {
            zeros = 0;
            continue;
        }
        *out++ = char(byte);
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    record.truncate(out - record.constData());
    return record;
}

std::optional<Telemetry::Sample> Telemetry::decode(QByteArrayView r) {
    Sample s;
    bool content = false;
    qsizetype pos = 0;
    while (pos < r.size()) {
        const auto key = varint(r, pos);
        if (!key) break;  // a broken key ends the record; what came before still counts
        const std::uint64_t field = *key >> 3;
        switch (*key & 7) {
        case 0: {
            const auto value = varint(r, pos);
            if (!value) return std::nullopt;
            if (field == 2) s.gear = signedValue(*value);
            if (field == 10) s.ap = signedValue(*value);
            if (field == 7) s.left = *value != 0;
            if (field == 8) s.right = *value != 0;
            if (field == 9) s.brake = *value != 0;
            content = true;
            break;
        }
        case 1: {
            if (r.size() - pos < 8) return std::nullopt;
            const double value = std::bit_cast<double>(littleEndian(r, pos, 8));
            pos += 8;
            if (field == 11) s.lat = value;
            if (field == 12) s.lon = value;
            if (field == 13) s.heading = value;
            if (field == 14) s.ax = value;
            if (field == 15) s.ay = value;
            if (field == 16) s.az = value;
            content = true;
            break;
        }
        case 5: {
            if (r.size() - pos < 4) return std::nullopt;
            const float value = std::bit_cast<float>(std::uint32_t(littleEndian(r, pos, 4)));
            pos += 4;
            if (field == 4) s.speed = value;
            if (field == 5) s.pedal = value;
            if (field == 6) s.steer = value;
            content = true;
            break;
        }
        case 2: {
            const auto length = varint(r, pos);
            if (!length || *length > std::uint64_t(r.size() - pos)) return std::nullopt;
            pos += qsizetype(*length);
            break;
        }
        default:
            return std::nullopt;
        }
    }
    if (!content) return std::nullopt;
    return s;
}
