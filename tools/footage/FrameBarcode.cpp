/*
 * Writes a frame number as black and white cells and reads it back from a possibly scaled or
 * blurred picture. Drawing and reading share cellBegin() for the geometry and cellsOf() for the
 * cell pattern, so a change to either applies to both. Reading averages each cell, compares it
 * with the two guard cells and accepts the number if encoding it again gives the same cells.
 */
#include "FrameBarcode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

// Neighbouring cells share a boundary, so rounding leaves no gap or overlap: at width 1448 cells
// begin at 0, 72, 144 and the last ends at 1448.
int cellBegin(int cell, int width) { return int(int64_t(cell) * width / FrameBarcode::kCells); }

// Cell values left to right, 1 for white.
std::array<int, FrameBarcode::kCells> cellsOf(int64_t frame) {
    const auto value = uint32_t(frame) & 0xFFFF;
    const int parity = std::popcount(value) & 1;
    std::array<int, FrameBarcode::kCells> c{};
    c[0] = 1;
    c[1] = 0;
    for (int b = 0; b < FrameBarcode::kBits; ++b) c[2 + b] = (value >> (FrameBarcode::kBits - 1 - b)) & 1;
    // The value 7 has three set bits, so this cell is 1 and the next 0.
    c[18] = parity;
    c[19] = 1 - parity;
    return c;
}

}  // namespace

// An even height lets the strip cover whole chroma rows: 1080 gives 67, lowered to 66.
int FrameBarcode::stripHeight(int height) { return std::max(4, (height / 16) & ~1); }

void FrameBarcode::draw(uint8_t* luma, int width, int height, int stride, int64_t frame) {
    const auto cells = cellsOf(frame);
    const int rows = std::min(height, stripHeight(height));
    for (int k = 0; k < kCells; ++k) {
        const int x0 = cellBegin(k, width), x1 = cellBegin(k + 1, width);
        for (int y = 0; y < rows; ++y)
            std::fill(luma + y * stride + x0, luma + y * stride + x1, cells[k] ? kWhite : kBlack);
    }
}

int FrameBarcode::read(const uint8_t* luma, int width, int height, int stride) {
    if (!luma || width < 2 * kCells || height < 8) return -1;
    // The middle of the strip: its nominal height is height / 16 at any scale.
    const int y0 = height / 64, y1 = std::max(y0 + 1, height * 3 / 64);
    std::array<int, kCells> mean{};
    for (int k = 0; k < kCells; ++k) {
        const int x0 = cellBegin(k, width), x1 = cellBegin(k + 1, width);
        // Skips a quarter of the cell on each side, where scaling and coding blur the edges.
        const int inset = (x1 - x0) / 4;
        const int a = x0 + inset, b = std::max(a + 1, x1 - inset);
        int64_t sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = a; x < b; ++x) sum += luma[y * stride + x];
        mean[k] = int(sum / (int64_t(b - a) * (y1 - y0)));
    }
    const int white = mean[0], black = mean[1];
    if (white - black < 48) return -1;
    // With guards at 235 and 16 the threshold is 125 and the margin 54, so means from 72 to 178
    // count as unreadable.
    const int threshold = (white + black) / 2, margin = (white - black) / 4;
    std::array<int, kCells> bits{};
    for (int k = 0; k < kCells; ++k) {
        if (std::abs(mean[k] - threshold) < margin) return -1;
        bits[k] = mean[k] > threshold;
    }
    uint32_t value = 0;
    for (int b = 0; b < kBits; ++b) value = value << 1 | uint32_t(bits[2 + b]);
    return cellsOf(value) == bits ? int(value) : -1;
}

int FrameBarcode::read(const QImage& picture) {
    if (picture.isNull()) return -1;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    return read(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()));
}
