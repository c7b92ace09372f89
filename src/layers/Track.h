#pragma once
#include <QColor>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

// A keyframe track on the output timeline: one value per key time (seconds). The first value
// holds before the first key and the last after the last key. A discrete track holds each value
// until the next key; a linear one blends numbers and colours between keys (images, paths and
// colour lists step as if discrete). A plain value: built once, then only read, from any thread.
template <class T>
class Track {
public:
    enum class Mode { discrete, linear };

    Track() = default;
    // Keys past the shorter of the two lists are dropped; times must not decrease.
    Track(std::vector<double> times, std::vector<T> values, Mode mode = Mode::discrete)
        : times_(std::move(times)), values_(std::move(values)), mode_(mode) {
        const size_t n = std::min(times_.size(), values_.size());
        times_.resize(n);
        values_.resize(n);
        runs_.resize(n);
        for (size_t i = 0; i < n; ++i) runs_[i] = i > 0 && same(values_[i], values_[i - 1]) ? runs_[i - 1] : int(i);
    }
    // Core Animation's form: key times as fractions of `duration`, the track starting at time 0.
    static Track keyed(const std::vector<double>& keyTimes, std::vector<T> values, double duration,
                       Mode mode = Mode::discrete) {
        std::vector<double> times;
        times.reserve(keyTimes.size());
        for (double k : keyTimes) times.push_back(k * duration);
        return Track(std::move(times), std::move(values), mode);
    }

    bool empty() const { return values_.empty(); }

    // The value at `t`; `fallback` for an empty track.
    T at(double t, const T& fallback) const {
        if (values_.empty()) return fallback;
        const auto [i, f] = place(t);
        if constexpr (blends) {
            if (f > 0) return blend(values_[i], values_[i + 1], f);
        }
        return values_[i];
    }

    // A number that changes exactly when the value at `t` changes: the key run of a held value
    // (equal neighbouring values are one run), or the position between two keys while a linear
    // track blends. 0 for an empty track.
    double stateAt(double t) const {
        if (values_.empty()) return 0;
        const auto [i, f] = place(t);
        if constexpr (blends) {
            if (f > 0 && !same(values_[i], values_[i + 1])) return double(i) + f;
        }
        return double(runs_[i]);
    }

private:
    static constexpr bool blends = std::is_same_v<T, double> || std::is_same_v<T, QColor>;

    static bool same(const T& a, const T& b) {
        if constexpr (std::is_same_v<T, QImage>) return a.cacheKey() == b.cacheKey();
        else return a == b;
    }
    static T blend(const T& a, const T& b, double f) {
        if constexpr (std::is_same_v<T, double>) {
            return a + (b - a) * f;
        } else {
            const auto mix = [f](float x, float y) { return x + (y - x) * float(f); };
            const QColor ca = a.toRgb(), cb = b.toRgb();
            return QColor::fromRgbF(mix(ca.redF(), cb.redF()), mix(ca.greenF(), cb.greenF()),
                                    mix(ca.blueF(), cb.blueF()), mix(ca.alphaF(), cb.alphaF()));
        }
    }
    // The governing key and, for a linear track between two keys, how far towards the next.
    std::pair<size_t, double> place(double t) const {
        const auto after = std::upper_bound(times_.begin(), times_.end(), t);
        if (after == times_.begin()) return {0, 0.0};
        const size_t i = size_t(after - times_.begin()) - 1;
        if (mode_ != Mode::linear || i + 1 >= times_.size()) return {i, 0.0};
        const double span = times_[i + 1] - times_[i];
        return {i, span > 0 ? std::clamp((t - times_[i]) / span, 0.0, 1.0) : 0.0};
    }

    std::vector<double> times_;
    std::vector<T> values_;
    std::vector<int> runs_;  // the first key of each key's run of equal values
    Mode mode_ = Mode::discrete;
};
