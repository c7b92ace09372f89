#pragma once
#include "CarShape.h"

#include <QByteArray>
#include <QJsonObject>

// The car seen from above, as the compass draws it: {"body", "tonneau", "glass", "mirrors"},
// each a list of polygons of [x, y] points in metres (x right, y toward the rear), rounded to
// millimetres.
class TopOutline {
public:
    static QJsonObject of(const CarShape& car);
    static QByteArray json(const CarShape& car);
};
