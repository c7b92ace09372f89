/*
 * Runs the built program with --telemetry on camera files made byte by byte and checks what it
 * prints. A record is encoded, joined with slices into a clip, written to a temporary folder and
 * read by a child process, whose output, exit code and way of ending come back together. Using a
 * child means that a crash on bad input fails a check instead of ending the test run.
 */
#include "AppProcess.h"
#include "support/CameraBytes.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

struct Outcome {
    QString out;
    int status = -1;
    bool crashed = true;
};

// The exit code means nothing after a crash, so the way the process ended is returned beside it.
Outcome zentrel(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ZT_ZENTREL_BIN), args);
    p.waitForFinished(20000);
    return {QString::fromUtf8(p.readAllStandardOutput()), p.exitCode(),
            p.exitStatus() != QProcess::NormalExit};
}

QByteArray record(float speed, std::int64_t gear, double heading) {
    return ProtoBytes()
        .varint(2, gear)
        .f32(4, speed)
        .f32(5, 0.1f)
        .f32(6, -12.3456f)
        .varint(7, 1)
        .varint(10, 2)
        .f64(11, 37.7749)
        .f64(12, -122.4194)
        .f64(13, heading)
        .f64(14, 0.0125)
        .data;
}

// Each record comes just before its slice, and one more slice without a record ends the file, so n
// records make n + 1 frames.
QByteArray clip(int records) {
    QByteArray units;
    for (int i = 0; i < records; ++i)
        units += CameraBytes::sei(record(12.5f + float(i), i % 4, 90.0 * i)) +
                 CameraBytes::slice(i ? 1 : 5);
    return CameraBytes::file(units + CameraBytes::slice());
}

}  // namespace

TEST(TelemetryMode, PrintsCountsAndTheFirstRows) {
    QTemporaryDir dir;
    const QString rows =
        "[0, 12.5, 0, 2, 0, 1, 0, -12.346, 0.1, 37.7749, -122.4194, 0.0, 0.013]\n"
        "[1, 13.5, 1, 2, 0, 1, 0, -12.346, 0.1, 37.7749, -122.4194, 90.0, 0.013]\n"
        "[2, 14.5, 2, 2, 0, 1, 0, -12.346, 0.1, 37.7749, -122.4194, 180.0, 0.013]\n";
    struct Case {
        QByteArray file;
        QString out;
    };
    // Five records still print three rows, as only the first ones are shown. Cutting 20 bytes off
    // the end costs the last slice but no record, so 6 frames become 5.
    const Case cases[] = {
        {clip(5), "frames 6 records 5\n" + rows},
        {clip(2), "frames 3 records 2\n" + rows.section('\n', 0, 1) + "\n"},
        {clip(0), "frames 1 records 0\n"},
        {clip(5).chopped(20), "frames 5 records 5\n" + rows},
        {CameraBytes::box("ftyp", "isom") + CameraBytes::box("moov", {}), "not readable\n"},
    };
    for (const Case& c : cases) {
        const QString path = CameraBytes::write(dir.filePath("clip.mp4"), c.file);
        const Outcome run = zentrel({"--telemetry", path});
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.toStdString(), c.out.toStdString());
    }
}

TEST(TelemetryMode, BadInputNeverCrashes) {
    QTemporaryDir dir;
    // The fixed seed gives the same noise on each run, so a failure can be repeated from the
    // number i in its message.
    QRandomGenerator random(7);
    for (int i = 0; i < 20; ++i) {
        QByteArray noise(int(random.bounded(1, 4000)), '\0');
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        // An MP4 box begins with a 4-byte size and then its 4-byte type, so this names the first
        // box and leaves its size random.
        if (i % 2) noise.replace(4, 4, "mdat");  // make the NAL walk run over the noise
        const QString path = CameraBytes::write(dir.filePath("noise.mp4"), noise);
        const Outcome run = zentrel({"--telemetry", path});
        EXPECT_FALSE(run.crashed) << i;
        EXPECT_EQ(run.status, 0) << i;
        EXPECT_TRUE(run.out == "not readable\n" || run.out.startsWith("frames ")) << i;
    }
    const Outcome missing = zentrel({"--telemetry", dir.filePath("missing.mp4")});
    EXPECT_EQ(missing.out.toStdString(), "not readable\n");
    EXPECT_EQ(missing.status, 0);
}

TEST(TelemetryMode, FlagPlacement) {
    QTemporaryDir dir;
    const QString path = CameraBytes::write(dir.filePath("clip.mp4"), clip(0));
    // The first flag with its value is used wherever it stands, and the second pair is ignored.
    EXPECT_EQ(zentrel({"-x", "--telemetry", path, "--telemetry", "other"}).out.toStdString(),
              "frames 1 records 0\n");
    // Without its value the flag is ignored and the program goes on to start normally.
    EXPECT_TRUE(startsTheApplication({path, "--telemetry"}));
}
