#pragma once
#include <QString>
#include <vector>

// The car as one parametric description that every picture of it is built from: the compass's
// top outline and the welcome's 3D model, so the two always agree. Metres, in the car's
// frame: x to the right, y toward the rear (0 near the middle, where the compass outline puts
// it), z up from the ground.
struct CarShape {
    struct Point {
        double x = 0, y = 0, z = 0;
    };
    // A cross-section of the body, nose to tail. The body is lofted through them: the sides run
    // straight up from the sill to the shoulder at `half`, then slope in to `topHalf` at the roof.
    struct Station {
        double y = 0;
        double half = 0;     // half the width at the shoulder
        double shoulder = 0; // height of the shoulder line
        double top = 0;      // height of the roof or cover
        double topHalf = 0;  // half the width of the top surface
    };
    // A flat panel lying on the body's top (glass, the bed cover), corners in order.
    struct Panel {
        std::vector<Point> corners;
    };
    // A box: a side mirror.
    struct Box {
        Point min, max;
    };
    struct Wheel {
        double y = 0;       // axle
        double track = 0;   // centre to centre of the tyres across
        double radius = 0;
        double width = 0;
    };
    // Where a camera sits and which way it looks; keyed as the clip files name it.
    struct Mount {
        QString camera;
        Point position;
        Point look;
    };

    double length = 0, width = 0, height = 0;  // the body without mirrors
    double sill = 0;                           // height of the body's underside
    std::vector<Station> body;
    std::vector<Panel> glass;   // windscreen, roof
    std::vector<Panel> tonneau; // the bed cover
    std::vector<Box> mirrors;
    std::vector<Wheel> wheels;
    std::vector<Mount> mounts;

    // The Cybertruck: about 5.7 x 2.0 x 1.9 m, a straight roof line from the nose up to the
    // apex and down to the tailgate, a glass roof, a covered bed, and the car's six cameras.
    static CarShape cybertruck();

    // The top of the body at y, on the straight lines between the stations.
    double topAt(double y) const;
    double topHalfAt(double y) const;
};
