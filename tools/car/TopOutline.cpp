#include "TopOutline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {
QJsonArray point(double x, double y) {
    auto mm = [](double v) { return std::round(v * 1000) / 1000 + 0.0; };  // + 0.0: no "-0"
    return QJsonArray{mm(x), mm(y)};
}

QJsonArray panels(const std::vector<CarShape::Panel>& list) {
    QJsonArray out;
    for (const CarShape::Panel& panel : list) {
        QJsonArray polygon;
        for (const CarShape::Point& c : panel.corners) polygon.append(point(c.x, c.y));
        out.append(polygon);
    }
    return out;
}
}  // namespace

QJsonObject TopOutline::of(const CarShape& car) {
    // The body's plan: down the right side nose to tail, back up the left.
    QJsonArray body;
    for (const CarShape::Station& s : car.body) body.append(point(s.half, s.y));
    for (auto s = car.body.rbegin(); s != car.body.rend(); ++s) body.append(point(-s->half, s->y));
    QJsonArray mirrors;
    for (const CarShape::Box& m : car.mirrors)
        mirrors.append(QJsonArray{point(m.min.x, m.min.y), point(m.max.x, m.min.y), point(m.max.x, m.max.y),
                                  point(m.min.x, m.max.y)});
    // One polygon in a list, appended: compilers read a braced QJsonArray of one QJsonArray
    // differently (a list of it, or a copy of it).
    QJsonArray bodies;
    bodies.append(body);
    return QJsonObject{{QStringLiteral("body"), bodies},
                       {QStringLiteral("tonneau"), panels(car.tonneau)},
                       {QStringLiteral("glass"), panels(car.glass)},
                       {QStringLiteral("mirrors"), mirrors}};
}

QByteArray TopOutline::json(const CarShape& car) { return QJsonDocument(of(car)).toJson(QJsonDocument::Compact); }
