#pragma once
#include <QSize>
#include <QString>

#include <vector>

// What the ffprobe tool reads of a written file's first video stream, frame by frame; an
// unreadable file gives `ok` false.
struct ToolProbe {
    bool ok = false;
    QString codec;                // "h264", "gif", "png"
    QSize size;
    double duration = 0;          // of the stream, seconds; 0 when it has none
    std::vector<double> frameDurations;  // seconds, in order

    int frames() const { return int(frameDurations.size()); }
    static ToolProbe of(const QString& path);
};

// Whether a GIF file repeats for ever: its NETSCAPE2.0 block holds a loop count of 0.
bool loopsForEver(const QString& gifPath);
