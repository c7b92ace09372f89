#pragma once
#include "DriveState.h"

#include <QByteArray>

// The car's driving-data SEI unit, byte for byte. The unit is
//   0x06 (NAL header, type 6), 0x05 (payload type: user data unregistered), payload size,
//   three 0x42 bytes, the marker 0x69, the record, 0x80 (trailing bits),
// with emulation prevention over everything after the NAL header. The record is protobuf wire
// format written as proto3 does it (fields at their zero value are left out): 1 version (1),
// 2 gear, 3 frame sequence number, 4 speed, 5 pedal, 6 steer (fixed32 floats), 7 and 8 turn
// signals, 9 brake, 10 driver-assist state (varints), 11 lat, 12 lon, 13 heading, 14..16
// acceleration (fixed64 doubles).
class SeiRecord {
public:
    static constexpr int kMarkerRun = 3;  // how many 0x42 bytes precede the marker

    // The protobuf record of one picture, without emulation prevention.
    static QByteArray encode(const DriveState& state, uint64_t frame);
    // The whole NAL unit (no length prefix, no start code).
    static QByteArray unit(const DriveState& state, uint64_t frame);
    // Inserts 0x03 after every two 0x00 bytes that precede a byte 0x00..0x03.
    static QByteArray escape(const QByteArray& rbsp);
};
