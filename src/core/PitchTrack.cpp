// Measuring one clip's pitch track: the brightness structure of four column bands matched
// between successive frames, the matches summed, the slow drift taken out and the result
// smoothed.
#include "core/PitchStore.h"

#include "media/ClipDecoder.h"
#include "media/FrameScaler.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace {
constexpr QSize kFrame{724, 469};                    // frames are decoded at this size
constexpr std::array<int, 4> kBands{220, 300, 380, 460};  // first column of each band
constexpr int kTop = 130, kBottom = 329;             // rows summed into a band's profile
constexpr int kMatchFrom = 160, kMatchRows = 140;    // gradient rows compared
constexpr int kMaxShift = 12;
constexpr double kLimit = 110;                       // offsets are clamped to +-kLimit
constexpr size_t kFewestFrames = 41;

using Gradient = std::array<float, kFrame.height()>;

// The vertical gradient of a band's brightness profile: the green bytes of 40 columns, every
// other one from x0, summed per row.
Gradient gradientOf(const QImage& image, int x0) {
    std::array<float, kFrame.height()> profile{};
    for (int y = kTop; y <= kBottom; ++y) {
        const uchar* row = image.constScanLine(y);
        float sum = 0;
        for (int i = 0; i < 40; ++i) sum += float(row[4 * (x0 + 2 * i) + 1]);  // BGRA: green second
        profile[size_t(y)] = sum;
    }
    Gradient g{};
    for (int y = kTop + 1; y < kBottom; ++y) g[size_t(y)] = profile[size_t(y + 1)] - profile[size_t(y - 1)];
    return g;
}

std::array<float, 2 * kMaxShift + 1> errors(const Gradient& now, const Gradient& before) {
    std::array<float, 2 * kMaxShift + 1> e{};
    for (int s = -kMaxShift; s <= kMaxShift; ++s) {
        float sum = 0;
        for (int m = 0; m < kMatchRows; ++m)
            sum += std::fabs(now[size_t(kMatchFrom + m)] - before[size_t(kMatchFrom + m - s)]);
        e[size_t(s + kMaxShift)] = sum;
    }
    return e;
}
}  // namespace

double PitchStore::bandShift(const std::array<float, 25>& e) {
    int best = 0;
    for (int i = 1; i < int(e.size()); ++i)
        if (e[size_t(i)] < e[size_t(best)]) best = i;
    double shift = best - kMaxShift;
    if (best > 0 && best < int(e.size()) - 1) {
        const float l = e[size_t(best - 1)], c = e[size_t(best)], r = e[size_t(best + 1)];
        const float d = l - 2 * c + r;
        if (d > 0) shift += double((l - r) * 0.5f / d);
    }
    return shift;
}

std::vector<double> PitchStore::level(const std::vector<double>& t, const std::vector<double>& acc) {
    const size_t n = std::min(t.size(), acc.size());
    if (n == 0) return {};
    const double last = t[n - 1];
    std::vector<double> d(n);
    std::vector<double> picked;
    for (size_t i = 0; i < n; ++i) {
        const double ws = std::max(0.0, std::min(last - 16, t[i] - 8)), we = ws + 16;
        const auto first = std::lower_bound(t.begin(), t.begin() + long(n), ws);
        const size_t from = first == t.begin() + long(n) ? 0 : size_t(first - t.begin());
        const auto after = std::upper_bound(t.begin(), t.begin() + long(n), we);
        const size_t to = after == t.begin() ? n - 1 : size_t(after - t.begin()) - 1;
        picked.clear();
        for (size_t j = from; j <= to; j += 6) picked.push_back(acc[j]);
        std::sort(picked.begin(), picked.end());
        // Times that do not start at 0 can leave a window empty: the frame is its own median.
        const double median = picked.empty() ? acc[i] : picked[picked.size() / 2];
        d[i] = std::clamp(acc[i] - median, -kLimit, kLimit);
    }
    std::vector<double> off(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t a = i >= 7 ? i - 7 : 0, b = std::min(n - 1, i + 7);
        double sum = 0;
        for (size_t j = a; j <= b; ++j) sum += d[j];
        off[i] = sum / double(b - a + 1);
    }
    return off;
}

std::optional<PitchStore::Track> PitchStore::read(const QString& clip, const std::function<bool()>& stop) {
    ClipDecoder decoder(clip, 1);
    if (!decoder.ok() || stop()) return std::nullopt;
    const double tick = av_q2d(decoder.timeBase());
    FrameScaler scaler;
    av::Frame frame = av::makeFrame();
    std::vector<double> times, acc;
    std::array<Gradient, kBands.size()> before{};
    double running = 0;
    while (decoder.read(frame) == ClipDecoder::Result::frame) {
        const QImage image = scaler.scale(frame.get(), kFrame);
        if (!image.isNull()) {  // a picture that cannot be converted is skipped
            std::array<Gradient, kBands.size()> now;
            for (size_t b = 0; b < kBands.size(); ++b) now[b] = gradientOf(image, kBands[b]);
            if (!times.empty()) {
                std::array<double, kBands.size()> shifts{};
                for (size_t b = 0; b < kBands.size(); ++b) shifts[b] = bandShift(errors(now[b], before[b]));
                std::sort(shifts.begin(), shifts.end());
                // The sum of the middle two: twice the mean shift of the half-size frame, so
                // rows of the 938-row picture space.
                running += shifts[1] + shifts[2];
            }
            times.push_back(double(frame->best_effort_timestamp) * tick);
            acc.push_back(running);
            before = now;
        }
        if (stop()) return std::nullopt;
    }
    if (stop() || times.size() < kFewestFrames) return std::nullopt;
    std::vector<double> off = level(times, acc);
    return Track{std::move(times), std::move(off)};
}
