// The scripted drive and the record bytes written for it.
#include "DriveScript.h"
#include "SeiRecord.h"

#include <gtest/gtest.h>

#include <QMap>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// A protobuf reader of its own: field number to the last raw value (varint, or the fixed bytes).
QMap<int, uint64_t> fieldsOf(const QByteArray& r) {
    // A repeated field keeps its last value, and an absent one reads as 0 through value(), the
    // same as protobuf's default for a number.
    QMap<int, uint64_t> f;
    qsizetype p = 0;
    // Seven bits a byte, lowest group first, with the top bit set while more follow: 96 01 gives
    // 22 + 128 = 150.
    auto varint = [&] {
        uint64_t v = 0;
        for (int shift = 0; p < r.size(); shift += 7) {
            const auto b = uint8_t(r[p++]);
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        return v;
    };
    while (p < r.size()) {
        const uint64_t key = varint();
        // The low three bits are the wire type and the rest the field number: key 0x25 is 37, so
        // wire type 5 and field 4.
        const int wire = int(key & 7), field = int(key >> 3);
        uint64_t v = 0;
        if (wire == 0) v = varint();
        const int bytes = wire == 1 ? 8 : wire == 5 ? 4 : 0;
        if (bytes) {
            // On a little-endian machine four bytes land in the low half of the zeroed v, where
            // asFloat picks them up.
            std::memcpy(&v, r.constData() + p, size_t(bytes));
            p += bytes;
        }
        EXPECT_TRUE(wire == 0 || bytes) << "wire type " << wire;
        f[field] = v;
    }
    return f;
}

// Reinterprets the bits instead of converting the number: 0x3F800000 gives 1.0, not 1065353216.
float asFloat(uint64_t bits) {
    float f;
    const auto b = uint32_t(bits);
    std::memcpy(&f, &b, 4);
    return f;
}
double asDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// The shortest signed turn, positive clockwise, across the 0/360 seam: 350 to 10 gives 20, and 10
// to 350 gives -20.
double headingChange(double from, double to) { return std::remainder(to - from, 360.0); }

}  // namespace

TEST(DriveScript, RecordCarriesEveryFieldOfTheState) {
    const DriveScript script(5);
    // Steps of 0.37 s sample the whole loop at moments that mostly fall between pictures. The
    // comparisons are exact because the record holds the values' own bits.
    for (double t = 0; t < script.loopLength(); t += 0.37) {
        const DriveState s = script.state(t);
        const QMap<int, uint64_t> f = fieldsOf(SeiRecord::encode(s, 77));
        EXPECT_EQ(f.value(1), 1u);
        EXPECT_EQ(int64_t(f.value(2)), s.gear);
        EXPECT_EQ(f.value(3), 77u);
        EXPECT_EQ(asFloat(f.value(4)), s.speed);
        EXPECT_EQ(asFloat(f.value(5)), s.pedal);
        EXPECT_EQ(asFloat(f.value(6)), s.steer);
        EXPECT_EQ(f.value(7) != 0, s.left);
        EXPECT_EQ(f.value(8) != 0, s.right);
        EXPECT_EQ(f.value(9) != 0, s.brake);
        EXPECT_EQ(int64_t(f.value(10)), s.ap);
        EXPECT_EQ(asDouble(f.value(11)), s.lat);
        EXPECT_EQ(asDouble(f.value(12)), s.lon);
        EXPECT_EQ(asDouble(f.value(13)), s.heading);
        EXPECT_EQ(asDouble(f.value(14)), s.ax);
        EXPECT_EQ(asDouble(f.value(15)), s.ay);
        EXPECT_EQ(asDouble(f.value(16)), s.az);
        EXPECT_EQ(s, DriveState::at(t, 5));
    }
}

// A 3 goes in after two zeros when the next byte is 3 or less, so a 4 needs none and neither do
// two zeros at the end. After an insertion the count starts again: four zeros become 00 00 03 00
// 00. The literals need explicit lengths because they contain zeros.
TEST(DriveScript, EmulationPreventionAsTheReadersUndoIt) {
    const struct {
        QByteArray in, out;
    } cases[] = {
        {QByteArray("\0\0\1", 3), QByteArray("\0\0\3\1", 4)},
        {QByteArray("\0\0\0\0", 4), QByteArray("\0\0\3\0\0", 5)},
        {QByteArray("\0\0\3", 3), QByteArray("\0\0\3\3", 4)},
        {QByteArray("\0\0\4\0\3", 5), QByteArray("\0\0\4\0\3", 5)},
        {QByteArray("\0\0", 2), QByteArray("\0\0", 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(SeiRecord::escape(c.in), c.out) << c.in.toHex().constData();

    // Heading 90 is 00 00 00 00 00 80 56 40 on the wire, so the unit needs a prevention byte.
    DriveState s;
    s.heading = 90;
    const QByteArray record = SeiRecord::encode(s, 0);
    const QByteArray unit = SeiRecord::unit(s, 0);
    // The size byte is 4 + the plain record's size: three 0x42, the 0x69 and the record, without
    // the prevention bytes that escape adds.
    EXPECT_EQ(unit.toHex(), (QByteArray("\x06\x05", 2) + char(4 + record.size()) + "\x42\x42\x42\x69" +
                             SeiRecord::escape(record) + "\x80").toHex());
    EXPECT_TRUE(unit.contains(QByteArray("\0\0\3\0", 4)));
}

TEST(DriveScript, ScriptHasEveryStateAndConsistentMotion) {
    for (uint32_t seed : {1u, 2u, 77u}) {
        const DriveScript script(seed);
        std::set<int64_t> gears, aps;
        bool reverseMoves = false, leftUnderFsd = false, rightUnderFsd = false, braked = false, pedal = false;
        double turnedLeft = 0, turnedRight = 0;
        const double dt = 0.25;
        DriveState prev = script.state(0);
        EXPECT_EQ(prev.gear, 0);  // parked at the start
        EXPECT_EQ(prev.speed, 0);
        // Two loops are walked, so the step from the end of one loop to the start of the next is
        // also checked for jumps in position.
        for (double t = dt; t < script.loopLength() * 2; t += dt) {
            const DriveState s = script.state(t);
            gears.insert(s.gear);
            aps.insert(s.ap);
            reverseMoves |= s.gear == 2 && s.speed > 1;
            braked |= s.brake;
            pedal |= s.pedal > 10;
            const double turn = headingChange(prev.heading, s.heading);
            // The comma puts both assignments under the if. Left turns are negative, and the min
            // and max keep small opposite changes from cancelling part of the sum.
            if (s.ap == 1 && s.left) leftUnderFsd = true, turnedLeft += std::min(0.0, turn);
            if (s.ap == 1 && s.right) rightUnderFsd = true, turnedRight += std::max(0.0, turn);
            // The position follows speed and heading (equirectangular metres).
            const double north = (s.lat - prev.lat) * 110574.0;
            // A degree of longitude shrinks with the cosine of the latitude, while a degree of
            // latitude is taken as constant.
            const double east = (s.lon - prev.lon) * 111320.0 * std::cos(prev.lat * M_PI / 180);
            // The mean of both speeds times the step: 10 and 12 m/s give 2.75 m, with 0.075 m of
            // tolerance.
            const double way = (s.speed + prev.speed) / 2 * dt;
            EXPECT_NEAR(std::hypot(north, east), way, 0.02 + way * 0.02) << "seed " << seed << " t " << t;
            // Over 1 m in 0.25 s means more than 4 m/s; the direction of shorter steps would be
            // mostly rounding noise. Gear 2 is left out because the car then does not travel the
            // way it faces.
            if (way > 1 && s.gear == 1) {
                const double course = std::atan2(east, north) * 180 / M_PI;
                // The course is compared with the heading halfway through the step: from 350 to 10
                // that is 360, which headingChange treats as 0.
                EXPECT_NEAR(headingChange(course, prev.heading + turn / 2), 0, 1) << t;
            }
            EXPECT_GE(s.heading, 0);
            EXPECT_LT(s.heading, 360);
            prev = s;
        }
        EXPECT_EQ(gears, (std::set<int64_t>{0, 1, 2}));
        EXPECT_EQ(aps, (std::set<int64_t>{0, 1, 2, 3}));
        EXPECT_TRUE(reverseMoves && braked && pedal && leftUnderFsd && rightUnderFsd);
        EXPECT_NEAR(turnedLeft, -180, 5);   // one 90-degree left turn per loop, two loops
        EXPECT_NEAR(turnedRight, 180, 5);
    }
    EXPECT_NE(DriveState::at(30, 1), DriveState::at(30, 2));
    // Times before the start are held at the start rather than wrapped to the end of the loop.
    EXPECT_EQ(DriveState::at(-4, 1), DriveState::at(0, 1));
}
