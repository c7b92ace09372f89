#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

// What a written MP4 file holds, read back with FFmpeg: the video stream's facts, the order of
// the top-level boxes, and the frame number (FrameBarcode) of every picture in display order,
// -1 where none can be read.
struct VideoProbe {
    bool opened = false;
    QString codec;          // "h264"
    QSize size;
    QString pixelFormat;    // "yuv420p"
    bool bt709 = false;     // primaries, transfer and matrix all BT.709, limited range
    double rate = 0;        // nominal pictures per second
    double duration = 0;    // of the video stream, seconds
    int streams = 0;        // of any kind
    QStringList boxes;      // "ftyp", "moov", "mdat", ...
    std::vector<int> frames;

    static VideoProbe of(const QString& path);
};

// Whether the file has the form of an export: h264, yuv420p, BT.709, the moov box before the
// media data, one stream, and the given size, rate and length.
::testing::AssertionResult isExport(const VideoProbe& probe, QSize size, double rate, double seconds);

// The picture at `seconds` into `file` as the ffmpeg tool decodes it, also written to `png`.
QImage ffmpegPicture(const QString& file, double seconds, const QString& png);
