#pragma once
#include "media/Av.h"
#include "media/FrameScaler.h"
#include "media/PlaneScaler.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

// Converts 8-bit 4:2:0 pictures (the cameras' yuv420p, also full range) to 32-bit images
// (QImage::Format_RGB32, padded as `FrameScaler::paddedImage`) at a size: the planes are scaled
// bilinearly (`PlaneScaler`), reading only the rows and columns the filter needs, so a cold
// picture costs a fraction of swscale's scaling; swscale then turns them to RGB unscaled, with
// the picture's own matrix and range (libyuv's BT.709 tables are off by a few levels in blue).
// Pictures of other formats give a null image: `FrameScaler` does those. One thread at a time.
class YuvScaler {
public:
    // The part `source` of `frame` (coded pixels, clipped to the picture, its corner taken to
    // whole chroma samples) at `size`.
    QImage scale(const AVFrame* frame, QRect source, QSize size);

private:
    FrameScaler toRgb_;
    PlaneScaler planes_;
    av::Frame scaled_ = av::makeFrame();  // the scaled planes, in the buffers below
    std::vector<uint8_t> y_, u_, v_;
};
