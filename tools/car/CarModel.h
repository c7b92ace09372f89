#pragma once
#include "CarShape.h"

#include <QByteArray>

// The welcome's 3D model of the car, built from its one description: a glTF 2.0 binary file
// with one binary chunk, one mesh of triangles with positions and normals, one primitive per
// material (colours in the material factors, the light bars emissive), in metres with +Y up,
// the front toward +Z and the car's left toward +X. The body is lofted through the stations with
// its wheel arches cut out and lined, the glass, bed cover, mirrors, wheels and a housing at
// each camera mount laid on it. The same description gives the same bytes on every run.
class CarModel {
public:
    static QByteArray glb(const CarShape& car);
    // A point of the description in the model's coordinates: (-x, z, -y).
    static CarShape::Point toModel(const CarShape::Point& p) { return {-p.x, p.z, -p.y}; }
};
