#include "CarShape.h"

#include <algorithm>

namespace {
double along(const std::vector<CarShape::Station>& body, double y, double CarShape::Station::*field) {
    if (body.empty()) return 0;
    if (y <= body.front().y) return body.front().*field;
    for (size_t i = 1; i < body.size(); ++i) {
        if (y <= body[i].y) {
            const CarShape::Station &a = body[i - 1], &b = body[i];
            return a.*field + (b.*field - a.*field) * (y - a.y) / (b.y - a.y);
        }
    }
    return body.back().*field;
}

// A panel on the top surface between two stations, inset from its edges; corners run
// left-front, right-front, right-rear, left-rear.
CarShape::Panel topPanel(const CarShape& car, double from, double to, double inset) {
    const double a = car.topHalfAt(from) - inset, b = car.topHalfAt(to) - inset;
    const double za = car.topAt(from), zb = car.topAt(to);
    return {{{-a, from, za}, {a, from, za}, {b, to, zb}, {-b, to, zb}}};
}
}  // namespace

double CarShape::topAt(double y) const { return along(body, y, &Station::top); }
double CarShape::topHalfAt(double y) const { return along(body, y, &Station::topHalf); }

CarShape CarShape::cybertruck() {
    CarShape car;
    // The apex sits over the rear seats, so that the windscreen passes over the front camera
    // where the welcome's 3D scene puts it (1.5 m up, 0.8 m ahead of the middle).
    const double nose = -2.88, hoodEnd = -1.75, apex = 0.96, cabEnd = 1.35, tail = 2.80;
    car.length = tail - nose;
    car.width = 2.03;
    car.height = 1.90;
    car.sill = 0.42;
    // Roof line: 1.05 m at the nose's edge, straight up to 1.90 at the apex, straight down to
    // 1.30 at the tailgate; the stations between lie on those two lines.
    auto roof = [&](double y) {
        return y <= apex ? 1.05 + (car.height - 1.05) * (y - nose) / (apex - nose)
                         : car.height + (1.30 - car.height) * (y - apex) / (tail - apex);
    };
    const double half = car.width / 2;
    car.body = {
        {nose, 0.86, 1.02, roof(nose), 0.78},
        {-2.62, half - 0.01, 1.04, roof(-2.62), 0.90},
        {hoodEnd, half, 1.10, roof(hoodEnd), 0.86},
        {apex, half, 1.16, roof(apex), 0.84},
        {cabEnd, half, 1.22, roof(cabEnd), 0.86},
        {2.62, half - 0.01, 1.28, roof(2.62), 0.94},
        {tail, 0.98, 1.28, roof(tail), 0.92},
    };
    car.glass = {topPanel(car, hoodEnd + 0.04, apex - 0.03, 0.05), topPanel(car, apex + 0.05, cabEnd - 0.04, 0.08)};
    car.tonneau = {topPanel(car, cabEnd + 0.04, tail - 0.07, 0.05)};
    for (const double side : {-1.0, 1.0}) {
        const double inner = side * (half - 0.02), outer = side * (half + 0.19);
        car.mirrors.push_back({{std::min(inner, outer), hoodEnd - 0.02, 1.18}, {std::max(inner, outer), hoodEnd + 0.17, 1.34}});
    }
    car.wheels = {{-1.88, 1.74, 0.44, 0.32}, {1.75, 1.74, 0.44, 0.32}};
    // The six cameras, on the body where the welcome's 3D scene shows them: under the
    // windscreen, at the top of the tailgate, on the pillars' sloping sides and in the front
    // fenders' repeaters (left is negative x), each looking a little down.
    car.mounts = {
        {QStringLiteral("front"), {0, -0.80, 1.50}, {0, -1, -0.1}},
        {QStringLiteral("back"), {0, 2.80, 1.28}, {0, 1, -0.05}},
        {QStringLiteral("left_pillar"), {-0.86, -0.25, 1.60}, {-1, -0.45, -0.05}},
        {QStringLiteral("left_repeater"), {-1.02, -1.45, 1.02}, {-0.55, 0.85, -0.08}},
        {QStringLiteral("right_pillar"), {0.86, -0.25, 1.60}, {1, -0.45, -0.05}},
        {QStringLiteral("right_repeater"), {1.02, -1.45, 1.02}, {0.55, 0.85, -0.08}},
    };
    return car;
}
