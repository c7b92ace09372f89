#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The driving data the car writes into every camera file: one protocol-buffer record per
// coded picture, carried as an H.264 SEI user-data unit ahead of the picture inside "mdat".
// Everything here works on its arguments only and may be called from any thread.
class Telemetry {
public:
    // One record. `Sample{}` is all zero with no trend; the members can also be given in
    // order (`Sample{frame, gear, ...}`) or by name (`Sample{.frame = 3, .speed = 12}`).
    struct Sample {
        std::int64_t frame = 0;  // index of the coded picture the record belongs to
        std::int64_t gear = 0;   // 0 P, 1 D, 2 R, 3 N
        std::int64_t ap = 0;     // driver assist: 0 none, 1 FSD, 2 Autosteer, 3 TACC
        float speed = 0;         // m/s
        float pedal = 0;         // accelerator, percent
        float steer = 0;         // steering-wheel angle, degrees
        bool left = false;
        bool right = false;
        bool brake = false;
        std::optional<float> trend = std::nullopt;  // speed change in m/s², set by `read` only
        double lat = 0;
        double lon = 0;
        double heading = 0;  // degrees, 0 north, 90 east
        double ax = 0;
        double ay = 0;
        double az = 0;
    };

    // What one camera file holds: the number of coded pictures in its first "mdat" box and
    // the records in file order, `frame` strictly increasing and below `frames`.
    struct Result {
        std::int64_t frames = 0;
        std::vector<Sample> samples;
    };

    // Reads one camera file with positioned reads of the box headers, the NAL lengths and
    // headers and the small SEI units only; the coded pictures are skipped, never read.
    // Absent when the file cannot be read or holds no usable "mdat" box. Trends are filled.
    static std::optional<Result> read(const QString& path);

    // The record inside one driving-data SEI unit (NAL header included), with the
    // emulation-prevention bytes removed; absent for any other unit.
    static std::optional<QByteArray> payload(QByteArrayView unit);

    // One record as a sample (`frame` 0, no trend); absent when it is malformed or holds no
    // field with a value.
    static std::optional<Sample> decode(QByteArrayView record);

    // Big-endian unsigned integers at `offset`; the caller guarantees the bytes exist.
    static std::uint32_t be32(QByteArrayView bytes, qsizetype offset);
    static std::uint64_t be64(QByteArrayView bytes, qsizetype offset);

    // The "heading" and "trend" settings, read from the user defaults at every call.
    static bool showHeading();
    static bool showTrend();

    // Compass point of a heading: "N", "NE", ... "NW"; "N" for a heading that is not finite.
    static QString point(double heading);
    // Fill level 0 ... 1 of a trend bar for a speed change in m/s² (0 for NaN).
    static float level(float change);
    // The float's exact value rounded to 3 decimals, halves away from zero.
    static double round3(float value);

    // The dump of the command-line telemetry mode: {"frames", "cols", "rows"}.
    static QJsonObject json(std::int64_t frames, const std::vector<Sample>& samples);

private:
    static void addTrend(std::vector<Sample>& samples);
};
