#pragma once
#include "media/Av.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

// Converts 4:2:0 pictures (8-bit, the cameras' yuv420p) to 32-bit BGRA images at a size at least
// half as small each way, in one pass: every output pixel is the average of the box of luma
// samples it covers (each read once) and of the chroma samples under it. Cheaper than swscale's
// two-pass filters for the wall's reductions, and free of the aliasing of its fast modes. Keeps
// its column spans between calls of one shape. One thread at a time.
class BoxScaler {
public:
    // Whether `frame` and a reduction from `source` to `size` are what this scaler does.
    static bool handles(const AVFrame* frame, QRect source, QSize size);
    // The part `source` of `frame` (coded pixels, clipped to the picture) at `size`; a null
    // image when not handled.
    QImage scale(const AVFrame* frame, QRect source, QSize size);

private:
    struct Span {
        int begin = 0, end = 0;  // source columns or rows [begin, end)
    };
    static std::vector<Span> spans(int from, int length, int count);

    QRect source_;
    QSize size_;
    std::vector<Span> columns_, rows_, chromaColumns_, chromaRows_;
    std::vector<uint16_t> lumaSum_, uSum_, vSum_;  // one output row's sums of each source column
};
