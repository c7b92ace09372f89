#pragma once
#include <QImage>
#include <cstdint>

// The frame number as a row of 20 black and white cells across the picture's top edge, readable
// after lossy coding and scaling (down to about 1/4 of 1448 x 938). The cells, left to right:
// white and black guards, 16 bits of the number (most significant first, white = 1), an even
// parity bit over them and its complement. The strip is stripHeight(height) rows high and the
// cells split the full width evenly.
class FrameBarcode {
public:
    static constexpr int kCells = 20;
    static constexpr int kBits = 16;  // numbers are written modulo 65536
    static constexpr uint8_t kBlack = 16;
    static constexpr uint8_t kWhite = 235;

    static int stripHeight(int height);
    // Draws the strip into a luma plane.
    static void draw(uint8_t* luma, int width, int height, int stride, int64_t frame);
    // The number in a picture, or -1 when no strip can be read there (too small, too little
    // contrast, a cell neither black nor white, or a parity mismatch). The picture must show the
    // whole frame, its top edge at the top; any scale, any image format.
    static int read(const QImage& picture);
    static int read(const uint8_t* luma, int width, int height, int stride);
};
