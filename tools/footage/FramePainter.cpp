/*
 * Computes a camera's fixed colours and viewing angle once, then paints frames into planes the
 * caller owns. paint() works from back to front: ground, barcode, label, each overwriting what
 * lies below. paintBlock() and stretchToFullRange() change an already painted picture; the stretch
 * belongs last, because the other steps write limited-range values. Chroma planes have half the
 * width and height, so overlays use even luma coordinates to cover whole chroma samples.
 */
#include "FramePainter.h"

#include "BitmapFont.h"
#include "FrameBarcode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCellMetres = 4;
constexpr double kViewMetres = 24;  // ground shown across the picture's height

struct Look {
    const char* key;
    double mount;
    double r, g, b;  // base colour, 0..1
};

// Angles are added to the car's heading, so positive ones look to the right.
const Look kLooks[] = {
    {"front", 0, 0.25, 0.45, 0.95},           {"back", 180, 0.90, 0.25, 0.25},
    {"left_pillar", -60, 0.25, 0.80, 0.35},   {"left_repeater", -135, 0.95, 0.75, 0.20},
    {"right_pillar", 60, 0.70, 0.35, 0.90},   {"right_repeater", 135, 0.20, 0.80, 0.85},
};
// Used for a camera key not in the table: neutral grey, looking ahead.
const Look kUnknown = {"", 0, 0.6, 0.6, 0.6};

uint8_t clampByte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Ground coordinates in grid cells, fixed point with 16 fraction bits; only the low bits (the
// fraction and the cell parity) are used, so wrapping modulo 2^32 is harmless.
constexpr uint32_t kOne = 1u << 16;
// Negative positions wrap to the right fraction: -0.25 becomes -16384, whose low 16 bits are
// 49152, or 0.75. The fmod keeps the product small enough for exact fixed-point conversion.
uint32_t toFixed(double cells) { return uint32_t(int64_t(std::llround(std::fmod(cells, 32768.0) * kOne))); }

}  // namespace

FramePainter::FramePainter(const QString& camera, int width, int height)
    : width_(width), height_(height), name_(camera.toUpper().toLatin1()) {
    const Look* look = &kUnknown;
    for (const Look& l : kLooks)
        if (camera == QLatin1String(l.key)) look = &l;
    mount_ = look->mount;
    // BT.709, limited range.
    const double y = 0.2126 * look->r + 0.7152 * look->g + 0.0722 * look->b;
    // The divisors, 2 * (1 - 0.0722) and 2 * (1 - 0.2126), scale the colour differences to
    // -0.5..0.5.
    const double cb = (look->b - y) / 1.8556, cr = (look->r - y) / 1.5748;
    // The ground runs from 35% to 130% of the base brightness, capped at white. The unknown
    // camera's 0.6 grey gives 62 and 187.
    shadeA_ = clampByte(16 + 219 * y * 0.35);
    shadeB_ = clampByte(16 + 219 * std::min(1.0, y * 1.3));
    u_ = clampByte(128 + 224 * cb * 0.8);
    v_ = clampByte(128 + 224 * cr * 0.8);
}

void FramePainter::paint(const Planes& p, int64_t frame, const DriveScript::Pose& pose) const {
    paintGround(p, pose);
    FrameBarcode::draw(p.y, width_, height_, p.strideY, frame);
    const int stripRows = std::min(height_, FrameBarcode::stripHeight(height_));
    // Neutral chroma removes the camera's tint from the strip, so its cells stay grey after
    // conversion to RGB.
    for (int cy = 0; cy < stripRows / 2; ++cy) {
        std::memset(p.u + cy * p.strideU, 128, size_t(width_ / 2));
        std::memset(p.v + cy * p.strideV, 128, size_t(width_ / 2));
    }
    paintLabel(p, frame);
}

void FramePainter::paintGround(const Planes& p, const DriveScript::Pose& pose) const {
    const double ppm = height_ / kViewMetres;
    const double look = (pose.heading + mount_) * kPi / 180;
    // Screen up is the camera's looking direction; one pixel right/down in ground cells.
    const double fe = std::sin(look), fn = std::cos(look);
    // The right direction is the looking direction turned clockwise by 90 degrees: looking north
    // (0, 1) gives east (1, 0).
    const double re = fn, rn = -fe;
    const double scale = 1 / (ppm * kCellMetres);
    const double carE = pose.east / kCellMetres, carN = pose.north / kCellMetres;
    // A negative step wraps as unsigned; the additions below wrap the same way, so the low bits
    // stay correct.
    const uint32_t stepE = uint32_t(int64_t(std::llround(re * scale * kOne)));
    const uint32_t stepN = uint32_t(int64_t(std::llround(rn * scale * kOne)));
    // Locals, so the byte stores cannot alias them and the row loop vectorizes.
    const int base = shadeA_, amp = shadeB_ - shadeA_;
    const int w = width_, h = height_;
    for (int y = 0; y < h; ++y) {
        const double dx = -w / 2.0, dy = y - h / 2.0;
        // Starts each row from the exact position, so the rounding of the step cannot build up
        // down the picture. The car is at the centre, and dy is subtracted because rows count
        // downwards.
        const uint32_t e0 = toFixed(carE + (dx * re - dy * fe) * scale);
        const uint32_t n0 = toFixed(carN + (dx * rn - dy * fn) * scale);
        uint8_t* row = p.y + y * p.strideY;
        for (int x = 0; x < w; ++x) {
            // Triangle waves across and along: soft ridges on the cell borders. Smooth ground
            // keeps the files small whatever the sub-pixel motion.
            const int te = std::abs(int((e0 + uint32_t(x) * stepE) & (kOne - 1)) - int(kOne / 2));
            const int tn = std::abs(int((n0 + uint32_t(x) * stepN) & (kOne - 1)) - int(kOne / 2));
            // Each wave runs from 0 in mid-cell to 32768 on a border. Their sum reaches 65536 at a
            // grid corner, where the shift yields the full amp, so the result stays between the
            // two shades.
            row[x] = uint8_t(base + ((amp * (te + tn)) >> 16));
        }
    }
    // Chroma is flat; the grid exists in luma alone.
    for (int cy = 0; cy < height_ / 2; ++cy) {
        std::memset(p.u + cy * p.strideU, u_, size_t(width_ / 2));
        std::memset(p.v + cy * p.strideV, v_, size_t(width_ / 2));
    }
}

void FramePainter::paintLabel(const Planes& p, int64_t frame) const {
    const QByteArray text = name_ + ' ' + QByteArray::number(qlonglong(frame));
    // Text grows with the picture: a height of 938 gives scale 5 and a padding of 10.
    const int scale = std::max(1, height_ / 160);
    const int pad = scale * 2;
    const int x = pad, y = std::min(height_, FrameBarcode::stripHeight(height_)) + pad;
    // A dark box behind the text, in even coordinates so luma and chroma agree.
    const int x1 = std::min(width_, x + BitmapFont::textWidth(int(text.size()), scale) + pad) & ~1;
    const int y0 = (y - pad / 2) & ~1;
    const int y1 = std::min(height_, y + BitmapFont::kGlyphHeight * scale + pad) & ~1;
    for (int py = y0; py < y1; ++py) std::memset(p.y + py * p.strideY, 24, size_t(x1));
    for (int cy = y0 / 2; cy < y1 / 2; ++cy) {
        std::memset(p.u + cy * p.strideU, 128, size_t(x1 / 2));
        std::memset(p.v + cy * p.strideV, 128, size_t(x1 / 2));
    }
    // Drawn after the box, which would otherwise cover it.
    BitmapFont::draw(p.y, width_, height_, p.strideY, x, y, scale, text, 230);
}

void FramePainter::paintBlock(const Planes& p, double progress) const {
    // Limited to the picture's width, and even so that side / 2 chroma samples match it.
    const int side = std::max(2, std::min(width_, height_ / 4)) & ~1;
    // Progress covers the free width, so 1 puts the block against the right border: at 1448 x 938
    // the side is 234 and 0.5 gives 607, lowered to 606.
    const int x0 = int(std::lround(std::clamp(progress, 0.0, 1.0) * (width_ - side))) & ~1;
    const int y0 = ((height_ - side) / 2) & ~1;
    for (int y = y0; y < y0 + side; ++y) std::memset(p.y + y * p.strideY + x0, 220, size_t(side));
    for (int cy = y0 / 2; cy < (y0 + side) / 2; ++cy) {
        std::memset(p.u + cy * p.strideU + x0 / 2, 128, size_t(side / 2));
        std::memset(p.v + cy * p.strideV + x0 / 2, 128, size_t(side / 2));
    }
}

void FramePainter::stretchToFullRange(const Planes& p) const {
    uint8_t luma[256], chroma[256];
    for (int v = 0; v < 256; ++v) {
        // Maps 16 to 0 and 235 to 255; values outside that range are clamped.
        luma[v] = clampByte((v - 16) * 255.0 / 219.0);
        chroma[v] = clampByte(128 + (v - 128) * 255.0 / 224.0);
    }
    // Works in place, so a second call would stretch the picture again. Padding bytes beyond the
    // width are left alone.
    for (int y = 0; y < height_; ++y)
        for (uint8_t* row = p.y + y * p.strideY; row < p.y + y * p.strideY + width_; ++row) *row = luma[*row];
    for (int cy = 0; cy < height_ / 2; ++cy) {
        for (int x = 0; x < width_ / 2; ++x) {
            p.u[cy * p.strideU + x] = chroma[p.u[cy * p.strideU + x]];
            p.v[cy * p.strideV + x] = chroma[p.v[cy * p.strideV + x]];
        }
    }
}
