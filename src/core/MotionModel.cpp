/*
 * Turns raw motion readings into scores, and the scores into marks, incidents and camera switches.
 * add() collects readings per camera, and zSeries() scales each camera by its own median and
 * spread, so a shaky camera and a still one can be compared. compute() sweeps the scores of all
 * cameras in time order, joins near ones into marks, gathers marks into groups and widens the
 * strongest groups into incidents. autoAngles() scores the readings anew and needs no compute()
 * before it.
 */
#include "core/MotionModel.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
constexpr double kJoinGap = 3;       // seconds between candidates of one mark
constexpr double kGroupGap = 10;     // seconds between marks of one incident
constexpr double kLead = 5;          // seconds of an incident before its first and after its last mark
constexpr double kShortest = 10;     // seconds: shorter incidents are widened to this
constexpr size_t kMarks = 12;
constexpr size_t kIncidents = 8;
constexpr size_t kIncidentCams = 3;
constexpr double kBin = 0.5;         // seconds of one automatic-angle step
constexpr double kHold = 2.5;        // seconds an automatic angle is kept at least
constexpr double kBetter = 1.4;      // a switch wants more than kBetter x the current score + kMargin
constexpr double kMargin = 2;

// The element at index n / 2 of the sorted values (the upper middle for an even count); 0 when empty.
double upperMedian(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto mid = values.begin() + std::ptrdiff_t(values.size() / 2);
    // Puts only the middle element in its place, which reorders `values`, hence the parameter by
    // value. {4, 1, 3, 2} gives index 2 and so 3.
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

// Keeps the `count` highest by z (earlier first among equals), in time order.
template <class T>
std::vector<T> strongest(std::vector<T> items, size_t count, double T::*start) {
    // The items must come in time order: the stable sort then leaves the earlier of two equal
    // scores in front, and the cut drops the later one.
    std::stable_sort(items.begin(), items.end(), [](const T& x, const T& y) { return x.z > y.z; });
    if (items.size() > count) items.resize(count);
    std::stable_sort(items.begin(), items.end(), [start](const T& x, const T& y) { return x.*start < y.*start; });
    return items;
}

// Marks close enough for one incident, before the lead is added: `t` is the first mark's start,
// `end` the latest end and `z` the highest score.
struct Group {
    double t = 0;
    double end = 0;
    double z = 0;
    std::map<Camera, double> cams;  // each camera's highest mark score
};
}  // namespace

std::map<Camera, std::vector<double>> MotionModel::byCamera(const std::map<QString, std::vector<double>>& result) {
    std::map<Camera, std::vector<double>> readings;
    for (const auto& [key, series] : result)
        if (const auto camera = Cameras::from(key)) readings[*camera] = series;
    return readings;
}

void MotionModel::reset() {
    raw_.clear();
    marks_.clear();
    incs_.clear();
}

void MotionModel::add(double clipStart, const std::map<Camera, std::vector<double>>& readings) {
    for (const auto& [camera, series] : readings) {
        // Skipped before raw_[camera] would create an entry, so zSeries() lists no camera without
        // readings.
        if (series.empty()) continue;
        auto& list = raw_[camera];
        // A value compares two pictures a step apart and is dated by the later one: with clipStart
        // 60 the first reading is at 60.25.
        for (size_t j = 0; j < series.size(); ++j) list.push_back({clipStart + double(j + 1) * sample, series[j]});
    }
}

std::map<Camera, std::vector<MotionModel::Score>> MotionModel::zSeries() const {
    std::map<Camera, std::vector<Score>> scores;
    for (const auto& [camera, readings] : raw_) {
        std::vector<double> values;
        values.reserve(readings.size());
        for (const Reading& r : readings) values.push_back(r.v);
        const double median = upperMedian(values);
        for (double& v : values) v = std::abs(v - median);
        // 1.4826 brings the median deviation to the scale of a standard deviation for normally
        // spread values. The 0.15 keeps the divisor above zero when most readings are equal: 0, 0,
        // 0, 3 has median 0 and deviation 0, so the 3 scores 3 / 0.15 = 20.
        const double scale = upperMedian(std::move(values)) * 1.4826 + 0.15;
        auto& out = scores[camera];
        out.reserve(readings.size());
        for (const Reading& r : readings) out.push_back({r.t, (r.v - median) / scale});
    }
    return scores;
}

void MotionModel::compute(double total, double sensitivity) {
    std::vector<Mark> candidates;
    for (const auto& [camera, scores] : zSeries())
        for (const Score& s : scores)
            if (s.z >= sensitivity) candidates.push_back({s.t, s.t, s.z, camera});
    // Candidates were gathered camera by camera, but the joining below compares neighbours in time
    // across all cameras.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Mark& x, const Mark& y) { return x.t < y.t; });

    std::vector<Mark> joined;
    for (const Mark& c : candidates) {
        // The gap counts from the mark's last candidate, not its first, so a burst can grow long:
        // 10, 12 and 14.5 make one mark from 10 to 14.5, and 18 starts the next.
        if (!joined.empty() && c.t - joined.back().end <= kJoinGap) {
            Mark& last = joined.back();
            last.end = c.t;
            if (c.z > last.z) {
                last.z = c.z;
                last.cam = c.cam;
            }
        } else {
            joined.push_back(c);
        }
    }

    // `joined` is in time order already.
    std::vector<Group> groups;
    // A mark brings only the camera of its highest score, so a camera that was outscored in every
    // mark of a group is not among the incident's cameras.
    for (const Mark& m : joined) {
        if (!groups.empty() && m.t - groups.back().end <= kGroupGap) {
            Group& g = groups.back();
            g.end = std::max(g.end, m.end);
            g.z = std::max(g.z, m.z);
            double& score = g.cams[m.cam];  // 0 when the camera is new to the group
            score = std::max(score, m.z);
        } else {
            groups.push_back({m.t, m.end, m.z, {{m.cam, m.z}}});
        }
    }

    incs_.clear();
    for (const Group& g : strongest(std::move(groups), kIncidents, &Group::t)) {
        double lo = std::max(0.0, g.t - kLead), hi = std::min(total, g.end + kLead);
        // A lone reading at 20 already gives 15 to 25; only clipping at the recording's ends makes
        // a window shorter. One at 2 gives 0 to 7, is centred on 3.5, and becomes 0 to 10.
        if (hi - lo < kShortest) {
            lo = std::max(0.0, (lo + hi) * 0.5 - kShortest / 2);
            hi = std::min(lo + kShortest, total);
        }
        std::vector<std::pair<Camera, double>> ranked(g.cams.begin(), g.cams.end());
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
        Incident inc{lo, hi, {}, g.z};
        for (size_t i = 0; i < ranked.size() && i < kIncidentCams; ++i) inc.cams.push_back(ranked[i].first);
        incs_.push_back(std::move(inc));
    }
    marks_ = strongest(std::move(joined), kMarks, &Mark::t);
}

std::vector<MotionModel::Switch> MotionModel::autoAngles(double a, double b,
                                                          const std::function<bool(Camera, double)>& has) const {
    // Scored over the whole recording, so movement inside the window is measured against each
    // camera's usual level and not against the window alone.
    const auto scores = zSeries();
    const double span = std::ceil((b - a) / kBin);
    const int n = span > 0 ? int(std::min(span, 1e7)) : 0;  // bounded, so a bogus window cannot overflow the count
    // At least one bin, so best(0, a) has a score to read even when the window is empty or
    // reversed.
    const size_t bins = size_t(std::max(n, 1));

    // Each camera's highest score per half second, then the highest of each bin and its neighbours.
    std::map<Camera, std::vector<double>> smoothed;
    for (Camera camera : Cameras::allCases) {
        // Starting at 0 makes readings below the median, and cameras without readings, count as no
        // movement.
        std::vector<double> peak(bins, 0.0);
        if (const auto it = scores.find(camera); it != scores.end()) {
            for (const Score& s : it->second) {
                if (!(s.t >= a && s.t < b)) continue;
                const auto i = size_t((s.t - a) / kBin);
                // Rounding, or the bound on n, can put the index past the last bin.
                if (i < bins) peak[i] = std::max(peak[i], s.z);
            }
        }
        std::vector<double>& out = smoothed[camera];
        out.resize(bins);
        for (size_t i = 0; i < bins; ++i) {
            double m = peak[i];
            if (i > 0) m = std::max(m, peak[i - 1]);
            // Looking one bin ahead lets a switch come half a second before the movement it is
            // meant to show.
            if (i + 1 < bins) m = std::max(m, peak[i + 1]);
            out[i] = std::max(m, 0.0);
        }
    }

    const auto best = [&](size_t bin, double t) {
        std::optional<Camera> pick;
        for (Camera camera : Cameras::allCases)
            if (has(camera, t) && (!pick || smoothed[camera][bin] > smoothed[*pick][bin])) pick = camera;
        return pick.value_or(Camera::front);
    };

    Camera current = best(0, a);
    std::vector<Switch> switches{{0, current}};
    // The opening camera is held for kHold too, counted from the window's start.
    double last = a;
    for (int g = 1; g < n; ++g) {
        const double t = a + g * kBin;
        const Camera pick = best(size_t(g), t);
        if (pick != current && t - last >= kHold &&
            smoothed[pick][size_t(g)] > smoothed[current][size_t(g)] * kBetter + kMargin && has(pick, t)) {
            switches.push_back({t, pick});
            current = pick;
            last = t;
        }
    }
    return switches;
}
