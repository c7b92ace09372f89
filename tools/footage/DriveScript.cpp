/*
 * Turns a seed into a fixed list of timed segments and answers what the car is doing at a given
 * time. The constructor draws the random values, then walks the segments once and stores each
 * one's start time, speed, heading and position. pose() looks up the segment for a time, evaluates
 * it with within() and adds the partial distance from advance(); state() converts that pose into a
 * record. After construction the members are only read.
 */
#include "DriveScript.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegreeLat = 110574.0;
constexpr double kMetresPerDegreeLonAtEquator = 111320.0;
constexpr double kIntegrationStep = 0.05;  // seconds

// splitmix64: a small, well-mixed generator so every seed gives its own but fixed drive.
struct Random {
    uint64_t s;
    double next() {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // The top 53 bits fill a double's precision exactly, giving a value from 0 up to but not
        // including 1.
        return double((z ^ (z >> 31)) >> 11) / double(1ull << 53);
    }
    double range(double lo, double hi) { return lo + (hi - lo) * next(); }
};

// Eases from 0 to 1 with zero slope at both ends, so acceleration and yaw rate are 0 where two
// segments meet.
double smooth(double x) { return x * x * (3 - 2 * x); }
double smoothSlope(double x) { return 6 * x * (1 - x); }
double radians(double deg) { return deg * kPi / 180; }
double wrapDegrees(double d) {
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360 : d;
}

}  // namespace

DriveScript::DriveScript(uint32_t seed) {
    Random r{uint64_t(seed) * 0x2545F4914F6CDD1Dull + 1};
    lat0_ = 37.30 + r.range(0, 0.2);
    lon0_ = -122.10 + r.range(0, 0.2);
    heading0_ = r.range(0, 360);
    // Each call takes the next random number, so adding, removing or reordering calls changes the
    // values drawn after it for the same seed.
    auto j = [&] { return r.range(0.85, 1.15); };
    const double cruise = 16 * j(), fast = 18 * j(), slow = 9 * j();

    enum { P = 0, D = 1, R = 2 };
    struct Step { double duration, v1, turn; int gear, ap, signal; bool brake; };
    // A row gives the speed reached at its end; it starts from the end speed of the row before.
    // The turns sum to zero (8 - 8 - 90 + 90) and the last row ends at speed 0, so the next loop
    // continues without a jump in heading or speed.
    const Step steps[] = {
        {3 * j(), 0, 0, P, 0, 0, true},
        {2.5 * j(), 1.5, 0, R, 0, 0, false},
        {2.5 * j(), 0, 0, R, 0, 0, true},
        {1.5, 0, 0, D, 0, 0, true},
        {9 * j(), 14 * j(), 0, D, 0, 0, false},
        {12 * j(), cruise, 0, D, 3, 0, false},      // TACC
        {3, cruise, 8, D, 2, +1, false},            // Autosteer, lane change to the right
        {3, cruise, -8, D, 2, 0, false},
        {15 * j(), cruise, 0, D, 2, 0, false},
        {6 * j(), slow, 0, D, 1, -1, false},        // FSD, signalled left turn
        {7 * j(), slow, -90, D, 1, -1, false},
        {8 * j(), fast, 0, D, 1, 0, false},
        {20 * j(), fast, 0, D, 1, 0, false},
        {5 * j(), slow, 0, D, 1, +1, false},        // signalled right turn
        {7 * j(), slow, 90, D, 1, +1, false},
        {8 * j(), 15 * j(), 0, D, 1, 0, false},
        {6 * j(), 0, 0, D, 0, 0, true},             // braked stop
        {4, 0, 0, D, 0, 0, true},
        {3, 0, 0, P, 0, 0, true},
    };
    double t = 0, v = 0, h = heading0_, east = 0, north = 0;
    for (const Step& st : steps) {
        Segment s;
        s.start = t;
        s.duration = st.duration;
        s.v0 = v;
        s.v1 = st.v1;
        s.h0 = h;
        s.turn = st.turn;
        s.east = east;
        s.north = north;
        s.gear = st.gear;
        s.ap = st.ap;
        s.signal = st.signal;
        s.brake = st.brake;
        // Must follow the copy of east and north into s, because it moves both on to the next
        // segment's start.
        advance(s, s.duration, east, north);
        segments_.push_back(s);
        t += st.duration;
        v = st.v1;
        h += st.turn;
    }
    loop_ = t;
    loopEast_ = east;
    loopNorth_ = north;
}

DriveScript::Pose DriveScript::within(const Segment& s, double tau) const {
    const double x = std::clamp(tau / s.duration, 0.0, 1.0);
    Pose p;
    p.speed = s.v0 + (s.v1 - s.v0) * smooth(x);
    // Derivative of the eased speed: going from 0 to 14 m/s in 9 s peaks halfway at 14 / 9 * 1.5,
    // about 2.3 m/s^2.
    p.accel = (s.v1 - s.v0) / s.duration * smoothSlope(x);
    p.heading = s.h0 + s.turn * smooth(x);
    p.yawRate = s.turn / s.duration * smoothSlope(x);
    p.gear = s.gear;
    p.ap = s.ap;
    p.signal = s.signal;
    p.brake = s.brake;
    return p;
}

// Adds the way driven in the first tau seconds of a segment (Simpson's rule on a fixed step, so
// a whole segment integrates exactly as the loop's precomputed starts did).
void DriveScript::advance(const Segment& s, double tau, double& east, double& north) const {
    if (tau <= 0) return;
    // Simpson's rule needs an even number of intervals: 0.12 s gives 3, raised to 4 of 0.03 s
    // each.
    int n = std::max(2, int(std::ceil(tau / kIntegrationStep)));
    n += n % 2;
    const double step = tau / n;
    // Speeds stay positive in reverse, so the direction of travel comes from the gear.
    const double direction = s.gear == 2 ? -1 : 1;
    double sumE = 0, sumN = 0;
    for (int i = 0; i <= n; ++i) {
        const Pose p = within(s, i * step);
        const double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        sumE += w * direction * p.speed * std::sin(radians(p.heading));
        sumN += w * direction * p.speed * std::cos(radians(p.heading));
    }
    east += sumE * step / 3;
    north += sumN * step / 3;
}

DriveScript::Pose DriveScript::pose(double t) const {
    // The negated test also turns NaN into 0.
    if (!(t > 0)) t = 0;
    const double loops = std::floor(t / loop_);
    const double tau = t - loops * loop_;
    // Finds the first segment that starts after tau; the one before it holds tau. A tau equal to a
    // start belongs to the segment that begins there.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), tau,
                               [](double v, const Segment& s) { return v < s.start; });
    const Segment& s = *std::prev(it);
    Pose p = within(s, tau - s.start);
    // Whole loops can be added as a multiple because each loop begins with the same heading.
    p.east = loops * loopEast_ + s.east;
    p.north = loops * loopNorth_ + s.north;
    advance(s, tau - s.start, p.east, p.north);
    p.heading = wrapDegrees(p.heading);
    return p;
}

DriveState DriveScript::state(double t) const {
    const Pose p = pose(t);
    DriveState d;
    d.gear = p.gear;
    d.speed = float(p.speed);
    d.ap = p.ap;
    d.left = p.signal < 0;
    d.right = p.signal > 0;
    d.brake = p.brake;
    const bool moving = p.gear == 1 || p.gear == 2;
    if (p.ap == 0 && moving && p.accel > 0.02)
        d.pedal = float(std::min(100.0, 12 + 14 * p.accel));
    else if (p.ap == 0 && moving && p.speed > 0.5 && !p.brake)
        d.pedal = 8;
    // Bicycle model: wheelbase 2.9 m, steering ratio 15.
    const double yaw = radians(p.yawRate);
    // The floor of 1 m/s avoids a division by zero at standstill. At 10 m/s and 12 degrees per
    // second the wheel angle is about 52 degrees.
    d.steer = float(15 * std::atan(2.9 * yaw / std::max(p.speed, 1.0)) * 180 / kPi);
    d.lat = lat0_ + p.north / kMetresPerDegreeLat;
    // A degree of longitude shrinks with the cosine of the latitude; the start latitude serves for
    // the whole drive.
    d.lon = lon0_ + p.east / (kMetresPerDegreeLonAtEquator * std::cos(radians(lat0_)));
    d.heading = p.heading;
    d.ax = p.accel;
    d.ay = p.speed * yaw;
    d.az = 9.81 + 0.04 * std::sin(std::max(t, 0.0) * 11.0);
    return d;
}

DriveState DriveState::at(double t, uint32_t seed) { return DriveScript(seed).state(t); }
