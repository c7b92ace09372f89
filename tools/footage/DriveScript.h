#pragma once
#include "DriveState.h"

#include <vector>

// The scripted drive of one seed. One loop of about two minutes repeats forever (the position
// keeps going, the loop turns as much left as right): parked in P, a short reverse, D, a TACC
// stretch, an Autosteer lane change to the right, FSD with a signalled left turn and a signalled
// right turn, a braked stop and P again. Durations, speeds, the start position and heading vary
// with the seed. Building one costs a little; a clip writer keeps one for all its frames.
class DriveScript {
public:
    // Where the car is and what it does at one moment.
    struct Pose {
        double east = 0;     // metres from the seed's origin
        double north = 0;
        double heading = 0;  // degrees, 0 ..< 360
        double speed = 0;    // metres per second
        double accel = 0;    // change of speed, m/s^2
        double yawRate = 0;  // degrees per second, positive to the right
        int gear = 0;
        int ap = 0;
        int signal = 0;  // -1 left, +1 right
        bool brake = false;
    };

    explicit DriveScript(uint32_t seed);
    Pose pose(double t) const;
    DriveState state(double t) const;
    double loopLength() const { return loop_; }

private:
    struct Segment {
        double start = 0;  // seconds into the loop
        double duration = 0;
        double v0 = 0, v1 = 0;
        double h0 = 0, turn = 0;  // heading at the start (relative to the loop's), degrees turned
        double east = 0, north = 0;  // position at the start, relative to the loop's
        int gear = 0, ap = 0, signal = 0;
        bool brake = false;
    };
    Pose within(const Segment& s, double tau) const;
    void advance(const Segment& s, double tau, double& east, double& north) const;

    std::vector<Segment> segments_;
    double loop_ = 0;
    double loopEast_ = 0, loopNorth_ = 0;  // displacement of one whole loop
    double heading0_ = 0, lat0_ = 0, lon0_ = 0;
};
