#pragma once
#include "media/Av.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The luma plane of one decoded picture at the decoder's own size, 8 bits a sample in video
// range (16 black to 235 white). Valid until its reader moves to the next picture.
struct LumaPlane {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;  // bytes from one row to the next

    uint8_t at(int y, int x) const { return data[std::ptrdiff_t(y) * stride + x]; }
};

// Decodes the pictures of one camera file in presentation order from a start time, for
// measurements that read brightness only: nothing is scaled or converted to RGB. Owned and used
// by one thread.
class FrameReader {
public:
    struct Options {
        // Decoder threads. Measurements keep to one so that six players keep their cores.
        int threads = 1;
        // Leaves out H.264 deblocking: cheaper, and the pictures differ a little from the shown ones.
        bool skipLoopFilter = false;
    };
    enum class Result { frame, endOfFile, error };

    // Opens `path`, which must be a regular file (a FIFO or device is never opened), to give its
    // pictures from `start` seconds after its first picture on; those before are decoded and
    // passed over. Check `hasVideo()` and `ok()`.
    FrameReader(const QString& path, double start, Options options);

    // The file opened and holds a video track.
    bool hasVideo() const { return stream_ >= 0; }
    // It has a decoder too, so `next()` can give pictures.
    bool ok() const { return codec_ != nullptr; }
    QString error() const { return error_; }

    // Decodes the next picture. A damaged stretch is skipped while the decoder can go on; `error`
    // means it cannot, `endOfFile` that every picture has been given.
    Result next();
    // The current picture's time in seconds after the file's first picture.
    double time() const { return time_; }
    // The current picture's luma plane; full-range sources are remapped to video range here, so
    // pictures that are passed over cost nothing. nullopt when the picture has no 8-bit luma plane.
    std::optional<LumaPlane> luma();

private:
    Result decode();

    QString error_;
    av::Format format_;
    av::Codec codec_;
    av::Packet packet_ = av::makePacket();
    av::Frame frame_ = av::makeFrame();
    int stream_ = -1;
    double tick_ = 0;          // seconds per stream tick
    int64_t first_ = 0;        // stream ticks of the first picture
    double start_ = 0;
    double time_ = 0;
    bool draining_ = false;    // no more packets: the decoder is giving what it holds
    QString readError_;        // why the packets stopped early, reported once the decoder is drained
    std::vector<uint8_t> remapped_;  // the current picture's luma in video range, full-range sources only
};
