/*
 * Shrinks a plane in two steps per output row: two source rows are mixed into one, then that row
 * is filtered across from a precomputed table. Both directions take their positions and weights
 * from the same function. The table is cached by source and target width, and libyuv does the
 * whole job when the processor, the sizes or the table rule the fast path out.
 */
#include "media/PlaneScaler.h"

#include <libyuv/planar_functions.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZT_PLANE_SCALER_VBMI 1
#endif

namespace {
constexpr int kBlock = 16;
constexpr int kWindow = 64;

// Where output sample `i` of `to` lies between two of `from` (centres aligned, edges held): the
// left one and the weight of the right one, out of 256.
std::pair<int, int> sampleAt(int i, int from, int to) {
    // Going from 1920 to 1280, sample 0 lies at 0.25 and gives left 0, weight 64; sample 1 lies at
    // 1.75 and gives left 1, weight 192.
    const double x = std::clamp((i + 0.5) * from / to - 0.5, 0.0, double(from - 1));
    int left = int(x);
    int weight = int(std::lround((x - left) * 256));
    // A full weight is the next sample with weight 0, which keeps weights within 0 to 255.
    if (weight == 256) ++left, weight = 0;
    // The last source sample has no right neighbour. Weight 0 here also keeps scale() from mixing
    // in a row below the last one.
    if (left >= from - 1) left = from - 1, weight = 0;
    return {left, weight};
}

#ifdef ZT_PLANE_SCALER_VBMI
// Compiled for AVX-512 whatever the build's general target, so it may run only after fast() has
// returned true.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void filterRow(const uint8_t* row, int width, uint8_t* out, int outWidth, const int* start, const uint8_t* picks, const uint16_t* weights) {
    const __m256i half = _mm256_set1_epi16(128);
    for (int b = 0, done = 0; done < outWidth; ++b, done += kBlock) {
        const int left = width - start[b];
        // Near the row's end, bytes beyond it are masked off and not read. The full mask is a
        // separate case because shifting by 64 is undefined.
        const __mmask64 readable = left >= kWindow ? ~__mmask64(0) : (__mmask64(1) << left) - 1;
        const __m512i window = _mm512_maskz_loadu_epi8(readable, row + start[b]);
        // Each sample widened to 16 bits: the odd bytes are zero.
        const __m512i samples = _mm512_maskz_permutexvar_epi8(0x5555555555555555ULL,
                                                               _mm512_loadu_si512(picks + b * kWindow), window);
        // The two weights of a sample add up to 256, so the sum is at most 255 * 256 = 65280 and
        // still fits unsigned 16 bits with the rounding half added.
        const __m512i weighted = _mm512_mullo_epi16(samples, _mm512_loadu_si512(weights + b * 2 * kBlock));
        __m256i sum = _mm256_add_epi16(_mm512_castsi512_si256(weighted), _mm512_extracti64x4_epi64(weighted, 1));
        sum = _mm256_srli_epi16(_mm256_add_epi16(sum, half), 8);
        const int count = std::min(kBlock, outWidth - done);
        // The last block stores just the samples left: for a width of 20 it writes 4 bytes and
        // leaves the stride padding alone.
        _mm_mask_storeu_epi8(out + done, __mmask16((1u << count) - 1), _mm256_cvtepi16_epi8(sum));
    }
}
#endif
}  // namespace

bool PlaneScaler::fast() {
#ifdef ZT_PLANE_SCALER_VBMI
    static const bool supported = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return supported;
#else
    return false;
#endif
}

// The reference holds until the next call, which may erase an entry or move the vector's storage.
const PlaneScaler::Columns& PlaneScaler::columns(int from, int to) {
    for (const Columns& c : columns_)
        if (c.from == from && c.to == to) return c;
    // The entry added first goes, whether or not it was used lately.
    if (columns_.size() >= 4) columns_.erase(columns_.begin());
    Columns& c = columns_.emplace_back();
    c.from = from, c.to = to, c.usable = true;
    const int blocks = (to + kBlock - 1) / kBlock;
    c.start.resize(size_t(blocks));
    c.picks.assign(size_t(blocks) * kWindow, 0);
    c.weights.assign(size_t(blocks) * 2 * kBlock, 0);
    for (int b = 0; b < blocks; ++b) {
        // Positions never decrease along the row, so the block's first sample marks the window's
        // start.
        c.start[size_t(b)] = sampleAt(b * kBlock, from, to).first;
        for (int k = 0; k < kBlock; ++k) {
            // Places past the end of a partial last block repeat the last sample, so their picks
            // stay valid though their results are not stored.
            const auto [left, weight] = sampleAt(std::min(b * kBlock + k, to - 1), from, to);
            const int right = std::min(left + 1, from - 1) - c.start[size_t(b)];
            // One neighbour outside its window rules out the whole table. It stays cached, so the
            // same widths go straight to libyuv next time.
            if (right >= kWindow) c.usable = false;
            c.picks[size_t(b * kWindow + 2 * k)] = uint8_t(left - c.start[size_t(b)]);
            c.picks[size_t(b * kWindow + 2 * kBlock + 2 * k)] = uint8_t(std::min(right, kWindow - 1));
            c.weights[size_t(b * 2 * kBlock + k)] = uint16_t(256 - weight);
            c.weights[size_t(b * 2 * kBlock + kBlock + k)] = uint16_t(weight);
        }
    }
    return c;
}

void PlaneScaler::scale(const uint8_t* from, int fromStride, QSize fromSize, uint8_t* to, int toStride, QSize toSize) {
    const int fw = fromSize.width(), fh = fromSize.height(), tw = toSize.width(), th = toSize.height();
    // Growing, and halving exactly, libyuv does as fast or faster.
    const bool shrinks = tw < fw && th <= fh && !(2 * tw == fw && 2 * th == fh);
    const Columns* cols = fast() && shrinks ? &columns(fw, tw) : nullptr;
    if (!cols || !cols->usable) {
        libyuv::ScalePlane(from, fromStride, fw, fh, to, toStride, tw, th, libyuv::kFilterBilinear);
        return;
    }
#ifdef ZT_PLANE_SCALER_VBMI
    row_.resize(size_t(fw));
    for (int r = 0; r < th; ++r) {
        const auto [top, weight] = sampleAt(r, fh, th);
        const uint8_t* row = from + qsizetype(top) * fromStride;
        if (weight) {
            // Mixes one row of fw bytes, with weight / 256 coming from the lower row. At weight 0
            // the source row is filtered directly, without a copy.
            libyuv::InterpolatePlane(row, fromStride, row + fromStride, fromStride, row_.data(), fw, fw, 1, weight);
            row = row_.data();
        }
        filterRow(row, fw, to + qsizetype(r) * toStride, tw, cols->start.data(), cols->picks.data(), cols->weights.data());
    }
#endif
}
