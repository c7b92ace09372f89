#pragma once
#include <QImage>
#include <array>
#include <cstdint>

// A colour correction as three 256-entry lookup tables (red, green, blue) on the encoded 8-bit
// channel values, without colour management. Tables are plain values, safe to share between
// threads.
class ColorCurve {
public:
    using Tables = std::array<std::array<uint8_t, 256>, 3>;
    // Per channel (red, green, blue) the c0, c1, c2 of out = c0 + c1 x + c2 x² on [0, 1].
    using Coefficients = std::array<std::array<double, 3>, 3>;

    static Tables identity();
    // Whether every table maps each value to itself, so applying them changes nothing.
    static bool isIdentity(const Tables& tables);
    // Each entry is the polynomial at value / 255, clamped to [0, 1] and rounded to 8 bits.
    static Tables polynomial(const Coefficients& coefficients);
    // Maps the colour channels of a 32-bit image in place, keeping its alpha. Meant for opaque
    // pictures (RGB32 or ARGB32); other formats are converted to RGB32 first.
    static void apply(const Tables& tables, QImage& image);
};
