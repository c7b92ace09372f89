/*
 * Checks the path from a camera file's bytes to driving samples, and on to what is shown or
 * dumped. Records are built by hand and wrapped in SEI units, the units go into an mdat box, and
 * reading must attach a record to the picture that follows it. Later tests take the inner steps
 * alone: cutting the record out of a unit, then decoding its fields. The full record and its
 * expected sample are shared by several tests and must change together.
 */
#include "core/Telemetry.h"
#include "platform/Defaults.h"
#include "support/CameraBytes.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <sys/stat.h>

using Sample = Telemetry::Sample;

namespace {

// Gear 1 in field 2 and the speed in field 4. The speed serves as a label for which record landed
// on which picture.
QByteArray drive(float speed) { return ProtoBytes().varint(2, 1).f32(4, speed).data; }

// A record with every field, lat 37.5 holding zero runs that need escaping in the unit.
const QByteArray kFull = ProtoBytes()
                             .varint(2, 2)
                             .f32(4, 12.5f)
                             .f32(5, 33.0f)
                             .f32(6, -7.25f)
                             .varint(7, 1)
                             .varint(8, 0)
                             .varint(9, 1)
                             .varint(10, 3)
                             .f64(11, 37.5)
                             .f64(12, -122.4194)
                             .f64(13, 271.3)
                             .f64(14, 0.5)
                             .f64(15, -0.25)
                             .f64(16, 9.81)
                             .data;
// What kFull must decode to. Field 8 is 0, so right keeps its default and is not listed. Frame and
// trend are not in the record; the read fills them in.
const Sample kFullSample{.gear = 2,
                         .ap = 3,
                         .speed = 12.5f,
                         .pedal = 33.0f,
                         .steer = -7.25f,
                         .left = true,
                         .brake = true,
                         .lat = 37.5,
                         .lon = -122.4194,
                         .heading = 271.3,
                         .ax = 0.5,
                         .ay = -0.25,
                         .az = 9.81};

// Numbers are printed with the stream's default of six significant digits, so -122.4194 appears as
// -122.419 and differences beyond that do not show in a comparison.
std::string text(const std::optional<Sample>& s) {
    if (!s) return "none";
    std::ostringstream o;
    o << "frame=" << s->frame << " gear=" << s->gear << " ap=" << s->ap << " speed=" << s->speed
      << " pedal=" << s->pedal << " steer=" << s->steer << " left=" << s->left
      << " right=" << s->right << " brake=" << s->brake
      << " trend=" << (s->trend ? std::to_string(*s->trend) : "-") << " lat=" << s->lat
      << " lon=" << s->lon << " heading=" << s->heading << " a=" << s->ax << "," << s->ay << ","
      << s->az;
    return o.str();
}

// (frame, speed) of every sample, for comparing a read at a glance.
std::vector<std::pair<std::int64_t, float>> frameSpeeds(const Telemetry::Result& r) {
    std::vector<std::pair<std::int64_t, float>> out;
    for (const Sample& s : r.samples) out.emplace_back(s.frame, s.speed);
    return out;
}

QByteArray bytes(std::initializer_list<int> list) {
    QByteArray out;
    for (int b : list) out.append(char(b));
    return out;
}

class TelemetryRead : public ::testing::Test {
protected:
    std::optional<Telemetry::Result> readBytes(const QByteArray& bytes) {
        return Telemetry::read(CameraBytes::write(dir.filePath("clip.mp4"), bytes));
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(TelemetryRead, AttachesEachRecordToTheNextPicture) {
    const QByteArray units = CameraBytes::nal(bytes({0x67, 0x64, 0x00, 0x28})) +  // SPS, skipped
                             CameraBytes::sei(kFull) + CameraBytes::slice(5) +
                             CameraBytes::sei(drive(1)) + CameraBytes::slice(1) +
                             CameraBytes::sei(drive(2)) + CameraBytes::slice(1) +
                             CameraBytes::slice(1);
    const auto r = readBytes(CameraBytes::file(units));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frames, 4);
    using FS = std::vector<std::pair<std::int64_t, float>>;
    // Four pictures but three samples: the last has no record of its own, yet still counts as a
    // frame. slice(5) and slice(1) both count as pictures.
    EXPECT_EQ(frameSpeeds(*r), (FS{{0, 12.5f}, {1, 1.0f}, {2, 2.0f}}));
    EXPECT_EQ(text(r->samples[0]), text(kFullSample));
}

TEST_F(TelemetryRead, BoxLayouts) {
    const QByteArray units =
        CameraBytes::sei(drive(1)) + CameraBytes::slice() + CameraBytes::slice();
    const QByteArray ftyp = CameraBytes::box("ftyp", "isom");
    const QByteArray mdat = CameraBytes::box("mdat", units);
    auto sized = [](std::uint32_t size, const char* type) {
        return CameraBytes::be32(size) + QByteArray(type, 4);
    };
    // Read as signed, 2^64-1 is -1, and 2^63-1 overflows once a positive offset is added. Both are
    // tried on mdat and on a box before it.
    const std::uint64_t max64 = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t maxSigned = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        QByteArray file;
        // nullopt means no mdat was reached and read gives nothing; 0 means mdat was found but no
        // picture in it.
        std::optional<std::int64_t> frames;
    };
    // An mdat that claims too much is clamped to the end of the file and read, while another box
    // doing so leaves no mdat to reach. Size 0 means up to the end of the file, and size 1 means a
    // 64-bit size follows the type. Sizes 2 and 7 are smaller than the 8-byte header, so they
    // cannot lead to a next box.
    const Case cases[] = {
        {"ftyp, free, mdat", CameraBytes::file(units), 2},
        {"mdat size 0 runs to the end", ftyp + sized(0, "mdat") + units, 2},
        {"mdat 64-bit size 0 runs to the end", ftyp + CameraBytes::box64("mdat", units, 0), 2},
        {"mdat 64-bit size", CameraBytes::box64("free", "xyz") + CameraBytes::box64("mdat", units),
         2},
        {"mdat 64-bit size past the end is clamped",
         ftyp + CameraBytes::box64("mdat", units, 1ull << 40), 2},
        {"mdat 64-bit size 2^63-1 is clamped", ftyp + CameraBytes::box64("mdat", units, maxSigned),
         2},
        {"mdat 64-bit size 2^64-1 is clamped", ftyp + CameraBytes::box64("mdat", units, max64), 2},
        {"mdat size ends the units",
         ftyp + sized(8 + CameraBytes::sei(drive(1)).size() + 29, "mdat") + units, 1},
        {"empty mdat", ftyp + CameraBytes::box("mdat", {}), 0},
        {"mdat size 1 with no room for a 64-bit size", ftyp + sized(1, "mdat") + "abc", 0},
        {"boxes after the first mdat are not read",
         mdat + CameraBytes::box("mdat", CameraBytes::slice()), 2},
        {"box size 2 before mdat", sized(2, "free") + mdat, std::nullopt},
        {"box size 7 before mdat", sized(7, "free") + mdat, std::nullopt},
        {"box size 0 before mdat runs to the end", sized(0, "free") + mdat, std::nullopt},
        {"box running past the end", sized(9000, "free") + mdat, std::nullopt},
        {"64-bit box size with the top bit set",
         CameraBytes::box64("free", {}, 1ull << 63 | 16) + mdat, std::nullopt},
        {"64-bit box size 2^63-1", CameraBytes::box64("free", {}, maxSigned) + mdat, std::nullopt},
        {"64-bit box size 2^64-1", CameraBytes::box64("free", {}, max64) + mdat, std::nullopt},
        {"no mdat", ftyp + CameraBytes::box("moov", units), std::nullopt},
        {"empty file", {}, std::nullopt},
        {"seven bytes", QByteArray("\0\0\0\x08mda", 7), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = readBytes(c.file);
        EXPECT_EQ(r ? std::optional(r->frames) : std::nullopt, c.frames) << c.name;
    }
}

TEST_F(TelemetryRead, NalWalk) {
    using CB = CameraBytes;
    const QByteArray notDriving = CB::nal(bytes({0x06, 0x04, 0x02, 0x42, 0x69, 0x08, 0x80}));
    // Unwraps as a driving unit, but its record has just a length-delimited field, which decode
    // turns down.
    const QByteArray noField = CB::sei(ProtoBytes().bytes(1, "x").data);
    // An SEI unit of exactly `size` bytes, padded with 0x42 markers.
    auto seiOfSize = [](const QByteArray& record, int size) {
        // The 5 bytes are the header, type, size byte, 0x69 and closing 0x80. drive(3) is 7 bytes
        // and needs no escaping, so a 4095-byte unit gets 4095 - 5 - 7 = 4083 markers. The escaped
        // length counts, because that is what the unit stores.
        return CB::nal(CB::seiUnit(record, size - 5 - int(CB::escaped(record).size())));
    };
    using FS = std::vector<std::pair<std::int64_t, float>>;
    struct Case {
        const char* name;
        QByteArray units;
        std::int64_t frames;
        FS samples;
    };
    // The walk holds one pending record and gives it to the next picture. In the first row
    // pictures 0 and 2 have none, so speeds 1 and 2 land on frames 1 and 3 of 4. A zero length, a
    // unit running past mdat or fewer than 5 bytes left ends the walk but keeps what was found. In
    // the last row the skipped 4096-byte unit leaves the earlier record pending.
    const Case cases[] = {
        {"pictures without records skip indexes",
         CB::slice() + CB::sei(drive(1)) + CB::slice(5) + CB::slice() + CB::sei(drive(2)) +
             CB::slice(),
         4,
         {{1, 1}, {3, 2}}},
        {"a later record replaces the pending one",
         CB::sei(drive(1)) + CB::sei(drive(2)) + CB::slice(),
         1,
         {{0, 2}}},
        {"a later unit that gives no record keeps the pending one",
         CB::sei(drive(1)) + noField + notDriving + CB::slice(),
         1,
         {{0, 1}}},
        {"a record with no picture after it is dropped",
         CB::sei(drive(1)) + CB::slice() + CB::sei(drive(2)),
         1,
         {{0, 1}}},
        {"a zero length ends the walk",
         CB::sei(drive(1)) + CB::slice() + CB::be32(0) + CB::sei(drive(2)) + CB::slice(),
         1,
         {{0, 1}}},
        {"a unit past the end of mdat ends the walk",
         CB::sei(drive(1)) + CB::slice() + CB::be32(1000) + "\x41\x01",
         1,
         {{0, 1}}},
        {"fewer than 5 bytes left", CB::sei(drive(1)) + CB::slice() + CB::be32(1), 1, {{0, 1}}},
        {"an SEI unit of 4095 bytes is read", seiOfSize(drive(3), 4095) + CB::slice(), 1, {{0, 3}}},
        {"an SEI unit of 4096 bytes is skipped",
         CB::sei(drive(1)) + seiOfSize(drive(3), 4096) + CB::slice(),
         1,
         {{0, 1}}},
    };
    for (const Case& c : cases) {
        const auto r = readBytes(CB::file(c.units));
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->frames, c.frames) << c.name;
        EXPECT_EQ(frameSpeeds(*r), c.samples) << c.name;
    }
}

TEST_F(TelemetryRead, TruncatedFileGivesWhatCameBefore) {
    QByteArray units;
    for (int i = 0; i < 3; ++i)
        units += CameraBytes::sei(drive(float(i))) + CameraBytes::slice(1, 200);
    const QByteArray whole = CameraBytes::file(units);
    using FS = std::vector<std::pair<std::int64_t, float>>;
    // The units end the file, so this cut leaves 3 bytes of them, too few for a unit's 4-byte
    // length.
    const qsizetype intoMdat = whole.size() - units.size() + 3;
    // After each cut mdat still claims its full size, so the read depends on clamping it. Losing
    // 100 or 210 bytes costs the third picture alone; the cut just inside mdat gives 0 frames, not
    // nullopt.
    for (const qsizetype cut : {whole.size() - 100, whole.size() - 210, intoMdat}) {
        const auto r = readBytes(whole.left(cut));
        ASSERT_TRUE(r) << cut;
        EXPECT_EQ(r->frames, cut == intoMdat ? 0 : 2) << cut;
        EXPECT_EQ(frameSpeeds(*r), cut == intoMdat ? FS{} : (FS{{0, 0}, {1, 1}})) << cut;
    }
}

TEST_F(TelemetryRead, UnreadablePaths) {
    // Opening a named pipe for reading normally waits for a writer. None comes here, so a plain
    // open would hang the test instead of failing it.
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {dir.filePath("missing.mp4"), dir.path(), fifo})
        EXPECT_FALSE(Telemetry::read(path)) << path.toStdString();
}

TEST_F(TelemetryRead, SpeedTrend) {
    struct Case {
        std::int64_t ap;
        bool brake;
        float pedal;
        std::optional<float> trend;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A trend is expected with ap 1 or 2, no brake and a pedal just under 0.5. Then ap 0, the
    // brake and a pedal of exactly 0.5 each rule it out in turn; a NaN pedal gives none either.
    const Case cases[] = {
        {1, false, 0, 1.5f}, {2, false, 0.49f, 1.5f}, {0, false, 0, {}},
        {1, true, 0, {}},    {1, false, 0.5f, {}},    {3, false, nan, {}},
    };
    for (const Case& c : cases) {
        // Records at 70 and 130 lie outside the 12-picture window of the one at 100; the one
        // at 200 has no neighbour in its window.
        const std::map<int, QByteArray> records{
            {70, drive(50)},
            {88, drive(-10)},
            {100,
             ProtoBytes().varint(10, c.ap).varint(9, c.brake).f32(4, 10.5f).f32(5, c.pedal).data},
            {112, drive(11)},
            {130, drive(90)},
            {200, ProtoBytes().varint(10, 1).f32(4, 3).data},
        };
        QByteArray units;
        for (int f = 0; f <= 200; ++f) {
            if (records.count(f)) units += CameraBytes::sei(records.at(f));
            units += CameraBytes::slice(1, 2);
        }
        const auto r = readBytes(CameraBytes::file(units));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->samples.size(), 6u);
        if (c.trend) {
            ASSERT_TRUE(r->samples[2].trend) << c.ap;
            // The 1.5 follows from the speeds without their sign: from 10 at picture 88 to 11 at
            // picture 112 is a gain of 1 over 24 pictures, or 2/3 s at 36 pictures a second. With
            // the sign kept, the gain would be 21.
            EXPECT_FLOAT_EQ(*r->samples[2].trend, *c.trend);
        } else {
            EXPECT_FALSE(r->samples[2].trend) << c.ap << c.brake << c.pedal;
        }
        // Samples are in picture order. Those made by drive() have no field 10, so their ap is 0;
        // the last has ap 1 but nothing near to compare with.
        for (size_t i : {0u, 1u, 3u, 4u, 5u}) EXPECT_FALSE(r->samples[i].trend) << i;
    }
}

// Escape bytes are removed too: a 03 after two or more zeros is dropped and the zero count starts
// again. So 00 00 03 03 00 00 03 becomes 00 00 03 00 00, where the second 03 stays.
TEST(Telemetry, Payload) {
    struct Case {
        const char* name;
        QByteArray unit;
        // An empty record is not the same as none: a 0x69 just before the last byte gives the
        // first, a 0x69 as the last byte the second.
        std::optional<QByteArray> record;
    };
    // The record lies between the marker and the unit's last byte: 06 05 09 42 69 01 02 80 gives
    // 01 02. At least one 0x42 must come before 0x69. The NAL type is the low five bits of the
    // header, so 0x26 is type 6 too. The size byte is 9 whatever the real length, so results
    // cannot depend on it.
    const Case cases[] = {
        {"one marker", bytes({0x06, 0x05, 9, 0x42, 0x69, 0x01, 0x02, 0x80}), bytes({0x01, 0x02})},
        {"several markers, header with ref bits",
         bytes({0x26, 0x05, 9, 0x42, 0x42, 0x42, 0x69, 0xAA, 0x80}), bytes({0xAA})},
        {"no 0x42 before the marker", bytes({0x06, 0x05, 9, 0x69, 0xAA, 0x80}), std::nullopt},
        {"marker second to last", bytes({0x06, 0x05, 9, 0x42, 0x69, 0x80}), QByteArray()},
        {"all 0x42", bytes({0x06, 0x05, 9, 0x42, 0x42, 0x42}), std::nullopt},
        {"marker is the last byte", bytes({0x06, 0x05, 9, 0x42, 0x42, 0x69}), std::nullopt},
        {"another marker", bytes({0x06, 0x05, 9, 0x42, 0x68, 0xAA, 0x80}), std::nullopt},
        {"another payload type", bytes({0x06, 0x04, 9, 0x42, 0x69, 0xAA, 0x80}), std::nullopt},
        {"another NAL type", bytes({0x05, 0x05, 9, 0x42, 0x69, 0xAA, 0x80}), std::nullopt},
        {"four bytes", bytes({0x06, 0x05, 9, 0x42}), std::nullopt},
        {"00 00 03 01", bytes({0x06, 0x05, 9, 0x42, 0x69, 0, 0, 3, 1, 0x80}), bytes({0, 0, 1})},
        {"00 03 is kept", bytes({0x06, 0x05, 9, 0x42, 0x69, 0, 3, 0x80}), bytes({0, 3})},
        {"three zeros then 03", bytes({0x06, 0x05, 9, 0x42, 0x69, 0, 0, 0, 3, 0x80}),
         bytes({0, 0, 0})},
        {"the count restarts after a drop",
         bytes({0x06, 0x05, 9, 0x42, 0x69, 0, 0, 3, 3, 0, 0, 3, 0x80}), bytes({0, 0, 3, 0, 0})},
        {"a trailing 00 00 03 is the last byte", bytes({0x06, 0x05, 9, 0x42, 0x69, 7, 0, 0, 3}),
         bytes({7, 0, 0})},
    };
    for (const Case& c : cases) EXPECT_EQ(Telemetry::payload(c.unit), c.record) << c.name;
}

TEST(Telemetry, Decode) {
    // A set top bit says more bytes follow, so this varint has still not ended at the 10-byte
    // limit.
    const QByteArray ten(10, '\xFF');
    const auto i64max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        QByteArray record;
        std::optional<Sample> sample;
    };
    // The place of the damage matters. An unreadable key ends the record but keeps the fields
    // before it, as 0x80 after speed 5 does. A value cut short, or wire type 3 or 7, discards the
    // whole record, even fields already read. A key is field * 8 + wire type: 0x10 is field 2 as a
    // varint, 0x0A field 1 with a length.
    const Case cases[] = {
        {"every field", kFull, kFullSample},
        {"only field 1 as a varint", ProtoBytes().varint(1, 5).data, Sample{}},
        {"field 7 with value 2", ProtoBytes().varint(7, 2).data, Sample{.left = true}},
        {"field 4 as a varint is ignored", ProtoBytes().varint(4, 9).data, Sample{}},
        {"field 11 as a fixed32 is ignored", ProtoBytes().f32(11, 9).data, Sample{}},
        {"a repeated field keeps its last value", ProtoBytes().f32(4, 1).f32(4, 2).data,
         Sample{.speed = 2}},
        {"unknown fields are skipped",
         ProtoBytes().f32(20, 1).f64(30, 1).varint(3, 7).bytes(4, "ab").f32(6, 4).data,
         Sample{.steer = 4}},
        {"gear beyond the signed range is clamped",
         ProtoBytes()
             .varint(2, std::numeric_limits<std::uint64_t>::max())
             .varint(10, 1ull << 63)
             .data,
         Sample{.gear = i64max, .ap = i64max}},
        {"empty", {}, std::nullopt},
        {"only a length-delimited field", ProtoBytes().bytes(1, "abc").data, std::nullopt},
        {"last fixed32 cut short", ProtoBytes().varint(2, 1).f32(4, 1).data.chopped(1),
         std::nullopt},
        {"last fixed64 cut short", ProtoBytes().varint(2, 1).f64(11, 1).data.chopped(1),
         std::nullopt},
        {"wire type 3", ProtoBytes().f32(4, 1).raw("\x0B").data, std::nullopt},
        {"wire type 7", ProtoBytes().f32(4, 1).raw("\x0F\x01").data, std::nullopt},
        {"a broken key keeps the fields before", ProtoBytes().f32(4, 5).raw("\x80").data,
         Sample{.speed = 5}},
        {"a key of 10 continuing bytes", ProtoBytes().f32(4, 5).raw(ten).data, Sample{.speed = 5}},
        {"a broken key alone", QByteArray("\x80", 1), std::nullopt},
        {"a key as the last byte", ProtoBytes().f32(4, 5).raw("\x10").data, std::nullopt},
        {"a varint value cut off", ProtoBytes().f32(4, 5).raw("\x10\x80").data, std::nullopt},
        {"a varint value over 10 bytes", ProtoBytes().raw("\x10").raw(ten).raw("\x01").data,
         std::nullopt},
        {"a length past the end", ProtoBytes().f32(4, 5).raw("\x0A\x05xy").data, std::nullopt},
        {"a length of 2^64-1", ProtoBytes().f32(4, 5).raw("\x0A").raw(ten.left(9)).raw("\x01").data,
         std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(Telemetry::decode(c.record)), text(c.sample)) << c.name;
}

TEST(Telemetry, BigEndian) {
    // The leading 0xFF shows that the offset is honoured and, read from offset 0, that high bytes
    // are not sign-extended.
    const QByteArray b = bytes({0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    EXPECT_EQ(Telemetry::be32(b, 1), 0x01020304u);
    EXPECT_EQ(Telemetry::be64(b, 1), 0x0102030405060708ull);
    EXPECT_EQ(Telemetry::be32(b, 0), 0xFF010203u);
}

TEST(Telemetry, DisplayFunctions) {
    // Points are 45 degrees wide and centred on their heading. A border belongs to the clockwise
    // neighbour: 22.5 is NE, while -22.5 and 337.5 are N. Full turns drop out, so 382.4 counts as
    // 22.4. NaN and infinity give N.
    const std::pair<double, const char*> points[] = {
        {0, "N"},         {22.5, "NE"}, {-22.6, "NW"},
        {359, "N"},       {-22.5, "N"}, {90, "E"},
        {180, "S"},       {337.5, "N"}, {382.4, "N"},
        {-720, "N"},      {1e300, "N"}, {std::numeric_limits<double>::quiet_NaN(), "N"},
        {-INFINITY, "N"},
    };
    for (const auto& [heading, name] : points)
        EXPECT_EQ(Telemetry::point(heading), name) << heading;

    EXPECT_FLOAT_EQ(Telemetry::level(0.05f), 0);
    EXPECT_FLOAT_EQ(Telemetry::level(-3), 0);
    EXPECT_FLOAT_EQ(Telemetry::level(2.5f), 1);
    EXPECT_FLOAT_EQ(Telemetry::level(9), 1);
    // Not a straight line: 1 lies (1 - 0.05) / (2.5 - 0.05) = 0.388 of the way up, and the square
    // root of that is 0.6227.
    EXPECT_NEAR(Telemetry::level(1), 0.6227, 0.0005);
    EXPECT_EQ(Telemetry::level(NAN), 0);

    EXPECT_EQ(Telemetry::round3(12.3456f), 12.346);
    // Widened to double, 0.1f is slightly above 0.1; the result must be exactly the double 0.1.
    EXPECT_EQ(Telemetry::round3(0.1f), 0.1);
    EXPECT_EQ(Telemetry::round3(0.0625f), 0.063);  // an exact half goes away from zero
    EXPECT_EQ(Telemetry::round3(-0.0625f), -0.063);
}

TEST(Telemetry, Settings) {
    // These defaults are shared across the process, so both keys are removed first to see what
    // applies when nothing is stored: heading off, trend on.
    Defaults& d = Defaults::standard();
    d.remove("heading");
    d.remove("trend");
    EXPECT_FALSE(Telemetry::showHeading());
    EXPECT_TRUE(Telemetry::showTrend());
    d.set("heading", "on");
    d.set("trend", "off");
    EXPECT_TRUE(Telemetry::showHeading());
    EXPECT_FALSE(Telemetry::showTrend());
    d.set("heading", "off");
    d.set("trend", "on");
    EXPECT_FALSE(Telemetry::showHeading());
    EXPECT_TRUE(Telemetry::showTrend());
    // EXPECT does not stop the test on failure, so this clean-up still runs and later tests find
    // neither key.
    d.remove("heading");
    d.remove("trend");
}

TEST(Telemetry, Json) {
    Sample s = kFullSample;
    s.frame = 7;
    s.speed = 12.3456f;
    s.pedal = 0.1f;
    s.heading = 271.30004;  // narrowed to a float first
    s.ax = 0.0125;
    const QJsonObject dump = Telemetry::json(40, {s, Sample{}});
    EXPECT_EQ(dump["frames"].toInteger(), 40);
    // Rows carry no names, so their values must keep this order. The sample's ay, az and trend are
    // not dumped.
    EXPECT_EQ(dump["cols"].toArray(),
              (QJsonArray{"frame", "speed_mps", "gear", "autopilot", "brake", "left", "right",
                          "steer", "pedal", "lat", "lon", "heading", "ax"}));
    const QJsonArray rows = dump["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    // Flags become 1 or 0. Speed 12.3456 is rounded to 12.346 and ax 0.0125 to 0.013, but lon
    // keeps its fourth decimal.
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{7, 12.346, 2, 3, 1, 1, 0, -7.25, 0.1, 37.5, -122.4194,
                                             Telemetry::round3(271.30004f), 0.013}));
    EXPECT_EQ(rows[1].toArray(), (QJsonArray{0, 0.0, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}
