#pragma once
#include "core/TurnFinder.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <array>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

// The self-driving path: while FSD drives, a golden ribbon on the road ahead in the front
// camera's picture. It is the way the car really drove in the next seconds of the recording,
// integrated from the track's speeds and headings, projected with a fixed pinhole model of the
// front camera and lifted by the camera's pitch. It grows out of the car when FSD engages and
// shrinks and fades when it disengages. Picture space is the front camera's 1448 x 938 (y
// down); on the ground x is metres to the right and y metres ahead of the car. Stateless, any
// thread; exports burn in the same ribbon.
class FSDPath {
public:
    // The front camera.
    static constexpr double focal = 1750;   // picture units
    static constexpr double cx = 714;       // picture x of the optical axis
    static constexpr double horizon = 456;  // picture y of the horizon at zero pitch
    static constexpr double eye = 1.8;      // camera height above the road, metres
    static constexpr double half = 0.72;    // half the ribbon's width, metres
    static constexpr double full = 50;      // length of the grown ribbon, metres
    // The picture rows at which the colour ramp is sampled.
    static constexpr std::array<double, 25> rows{440, 470, 490, 505, 515, 526, 545, 570, 585, 600, 620, 640, 665,
                                                 690, 720, 750, 775, 800, 820, 840, 860, 885, 903, 916, 938};

    struct Shape {
        QPainterPath outline;  // closed: the left edge out, the right edge back
        QPainterPath edges;    // the two edges as open lines
        double tip = 0;        // picture y of the far end while growing or shrinking, else 0
        double strength = 0;   // opacity 0 ... 1
        double lift = 0;
    };

    // The vehicle is a Cybertruck (user default "car"): the only one the path is drawn for.
    static bool fits();
    // fits() and the "fsdpath" setting is not "off".
    static bool on();
    // How far the ribbon reaches (metres) and how opaque it is at t, from the track before t.
    static std::pair<double, double> reveal(const std::vector<TurnFinder::P>& data, double t);
    // The projected ribbon at t; nothing when there is none to draw.
    static std::optional<Shape> shape(const std::vector<TurnFinder::P>& data, double t, double lift);
    // A ground point (metres right, metres ahead) in picture space.
    static QPointF project(QPointF ground, double lift);
    // The ramp's colours, one per row: the fill's, or the edges' when `edge`.
    static std::array<QColor, 25> colors(double tip, double strength, double lift, bool edge);
    // Draws the ribbon at t into a painter whose transform maps picture space onto its target.
    static void draw(QPainter& p, const std::vector<TurnFinder::P>& data, double t, double lift);
    // Draws a shape made by shape().
    static void paint(QPainter& p, const Shape& shape);
};
