#pragma once
#include "media/Av.h"

#include <QImage>
#include <QRect>

// Converts decoded pictures to 32-bit BGRA images (QImage::Format_RGB32) at the size they are
// shown, keeping its conversion context between calls of the same shape. One thread at a time.
class FrameScaler {
public:
    // `flags`: swscale's filter (bilinear unless told; the wall's views use fast bilinear).
    explicit FrameScaler(int flags = SWS_BILINEAR) : flags_(flags) {}

    // The part `source` of `frame` (in its coded pixels, clipped to the picture) scaled to `size`.
    // A null image when there is nothing to convert.
    QImage scale(const AVFrame* frame, QRect source, QSize size);
    // The whole picture at `size`.
    QImage scale(const AVFrame* frame, QSize size);

    // An image of `size` that swscale may write into: room past each row and after the last.
    static QImage paddedImage(QSize size);

private:
    const int flags_;
    av::Sws sws_;
    struct Shape {
        int format = -1, width = 0, height = 0, outWidth = 0, outHeight = 0, space = -1, range = -1;
        bool operator==(const Shape&) const = default;
    } shape_;
};
