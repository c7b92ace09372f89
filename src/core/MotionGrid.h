#pragma once
#include "media/FrameReader.h"

#include <array>
#include <cstdint>

// The coarse brightness grid that motion is measured on: 96 x 54 cells, row by row, each the
// mean (rounded down) of four luma samples of one picture.
class LumaGrid {
public:
    static constexpr int columns = 96;
    static constexpr int rows = 54;
    static constexpr int cells = columns * rows;

    // Cell (r, c) from the samples at rows floor(2r H / 108), floor((2r + 1) H / 108) and columns
    // floor(2c W / 192), floor((2c + 1) W / 192) of a W x H plane.
    void fill(const LumaPlane& plane);
    uint8_t cell(int r, int c) const { return cells_[size_t(r * columns + c)]; }

    // The change from `before` to `after`: the mean absolute cell difference stretched from video
    // range to full range (x 255 / 219), so 255 is black to white everywhere; two decimals.
    static double change(const LumaGrid& before, const LumaGrid& after);
    // The same from the sum of absolute cell differences.
    static double changeOfSum(int64_t sum);

private:
    std::array<uint8_t, cells> cells_{};
};

// Which pictures a reading takes: the first at or after each quarter second of the grid that
// starts at `start`. A picture late by more than a step skips the steps it missed.
class QuarterSteps {
public:
    explicit QuarterSteps(double start) : next_(start) {}
    // Whether the picture at `t` (seconds, in order) is taken; a taken one moves to the next step.
    bool take(double t);

private:
    double next_;
};
