#pragma once
#include "DriveState.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// What one camera file holds. The defaults make a tiny, short clip for tests.
struct ClipPlan {
    QString camera = "front";  // camera key: picks the colour and view, drawn in the picture
    int width = 64;            // even, 16 .. 4096
    int height = 48;
    int fps = 36;
    double seconds = 1.0;      // the clip holds round(seconds * fps) pictures, at least one
    uint32_t seed = 1;         // the drive script (DriveState::at)
    double driveStart = 0;     // seconds into the drive at the first picture
    bool drivingData = true;   // false: no driving-data SEI units at all
    // When set, the driving data of each picture (by frame number) instead of the drive script's.
    std::function<DriveState(int64_t frame)> record;
    bool still = false;        // every picture shows the first one (ground, barcode, label): a parked car's view
    // A light square crossing the picture from left to right, from blockFrom to blockTo seconds
    // into the clip (shown only then); none when blockTo <= blockFrom.
    double blockFrom = 0;
    double blockTo = 0;
    bool fullRange = false;    // the picture in full-range levels (0..255), tagged so: "yuvj" video

    // The container says the clip lasts this much longer than its last picture (that picture's
    // sample is stretched), as some of the car's files do.
    double padEnd = 0;

    // Damage applied after a good clip has been written, to stand in for the car's odd files.
    std::optional<int64_t> truncateAt;  // cut the file to this many bytes
    bool breakFileType = false;         // bytes 4..7 no longer read "ftyp"
    bool stub = false;  // only a 24-byte file-type box, no video: for scans that read the first bytes

    int64_t bitrate = 0;  // bits per second as the car records (about 4.5 Mbit/s); 0: constant quality
    QString preset = "ultrafast";  // x264 preset
    int threads = 1;               // x264 threads; writers of many clips run clips side by side
    // B-pictures between references (0 to 3). With any, decode order differs from display order
    // and the MP4 carries an edit list that hides the reorder delay, as x264's usual output does.
    int bFrames = 0;

    int frames() const;
};

// Files written (in order) or the first failure. A failed clip leaves no file behind.
struct FootageResult {
    QStringList files;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Writes camera clips as the car does: H.264 (libx264, one slice per picture, no B-frames unless
// asked for, so file order is display order, a key picture every second) in MP4 with the moov box after mdat
// and SPS/PPS in the avcC box only. Each picture's access unit starts with one driving-data SEI
// unit (SeiRecord) for DriveState::at(driveStart + pts / fps, seed) and frame number pts; x264's
// own SEI is left out, so every SEI in the file is ours. Thread-safe.
class ClipWriter {
public:
    // Writes path (its folder is created). Never throws.
    static FootageResult write(const QString& path, const ClipPlan& plan);

    // The car's camera keys, in the fixed camera order.
    static const QStringList& cameras();
};
