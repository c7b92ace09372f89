#pragma once
#include <cstdint>

// One driving-data record, in the car's units: what the generator writes ahead of a picture and
// what a reader of the file should give back field for field.
struct DriveState {
    int64_t gear = 0;  // 0 P, 1 D, 2 R, 3 N
    float speed = 0;   // metres per second, never negative (also in reverse)
    float pedal = 0;   // accelerator, percent
    float steer = 0;   // steering-wheel angle, degrees, positive to the right
    bool left = false;
    bool right = false;
    bool brake = false;
    int64_t ap = 0;    // 0 none, 1 FSD, 2 Autosteer, 3 TACC
    double lat = 0;
    double lon = 0;
    double heading = 0;  // degrees, 0 north, 90 east, in 0 ..< 360
    double ax = 0;       // along the car, m/s^2
    double ay = 0;       // across the car, m/s^2
    double az = 0;       // up, m/s^2

    // The scripted drive of a seed, t seconds after its start (a negative t reads as 0). Pure and
    // thread-safe. See DriveScript for the script.
    static DriveState at(double t, uint32_t seed);

    bool operator==(const DriveState&) const = default;
};
