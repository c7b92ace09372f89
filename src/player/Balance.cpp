/*
 * Turns one picture of a clip into a quadratic colour curve per channel and keeps the curves by
 * path. `ready` answers from the kept curves or hands the path to the queue, where `read` fetches
 * the picture, measures it and stores the result. `measure` is a pure function: it gathers
 * near-grey sums and a brightness histogram, then has `channel` build the coefficients. The lock
 * covers only the two containers, so fetching and measuring run outside it.
 */
#include "player/Balance.h"

#include "media/FrameGrabber.h"
#include "platform/Defaults.h"

#include <algorithm>

namespace {
constexpr int kBox = 362;
constexpr double kProbeTime = 5;
// The nearest key picture within this much of the probe time will do.
constexpr double kProbeTolerance = 1;
}  // namespace

bool Balance::on() { return Defaults::standard().string("balance") == QStringLiteral("on"); }

Balance& Balance::shared() {
    static Balance* instance = new Balance;  // lives for the run; its queue thread must not be joined at exit
    return *instance;
}

Balance::Balance(FrameSource source) : source_(source ? std::move(source) : FrameSource(&Balance::grabFrame)) {}

std::optional<Balance::Curve> Balance::ready(const QString& path) {
    std::lock_guard guard(lock_);
    if (auto it = known_.constFind(path); it != known_.constEnd()) return *it;
    if (!busy_.contains(path)) {
        busy_.insert(path);
        queue_.async([this, path] { read(path); });
    }
    return std::nullopt;
}

std::optional<Balance::Curve> Balance::read(const QString& path) {
    {
        std::lock_guard guard(lock_);
        if (auto it = known_.constFind(path); it != known_.constEnd()) return *it;
    }
    // Fetched without the lock, so `ready` on the main thread never waits for a decode. Two
    // callers may then measure the same path at once; each stores its own result.
    const std::optional<QImage> picture = source_(path);
    if (!picture || picture->isNull()) return std::nullopt;
    const Curve curve = measure(*picture);
    std::lock_guard guard(lock_);
    known_.insert(path, curve);
    // Stored and released under one lock, so `ready` finds the path either busy or known and
    // doesn't queue it again.
    busy_.remove(path);
    return curve;
}

std::optional<QImage> Balance::grabFrame(const QString& path) {
    if (auto picture = FrameGrabber::grab(path, kProbeTime, QSize(kBox, kBox), kProbeTolerance)) return picture;
    return FrameGrabber::grab(path, 0, QSize(kBox, kBox), kProbeTolerance);
}

Balance::Curve Balance::measure(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int64_t n = int64_t(image.width()) * image.height();
    std::array<int64_t, 256> histogram{};
    int64_t grey = 0;
    std::array<double, 3> sums{};
    for (int y = 0; y < image.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(px[x]), g = qGreen(px[x]), b = qBlue(px[x]);
            const int total = r + g + b;
            ++histogram[size_t(total / 3)];
            // Near-grey means a channel spread of at most 54 and a mean level of about 46 to 214.
            // (100, 120, 140) counts with spread 40; (60, 120, 120) doesn't with 60.
            if (std::max({r, g, b}) - std::min({r, g, b}) <= 54 && total >= 138 && total <= 644) {
                sums[0] += r;
                sums[1] += g;
                sums[2] += b;
                ++grey;
            }
        }
    }
    if (n == 0 || double(grey) <= 0.02 * double(n)) return Curve::identity();

    // The black level: the first of the darkest bins at which 1/250 of the pixels are reached.
    int blackBin = 60;
    // The division is whole: of 73848 pixels the bin where the count reaches 296 is taken. If bins
    // 0 to 59 don't get there, 60 stands, so black is at most about 0.165.
    int64_t running = 0;
    for (int bin = 0; bin < 60; ++bin) {
        running += histogram[size_t(bin)];
        if (running > n / 250) {
            blackBin = bin;
            break;
        }
    }
    const double black = blackBin * 0.7 / 255;
    const double mean = (sums[0] + sums[1] + sums[2]) / 3;
    Curve curve;
    for (size_t i = 0; i < 3; ++i) curve.c[i] = channel(sums[i] < 1 ? mean : mean / sums[i], black);
    return curve;
}

std::array<double, 3> Balance::channel(double gain, double black) {
    const double a = black, s = 1 / (1 - a);
    // The factor 2 makes mid-grey move by exactly the gain: 1.1 gives k = 0.2, and y = 0.5 becomes
    // 0.5 + 0.2 * 0.25 = 0.55. With k within 0.5 either way the curve keeps rising.
    const double k = std::clamp(2 * (std::clamp(gain, 0.8, 1.25) - 1), -0.5, 0.5);
    // out = y + k y (1 - y) with y = (x - a) s, expanded in x.
    return {-(1 + k) * s * a - k * s * s * a * a, (1 + k) * s + 2 * k * s * s * a, -k * s * s};
}

ColorCurve::Tables Balance::filter(const Curve& curve) { return ColorCurve::polynomial(curve.c); }
