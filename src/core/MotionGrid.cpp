#include "core/MotionGrid.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr double kStep = 0.25;     // seconds between two taken pictures
constexpr double kSlack = 0.0001;  // seconds a picture may be early and still count as on time
}  // namespace

void LumaGrid::fill(const LumaPlane& p) {
    const int64_t w = p.width, h = p.height;
    std::array<int, 2 * columns> xs;
    for (int i = 0; i < 2 * columns; ++i) xs[size_t(i)] = int(i * w / (2 * columns));
    uint8_t* out = cells_.data();
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row0 = p.data + std::ptrdiff_t(2 * r * h / (2 * rows)) * p.stride;
        const uint8_t* row1 = p.data + std::ptrdiff_t((2 * r + 1) * h / (2 * rows)) * p.stride;
        for (int c = 0; c < columns; ++c) {
            const int x0 = xs[size_t(2 * c)], x1 = xs[size_t(2 * c + 1)];
            *out++ = uint8_t((row1[x1] + row1[x0] + row0[x0] + row0[x1]) >> 2);
        }
    }
}

double LumaGrid::change(const LumaGrid& before, const LumaGrid& after) {
    int64_t sum = 0;
    for (size_t i = 0; i < size_t(cells); ++i) sum += std::abs(int(after.cells_[i]) - int(before.cells_[i]));
    return changeOfSum(sum);
}

double LumaGrid::changeOfSum(int64_t sum) {
    return std::round(double(sum) / cells * 255 / 219 * 100) / 100;
}

bool QuarterSteps::take(double t) {
    if (!(t >= next_ - kSlack)) return false;
    const double limit = t + kSlack;
    if (next_ > limit) return true;
    // Steps counted, not walked: a damaged time far ahead must not cost a loop per step.
    next_ += (std::floor((limit - next_) / kStep) + 1) * kStep;
    if (next_ <= limit) next_ += kStep;                             // rounding in the division
    if (next_ <= limit) next_ = std::nextafter(limit, HUGE_VAL);    // beyond a double's precision
    return true;
}
