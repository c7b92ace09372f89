// Camera files whose tables or picture sizes claim far more than they hold are refused before
// they cost memory; the clips they were made from still open.
#include "ClipWriter.h"
#include "media/Asset.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/resource.h>

namespace {
void putBe32(QByteArray& bytes, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (24 - 8 * i));
}
void putBe16(QByteArray& bytes, qsizetype at, quint16 v) {
    bytes[at] = char(v >> 8);
    bytes[at + 1] = char(v);
}
// Where the body of the first box of `type` after `from` begins (after its 8-byte header).
qsizetype bodyOf(const QByteArray& bytes, const char* type, qsizetype from = 0) {
    const qsizetype at = bytes.indexOf(type, from);
    EXPECT_GT(at, 4) << type;
    return at + 4;
}
long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
}  // namespace

TEST(AssetLimits, AbsurdTablesAndPicturesAreRefusedBeforeTheyCostMemory) {
    QTemporaryDir dir;
    ClipPlan plan;
    plan.seconds = 0.25;
    const QString good = dir.path() + "/2024-03-01_12-30-05-front.mp4";
    ASSERT_TRUE(ClipWriter::write(good, plan).ok());
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray clip = file.readAll();
    ASSERT_TRUE(Asset::load(good).ok());

    constexpr quint32 fiftyMillion = 50'000'000;
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> patch;
    };
    const Case cases[] = {
        // stsz: version and flags, sample size, count
        {"sample-count", [](QByteArray& b) { putBe32(b, bodyOf(b, "stsz") + 8, fiftyMillion); }},
        // All in one chunk of one-byte samples: FFmpeg fills an index entry for each.
        {"constant-size", [](QByteArray& b) {
             putBe32(b, bodyOf(b, "stsz") + 4, 1);
             putBe32(b, bodyOf(b, "stsz") + 8, fiftyMillion);
             putBe32(b, bodyOf(b, "stsc") + 12, fiftyMillion);  // stsc: (first chunk, samples per chunk, ...)
         }},
        {"largest-sizes", [](QByteArray& b) {
             putBe32(b, bodyOf(b, "stsz") + 4, 0xFFFFFFFF);
             putBe32(b, bodyOf(b, "stsz") + 8, 0xFFFFFFFF);
         }},
        // stts: version and flags, entry count, then (count, delta) pairs
        {"time-table", [](QByteArray& b) { putBe32(b, bodyOf(b, "stts") + 8, fiftyMillion); }},
        {"table-past-its-box", [](QByteArray& b) { putBe32(b, bodyOf(b, "stco") + 4, 1'000'000); }},
        // avc1 in stsd: 8 bytes of sample entry, 16 of visual entry, then width and height
        {"picture", [](QByteArray& b) {
             const qsizetype entry = bodyOf(b, "avc1", bodyOf(b, "stsd"));
             putBe16(b, entry + 24, 16000);
             putBe16(b, entry + 26, 16000);
         }},
    };
    const long before = peakKilobytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = clip;
        c.patch(bytes);
        const QString path = dir.path() + "/" + c.name + ".mp4";
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        const Asset asset = Asset::load(path);
        EXPECT_FALSE(asset.ok());
        EXPECT_TRUE(asset.error.startsWith("not a camera file")) << asset.error.toStdString();
    }
    // Fifty million index entries would be over a gigabyte.
    EXPECT_LT(peakKilobytes() - before, 200 * 1024);
}
