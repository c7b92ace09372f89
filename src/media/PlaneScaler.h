#pragma once
#include <QSize>
#include <cstdint>
#include <vector>

// Scales one 8-bit plane bilinearly, as libyuv's bilinear filter does (within a level or two).
// Where the processor has AVX-512 VBMI and the picture shrinks by less than four times across,
// each row is filtered sixteen samples at a time by one byte permutation out of a 64-byte window,
// from a table of positions and weights made once per width: libyuv's column filter takes one
// sample at a time, and on the wall's quad cells it was the most of the conversion. Elsewhere
// libyuv scales. One thread at a time.
class PlaneScaler {
public:
    void scale(const uint8_t* from, int fromStride, QSize fromSize, uint8_t* to, int toStride, QSize toSize);

    // Whether this processor takes the fast path at all (for tests and benchmarks).
    static bool fast();

private:
    // Sixteen output samples a block: where its window starts in the row, the window's byte each
    // sample and its right neighbour come from, and their weights (out of 256).
    struct Columns {
        int from = 0, to = 0;
        bool usable = false;  // every block's samples lie within its window
        std::vector<int> start;
        std::vector<uint8_t> picks;     // 64 a block: left samples in even bytes 0..30, right ones in 32..62
        std::vector<uint16_t> weights;  // 32 a block: left weights, then right ones
    };
    const Columns& columns(int from, int to);

    std::vector<Columns> columns_;  // a few widths: a frame's luma and chroma, a new size
    std::vector<uint8_t> row_;      // two rows mixed
};
