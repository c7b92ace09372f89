/*
 * Works out times as fractions in 128-bit integers, so neither a product nor a sum of two 64-bit
 * values overflows on the way. Addition and subtraction share one path: numeric times are brought
 * to one timescale, combined and narrowed back to 64 bits, while other kinds are settled by kind
 * alone. Comparison skips the common timescale and cross-multiplies, so it stays exact where
 * addition has to round.
 */
#include "media/MediaTime.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace {
using Kind = MediaTime::Kind;

// The exact common timescale of two times, or 0 when it does not fit in 32 bits.
int32_t commonScale(int32_t a, int32_t b) {
    // Two 32-bit scales have a common multiple below 2^63, so this cannot overflow. Scales 600000
    // and 90000 give 1800000.
    const int64_t lcm = std::lcm(int64_t(a), int64_t(b));
    return lcm <= std::numeric_limits<int32_t>::max() ? int32_t(lcm) : 0;
}

// a and b at one timescale (exact when possible, else at the finer scale, rounded).
void align(MediaTime a, MediaTime b, __int128& va, __int128& vb, int32_t& scale) {
    scale = commonScale(a.timescale(), b.timescale());
    // At the finer scale only the coarser time is rounded; the finer one passes through unchanged.
    if (scale == 0) scale = std::max(a.timescale(), b.timescale());
    const MediaTime ca = a.convertScale(scale), cb = b.convertScale(scale);
    va = ca.value();
    vb = cb.value();
}

// A result outside 64 bits becomes the infinity of its sign instead of wrapping round.
MediaTime fromWide(__int128 value, int32_t scale) {
    if (value > std::numeric_limits<int64_t>::max()) return MediaTime::positiveInfinity();
    if (value < std::numeric_limits<int64_t>::min()) return MediaTime::negativeInfinity();
    return MediaTime(int64_t(value), scale);
}

// The sum of two non-numeric-aware kinds, following the usual extended-real rules.
Kind sumKind(Kind a, Kind b, bool subtract) {
    // Invalid outweighs indefinite, and both outweigh the infinities, so the order of these two
    // tests matters.
    if (a == Kind::invalid || b == Kind::invalid) return Kind::invalid;
    if (a == Kind::indefinite || b == Kind::indefinite) return Kind::indefinite;
    if (subtract) {
        // Subtracting is adding the opposite: +inf - +inf turns into +inf + -inf, which ends as
        // indefinite below.
        if (b == Kind::positiveInfinity) b = Kind::negativeInfinity;
        else if (b == Kind::negativeInfinity) b = Kind::positiveInfinity;
    }
    const bool aInf = a != Kind::numeric, bInf = b != Kind::numeric;
    if (aInf && bInf) return a == b ? a : Kind::indefinite;
    // One side is infinite here, because combine() comes this way only when an operand is not
    // numeric.
    return aInf ? a : b;
}

MediaTime ofKind(Kind kind) {
    switch (kind) {
    case Kind::positiveInfinity: return MediaTime::positiveInfinity();
    case Kind::negativeInfinity: return MediaTime::negativeInfinity();
    case Kind::indefinite: return MediaTime::indefinite();
    default: return MediaTime();
    }
}

MediaTime combine(MediaTime a, MediaTime b, bool subtract) {
    if (!a.isNumeric() || !b.isNumeric()) return ofKind(sumKind(a.kind(), b.kind(), subtract));
    __int128 va, vb;
    int32_t scale;
    align(a, b, va, vb, scale);
    return fromWide(subtract ? va - vb : va + vb, scale);
}
}  // namespace

MediaTime MediaTime::fromSeconds(double seconds, int32_t preferredTimescale) {
    if (std::isnan(seconds) || preferredTimescale <= 0) return MediaTime();
    if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : negativeInfinity();
    // One 36th of a second at 600000 is 16666.67 units and becomes 16667.
    const long double scaled = std::nearbyint((long double)seconds * preferredTimescale);
    if (scaled > (long double)std::numeric_limits<int64_t>::max()) return positiveInfinity();
    if (scaled < (long double)std::numeric_limits<int64_t>::min()) return negativeInfinity();
    return MediaTime(int64_t(scaled), preferredTimescale);
}

double MediaTime::seconds() const {
    switch (kind_) {
    case Kind::numeric: return double(value_) / double(timescale_);
    case Kind::positiveInfinity: return std::numeric_limits<double>::infinity();
    case Kind::negativeInfinity: return -std::numeric_limits<double>::infinity();
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

MediaTime MediaTime::convertScale(int32_t timescale) const {
    // A target scale of zero or less also leaves the time as it is.
    if (!isNumeric() || timescale <= 0 || timescale == timescale_) return *this;
    const __int128 num = __int128(value_) * timescale;
    // Division truncates towards zero and the remainder takes the sign of the numerator. For -3/2
    // at scale 1, q is -1 and r is -1; twice 1 reaches 2, so q becomes -2.
    __int128 q = num / timescale_, r = num % timescale_;
    // Round half away from zero.
    if (2 * (r < 0 ? -r : r) >= timescale_) q += num < 0 ? -1 : 1;
    return fromWide(q, timescale);
}

MediaTime operator+(MediaTime a, MediaTime b) { return combine(a, b, false); }
MediaTime operator-(MediaTime a, MediaTime b) { return combine(a, b, true); }

std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b) {
    auto rank = [](Kind k) {
        switch (k) {
        case Kind::negativeInfinity: return 0;
        case Kind::numeric: return 1;
        case Kind::positiveInfinity: return 2;
        case Kind::indefinite: return 3;
        default: return 4;
        }
    };
    // Two times of the same non-numeric kind compare equal, so invalid == invalid holds, unlike
    // NaN.
    if (a.kind() != b.kind() || !a.isNumeric()) return rank(a.kind()) <=> rank(b.kind());
    // Cross-multiplied, exact for any two timescales.
    return __int128(a.value()) * b.timescale() <=> __int128(b.value()) * a.timescale();
}
