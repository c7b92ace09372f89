/*
 * Shrinks a planar picture by averaging boxes of samples and converts the averages to RGB. For
 * each output row, the source rows it covers are first added up column by column, then the column
 * sums are added across each output pixel's span and divided by the box's area. Luma and chroma
 * have separate spans, because chroma planes hold half as many samples each way. Spans and sum
 * buffers are kept as shared state between calls and rebuilt when the crop or the output size
 * changes.
 */
#include "support/BoxScaler.h"

#include "media/FrameScaler.h"

#include <algorithm>

namespace {
// Luma has yOffset subtracted and is then scaled by y; the other factors weigh the centred chroma
// values for red, green and blue.
struct Coefficients {
    float y, yOffset, rv, gu, gv, bu;
};

// Y'CbCr to R'G'B' as swscale does it for the frame's tags: BT.709 when tagged so, else BT.601;
// limited range unless tagged full.
Coefficients coefficientsOf(const AVFrame* frame) {
    const bool full = frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P;
    const bool bt709 = frame->colorspace == AVCOL_SPC_BT709;
    const float kr = bt709 ? 0.2126f : 0.299f, kb = bt709 ? 0.0722f : 0.114f, kg = 1 - kr - kb;
    // Limited range puts black at 16 and white at 235, so luma is stretched by 255/219: (235 - 16)
    // * 255 / 219 = 255. Chroma spans 224 steps instead.
    const float y = full ? 1.0f : 255.0f / 219.0f, c = full ? 1.0f : 255.0f / 224.0f;
    return {y, full ? 0.0f : 16.0f, 2 * (1 - kr) * c, -2 * (1 - kb) * kb / kg * c, -2 * (1 - kr) * kr / kg * c,
            2 * (1 - kb) * c};
}

// Adding a half before the cut to an integer rounds to nearest, and the clamp comes first because
// converting an out-of-range float is undefined.
uint8_t clamp8(float v) { return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

// Adds rows [begin, end) of a plane into `sums`, column by column (vectorised by the compiler).
[[gnu::optimize("O3")]] void addRows(const uint8_t* plane, int stride, int begin, int end, int from, int width,
                                     uint16_t* __restrict sums) {
    std::fill(sums, sums + width, uint16_t(0));
    for (int r = begin; r < end; ++r) {
        const uint8_t* __restrict row = plane + ptrdiff_t(r) * stride + from;
        for (int x = 0; x < width; ++x) sums[x] = uint16_t(sums[x] + row[x]);
    }
}

// The sum of `sums` over a span, relative to `from`.
template <typename Span>
uint32_t spanSum(const uint16_t* sums, Span span, int from) {
    uint32_t sum = 0;
    for (int x = span.begin - from; x < span.end - from; ++x) sum += sums[x];
    return sum;
}
}  // namespace

bool BoxScaler::handles(const AVFrame* frame, QRect source, QSize size) {
    if (!frame || !frame->data[0] || !frame->data[1] || !frame->data[2] || size.isEmpty()) return false;
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P) return false;
    source = source.intersected(QRect(0, 0, frame->width, frame->height));
    // The strict limit of 255 leaves room for the one row that scale may add when it moves the
    // crop to an even start. A box then has at most 255 rows, and 255 * 255 = 65025 fits a 16-bit
    // sum.
    return source.width() >= 2 * size.width() && source.height() >= 2 * size.height() &&
           source.height() < 255 * size.height();
}

// Splits a length into adjoining spans whose sizes differ by at most one: 10 samples over 4
// outputs give 0-2, 2-5, 5-7 and 7-10, ends excluded. The product is taken in 64 bits so that it
// cannot overflow, and a span keeps at least one sample because its size is later a divisor.
std::vector<BoxScaler::Span> BoxScaler::spans(int from, int length, int count) {
    std::vector<Span> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int begin = from + int(int64_t(i) * length / count);
        const int end = from + int(int64_t(i + 1) * length / count);
        out[size_t(i)] = {begin, std::max(end, begin + 1)};
    }
    return out;
}

QImage BoxScaler::scale(const AVFrame* frame, QRect source, QSize size) {
    if (!handles(frame, source, size)) return {};
    // Crop on whole chroma samples.
    source = source.intersected(QRect(0, 0, frame->width, frame->height));
    // Clearing the lowest bit moves an odd start back by one while the far edge stays: x 5 with
    // width 100 becomes x 4 with width 101.
    const int x = source.x() & ~1, y = source.y() & ~1;
    source = QRect(x, y, source.right() + 1 - x, source.bottom() + 1 - y);
    // Pixel format and colour tags are not part of this test, as the spans depend on geometry
    // alone.
    if (source != source_ || size != size_) {
        source_ = source;
        size_ = size;
        columns_ = spans(source.x(), source.width(), size.width());
        rows_ = spans(source.y(), source.height(), size.height());
        // Rounding up keeps the last chroma sample when the crop has an odd width.
        chromaColumns_ = spans(source.x() / 2, (source.width() + 1) / 2, size.width());
        chromaRows_ = spans(source.y() / 2, (source.height() + 1) / 2, size.height());
        lumaSum_.assign(size_t(source.width()), 0);
        uSum_.assign(size_t(source.width() + 1) / 2, 0);
        vSum_.assign(size_t(source.width() + 1) / 2, 0);
    }
    QImage image = FrameScaler::paddedImage(size);
    if (image.isNull()) return {};
    const Coefficients k = coefficientsOf(frame);
    const int chromaX = source.x() / 2, chromaWidth = (source.width() + 1) / 2;
    for (int j = 0; j < size.height(); ++j) {
        // Boxes of at most 255 rows fit the 16-bit column sums.
        const Span rows = rows_[size_t(j)], chromaRows = chromaRows_[size_t(j)];
        // addRows clears its buffer first, so nothing carries over from the previous output row.
        addRows(frame->data[0], frame->linesize[0], rows.begin, rows.end, source.x(), source.width(), lumaSum_.data());
        addRows(frame->data[1], frame->linesize[1], chromaRows.begin, chromaRows.end, chromaX, chromaWidth, uSum_.data());
        addRows(frame->data[2], frame->linesize[2], chromaRows.begin, chromaRows.end, chromaX, chromaWidth, vSum_.data());
        const float lumaRows = float(rows.end - rows.begin), chromaRowCount = float(chromaRows.end - chromaRows.begin);
        auto* out = reinterpret_cast<uint32_t*>(image.scanLine(j));
        for (int i = 0; i < size.width(); ++i) {
            const Span c = columns_[size_t(i)], cc = chromaColumns_[size_t(i)];
            const float luma =
                (float(spanSum(lumaSum_.data(), c, source.x())) / (lumaRows * float(c.end - c.begin)) - k.yOffset) * k.y;
            const float chromaCount = chromaRowCount * float(cc.end - cc.begin);
            // Chroma is stored around 128, so subtracting it makes a colourless pixel 0 and leaves
            // red, green and blue equal to the luma.
            const float u = float(spanSum(uSum_.data(), cc, chromaX)) / chromaCount - 128.0f;
            const float v = float(spanSum(vSum_.data(), cc, chromaX)) / chromaCount - 128.0f;
            // The top byte is a full alpha, followed by red, green and blue down to the lowest
            // byte.
            out[i] = 0xff000000u | uint32_t(clamp8(luma + k.rv * v)) << 16 |
                     uint32_t(clamp8(luma + k.gu * u + k.gv * v)) << 8 | clamp8(luma + k.bu * u);
        }
    }
    return image;
}
