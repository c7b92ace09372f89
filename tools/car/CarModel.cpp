/*
 * Builds a triangle mesh from a CarShape and packs it into one binary glTF file. The add functions
 * work in the description's axes, pass their points through at() into the model's frame, and
 * append to a Mesh that keeps one Part per Finish. glb then writes each non-empty part as a
 * primitive with its own positions, normals and indices, and wraps the JSON and the binary data in
 * the container. The shape needs body stations in ascending y and at least one glass and one
 * tonneau panel, because the side windows take their ends from those.
 */
#include "CarModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr double pi = 3.14159265358979323846;

struct Vec {
    double x = 0, y = 0, z = 0;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec unit() const {
        const double l = std::sqrt(dot(*this));
        // A zero vector has no direction; it gives a fixed unit vector instead of dividing by
        // zero.
        return l > 0 ? *this * (1 / l) : Vec{0, 1, 0};
    }
};

// A point of the description (x right, y toward the rear, z up) in the model's frame.
Vec at(double x, double y, double z) {
    // Directions go through here too, as at(d) - at(0, 0, 0): the subtraction removes any shift
    // the conversion adds.
    const CarShape::Point p = CarModel::toModel({x, y, z});
    return {p.x, p.y, p.z};
}

// The values index both `materials` and Mesh::parts and become the material numbers in the file.
// `finishes` has to stay last, as it is the count.
enum Finish { body, glass, cover, tyre, rim, trim, headlight, taillight, finishes };

struct Material {
    const char* name;
    std::array<double, 3> colour;  // linear
    double metallic, roughness;
    std::array<double, 3> emissive;
    // Above 0 the material glows; at 0 `emissive` is not written at all.
    double strength;
    bool doubleSided;
};

// One row per Finish, in the enum's order; a new finish needs its row at the same place.
const std::array<Material, finishes> materials = {{
    {"stainless", {0.58, 0.59, 0.60}, 0.85, 0.34, {0, 0, 0}, 0, false},
    {"glass", {0.012, 0.015, 0.02}, 0.0, 0.06, {0, 0, 0}, 0, false},
    {"bed cover", {0.035, 0.035, 0.038}, 0.1, 0.55, {0, 0, 0}, 0, false},
    {"tyre", {0.018, 0.018, 0.018}, 0.0, 0.92, {0, 0, 0}, 0, false},
    {"wheel cover", {0.28, 0.29, 0.30}, 0.6, 0.38, {0, 0, 0}, 0, false},
    {"trim", {0.025, 0.025, 0.027}, 0.0, 0.7, {0, 0, 0}, 0, true},
    {"light bar", {1, 1, 1}, 0.0, 0.3, {1.0, 0.96, 0.9}, 6, false},
    {"tail light", {0.3, 0.01, 0.01}, 0.0, 0.3, {1.0, 0.04, 0.02}, 2.5, false},
}};

// Triangles per material, each face flat-shaded unless its normals are given.
class Mesh {
public:
    struct Part {
        // Three floats per vertex, the two lists running in parallel.
        std::vector<float> positions, normals;
        // These count vertices, not floats, within the same part.
        std::vector<std::uint32_t> indices;
    };

    // A flat polygon (convex, corners in order), turned to face `outward`.
    void face(Finish f, std::vector<Vec> corners, const Vec& outward) {
        // The first three corners alone set the normal, so they must not lie on one line. When it
        // points away from `outward`, the corners are reversed along with it, keeping the winding
        // counter-clockwise as seen from outside.
        Vec n = (corners[1] - corners[0]).cross(corners[2] - corners[0]).unit();
        if (n.dot(outward) < 0) {
            std::reverse(corners.begin(), corners.end());
            n = n * -1;
        }
        const std::uint32_t base = add(f, corners, std::vector<Vec>(corners.size(), n));
        // A fan from the first corner: a quad whose base is 8 gives the triangles 8 9 10 and 8 10
        // 11.
        for (std::uint32_t i = 1; i + 1 < corners.size(); ++i) parts[f].indices.insert(parts[f].indices.end(), {base, base + i, base + i + 1});
    }
    // A quad strip with one normal per corner (the tyre's tread), corners counter-clockwise.
    void smoothQuad(Finish f, const std::array<Vec, 4>& corners, const std::array<Vec, 4>& normals) {
        const std::uint32_t base = add(f, {corners.begin(), corners.end()}, {normals.begin(), normals.end()});
        parts[f].indices.insert(parts[f].indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // An axis-aligned box of the description, every face outward.
    void box(Finish f, const CarShape::Point& lo, const CarShape::Point& hi) {
        const Vec c = at((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
        // The bits of `i` pick the low or high end per axis: 1 for x, 2 for y, 4 for z. Corner 5
        // is high x, low y, high z.
        auto v = [&](int i) { return at(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
        // Neighbours in a row differ in one bit, so each row walks round the edge of its side. The
        // winding may be either way, as face() turns it.
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        for (const auto& q : faces) {
            const std::vector<Vec> corners = {v(q[0]), v(q[1]), v(q[2]), v(q[3])};
            // The midpoint of two opposite corners is the middle of the side; seen from the box's
            // centre it lies outward.
            face(f, corners, (corners[0] + corners[2]) * 0.5 - c);
        }
    }

    std::array<Part, finishes> parts;

private:
    std::uint32_t add(Finish f, const std::vector<Vec>& corners, const std::vector<Vec>& normals) {
        Part& p = parts[f];
        // The vertex count before the new corners go in, which is the index of the first one.
        // Faces do not share vertices, so each keeps its own normals.
        const std::uint32_t base = std::uint32_t(p.positions.size() / 3);
        for (size_t i = 0; i < corners.size(); ++i) {
            p.positions.insert(p.positions.end(), {float(corners[i].x), float(corners[i].y), float(corners[i].z)});
            p.normals.insert(p.normals.end(), {float(normals[i].x), float(normals[i].y), float(normals[i].z)});
        }
        return base;
    }
};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// A field of the body's stations at y, on the straight lines between them.
double along(const CarShape& car, double y, double CarShape::Station::*field) {
    // Stations must ascend in y; beyond either end the nearest station's value holds. Between
    // stations at y 0 and 2 with values 1 and 1.4, y 0.5 gives 1.1. Two stations at one y do not
    // divide by zero, since the first match already returns.
    const auto& s = car.body;
    if (y <= s.front().y) return s.front().*field;
    for (size_t i = 1; i < s.size(); ++i)
        if (y <= s[i].y) return lerp(s[i - 1].*field, s[i].*field, (y - s[i - 1].y) / (s[i].y - s[i - 1].y));
    return s.back().*field;
}

// The body's underside edge along one side: the sill, rising into a six-sided arch over each
// wheel (the Cybertruck's).
struct Arch {
    // From front to rear: the edge leaves the sill at y0, is level at `top` from y1 to y2, and is
    // back at the sill at y3.
    double y0, y1, y2, y3, top;
};

// A wheel of radius 0.4 at y 1 gives 0.5, 0.78, 1.22 and 1.5 with the top at 0.87, which leaves
// 0.07 above the tyre.
std::vector<Arch> arches(const CarShape& car) {
    std::vector<Arch> out;
    for (const CarShape::Wheel& w : car.wheels)
        out.push_back({w.y - w.radius - 0.10, w.y - 0.55 * w.radius, w.y + 0.55 * w.radius, w.y + w.radius + 0.10,
                       2 * w.radius + 0.07});
    return out;
}

// The first arch that contains y decides, so arches should not overlap. With the arch above, y
// 0.64 is halfway up the slope and gives the mean of the sill and 0.87.
double underside(const CarShape& car, const std::vector<Arch>& list, double y) {
    for (const Arch& a : list) {
        if (y <= a.y0 || y >= a.y3) continue;
        if (y < a.y1) return lerp(car.sill, a.top, (y - a.y0) / (a.y1 - a.y0));
        if (y <= a.y2) return a.top;
        return lerp(a.top, car.sill, (y - a.y2) / (a.y3 - a.y2));
    }
    return car.sill;
}

void addBody(Mesh& m, const CarShape& car) {
    const auto& s = car.body;
    // The section at a station: sill corners, shoulders and the top's edges (x, z).
    auto section = [&car](const CarShape::Station& st) {
        // The corners run round the section, so consecutive ones share an edge: 0-1 is the
        // underside, 2-3 and 4-5 the slopes, 3-4 the top.
        return std::array<std::pair<double, double>, 6>{{{-st.half, car.sill}, {st.half, car.sill}, {st.half, st.shoulder},
                                                         {st.topHalf, st.top}, {-st.topHalf, st.top}, {-st.half, st.shoulder}}};
    };
    auto axis = [&car](double y, double top) { return at(0, y, (car.sill + top) / 2); };
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const auto a = section(s[i]), b = section(s[i + 1]);
        // A point inside the body, on its middle plane; the direction from it to a face's middle
        // tells face() which way is out.
        const Vec centre = axis((s[i].y + s[i + 1].y) / 2, (s[i].top + s[i + 1].top) / 2);
        // Sides above the shoulders, the top and the underside; the lower sides come with the arches.
        for (const auto& [from, to] : {std::pair{2, 3}, std::pair{3, 4}, std::pair{4, 5}, std::pair{0, 1}}) {
            const std::vector<Vec> q = {at(a[from].first, s[i].y, a[from].second), at(a[to].first, s[i].y, a[to].second),
                                        at(b[to].first, s[i + 1].y, b[to].second), at(b[from].first, s[i + 1].y, b[from].second)};
            // Only the underside pair starts at corner 0, so it alone gets trim.
            m.face(from == 0 ? trim : body, q, (q[0] + q[2]) * 0.5 - centre);
        }
    }
    for (const CarShape::Station* end : {&s.front(), &s.back()}) {
        std::vector<Vec> cap;
        for (const auto& [x, z] : section(*end)) cap.push_back(at(x, end->y, z));
        // y grows toward the rear, so the front cap faces -1 and the rear cap 1.
        m.face(body, cap, at(0, end == &s.front() ? -1 : 1, 0) - at(0, 0, 0));
    }

    // The lower sides, cut by the arches, each arch lined by a well of trim.
    const std::vector<Arch> list = arches(car);
    // Cuts at the stations and at the arches' corners together: between two neighbouring cuts both
    // the shoulder line and the lower edge are straight, so one quad fits exactly.
    std::vector<double> ys;
    for (const CarShape::Station& st : s) ys.push_back(st.y);
    for (const Arch& a : list) ys.insert(ys.end(), {a.y0, a.y1, a.y2, a.y3});
    std::sort(ys.begin(), ys.end());
    for (const double side : {-1.0, 1.0}) {
        for (size_t i = 0; i + 1 < ys.size(); ++i) {
            const double ya = ys[i], yb = ys[i + 1];
            // A station and an arch corner can fall on the same y, and a strip without width has
            // no usable normal.
            if (yb - ya < 1e-9) continue;
            auto x = [&](double y) { return side * along(car, y, &CarShape::Station::half); };
            const std::vector<Vec> q = {at(x(ya), ya, underside(car, list, ya)), at(x(yb), yb, underside(car, list, yb)),
                                        at(x(yb), yb, along(car, yb, &CarShape::Station::shoulder)),
                                        at(x(ya), ya, along(car, ya, &CarShape::Station::shoulder))};
            m.face(body, q, at(side, 0, 0) - at(0, 0, 0));
        }
        for (const Arch& a : list) {
            // The well reaches 0.42 inward from the side. The body's width at y1 stands for the
            // whole arch.
            const double outer = side * along(car, a.y1, &CarShape::Station::half), inner = outer - side * 0.42;
            // The arch's outline in y and z; its three segments become the sloping front, the
            // level roof and the sloping rear of the well, which face down toward the wheel.
            const double edge[4][2] = {{a.y0, car.sill}, {a.y1, a.top}, {a.y2, a.top}, {a.y3, car.sill}};
            for (int k = 0; k < 3; ++k)
                m.face(trim, {at(outer, edge[k][0], edge[k][1]), at(outer, edge[k + 1][0], edge[k + 1][1]),
                              at(inner, edge[k + 1][0], edge[k + 1][1]), at(inner, edge[k][0], edge[k][1])},
                       at(0, 0, -1) - at(0, 0, 0));
            // Closes the well at its inner end, facing outward through the arch.
            m.face(trim, {at(inner, a.y0, car.sill), at(inner, a.y1, a.top), at(inner, a.y2, a.top), at(inner, a.y3, car.sill)},
                   at(side, 0, 0) - at(0, 0, 0));
        }
    }
}

// A panel lying on the top, a few millimetres above it.
void addPanels(Mesh& m, const std::vector<CarShape::Panel>& panels, Finish f) {
    for (const CarShape::Panel& p : panels) {
        std::vector<Vec> corners;
        // Without the lift the panel and the body's top would share a plane and flicker against
        // each other when drawn.
        for (const CarShape::Point& c : p.corners) corners.push_back(at(c.x, c.y, c.z + 0.006));
        m.face(f, corners, at(0, 0, 1) - at(0, 0, 0));
    }
}

// Side windows on the sloping sides above the shoulders, from the windscreen's foot to the
// cabin's end.
void addSideWindows(Mesh& m, const CarShape& car) {
    // The first corner of the first panel in each list sets the window's ends, so the order of
    // panels and corners matters. 0.12 is left free at both ends.
    const double from = car.glass.front().corners.front().y + 0.12, to = car.tonneau.front().corners.front().y - 0.12;
    // Splitting at the stations in between lets the glass follow the bends in the body's side.
    std::vector<double> ys = {from};
    for (const CarShape::Station& st : car.body)
        if (st.y > from && st.y < to) ys.push_back(st.y);
    ys.push_back(to);
    for (const double side : {-1.0, 1.0})
        for (size_t i = 0; i + 1 < ys.size(); ++i) {
            // A point on the side's slope, a fraction of the way from the shoulder to the top.
            auto on = [&](double y, double f) {
                // With the shoulder at 1.0 and the top at 1.5, the fractions 0.28 and 0.86 used
                // below put the window between 1.14 and 1.43.
                const double x = lerp(along(car, y, &CarShape::Station::half), along(car, y, &CarShape::Station::topHalf), f);
                const double z = lerp(along(car, y, &CarShape::Station::shoulder), along(car, y, &CarShape::Station::top), f);
                // Moved out by 0.005 so that the glass does not lie in the body's own surface.
                return at(side * (x + 0.005), y, z);
            };
            // The sides lean inward, so outward has an upward part; only its sign against the
            // normal counts.
            m.face(glass, {on(ys[i], 0.28), on(ys[i + 1], 0.28), on(ys[i + 1], 0.86), on(ys[i], 0.86)},
                   at(side, 0, 0.3) - at(0, 0, 0));
        }
}

void addWheels(Mesh& m, const CarShape& car) {
    constexpr int segments = 48;
    for (const CarShape::Wheel& w : car.wheels)
        for (const double side : {-1.0, 1.0}) {
            // One entry makes a left and a right wheel, half the track from the middle. The
            // centre's height is the radius, so the tyre touches the ground at z 0.
            const double xc = side * w.track / 2, r = w.radius, half = w.width / 2;
            auto rimPoint = [&](double x, double radius, int k) {
                // Step 0 is the top of the wheel and the angle turns toward the rear: step 12 of
                // 48 is the rearmost point. Step 48 comes round to step 0, which closes the tread.
                const double a = 2 * pi * k / segments;
                return at(x, w.y + radius * std::sin(a), r + radius * std::cos(a));
            };
            for (int k = 0; k < segments; ++k) {
                auto radial = [&](int j) {
                    const double a = 2 * pi * j / segments;
                    // The difference of two converted points is a pure direction, here from the
                    // hub to the tread.
                    return (at(0, w.y + std::sin(a), r + std::cos(a)) - at(0, w.y, r)).unit();
                };
                // Two corners at step k and two at k + 1. Neighbouring quads use the same radial
                // normals where they meet, so the tread shades as round.
                std::array<Vec, 4> q = {rimPoint(xc - half, r, k), rimPoint(xc + half, r, k), rimPoint(xc + half, r, k + 1),
                                        rimPoint(xc - half, r, k + 1)};
                std::array<Vec, 4> n = {radial(k), radial(k), radial(k + 1), radial(k + 1)};
                // Counter-clockwise seen from outside the tread.
                if ((q[1] - q[0]).cross(q[2] - q[0]).dot(n[0]) < 0) {
                    // Swapping corners 1 and 3 reverses the winding and leaves corner 0 in place;
                    // the normals must move with their corners.
                    std::swap(q[1], q[3]);
                    std::swap(n[1], n[3]);
                }
                m.smoothQuad(tyre, q, n);
            }
            for (const double face : {-1.0, 1.0}) {
                const double x = xc + face * half;
                // Three discs stacked outward 0.004 apart, the smaller in front of the larger so
                // that none hides the next. A radius of 0.4 gives 0.392, 0.256 and 0.064.
                std::vector<Vec> wall, cover, hub;
                for (int k = 0; k < segments; ++k) {
                    wall.push_back(rimPoint(x, r * 0.98, k));
                    cover.push_back(rimPoint(x + face * 0.004, r * 0.64, k));
                    hub.push_back(rimPoint(x + face * 0.008, r * 0.16, k));
                }
                const Vec out = at(face, 0, 0) - at(0, 0, 0);
                m.face(tyre, wall, out);
                m.face(rim, cover, out);
                m.face(trim, hub, out);
            }
        }
}

void addDetails(Mesh& m, const CarShape& car) {
    for (const CarShape::Box& b : car.mirrors) m.box(trim, b.min, b.max);
    const CarShape::Station &nose = car.body.front(), &tail = car.body.back();
    // Starts 0.015 ahead of the nose and ends 0.005 inside it, so the bar stands out without a gap
    // behind. The tail light mirrors this at the rear.
    m.box(headlight, {-nose.topHalf, nose.y - 0.015, nose.shoulder - 0.045}, {nose.topHalf, nose.y + 0.005, nose.shoulder - 0.015});
    m.box(taillight, {-tail.topHalf, tail.y - 0.005, tail.top - 0.09}, {tail.topHalf, tail.y + 0.015, tail.top - 0.05});
    for (const CarShape::Mount& mount : car.mounts) {
        const CarShape::Point& p = mount.position;
        // A block of 0.06 by 0.06 by 0.05 centred on the mount's position.
        m.box(trim, {p.x - 0.03, p.y - 0.03, p.z - 0.025}, {p.x + 0.03, p.y + 0.03, p.z + 0.025});
    }
}

QByteArray floats(const std::vector<float>& values) {
    QByteArray out(qsizetype(values.size() * 4), Qt::Uninitialized);
    // glTF data is little-endian, so the values are converted explicitly and come out the same on
    // any host.
    for (size_t i = 0; i < values.size(); ++i) qToLittleEndian(values[i], out.data() + 4 * i);
    return out;
}

QByteArray indices(const std::vector<std::uint32_t>& values) {
    QByteArray out(qsizetype(values.size() * 4), Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i) qToLittleEndian(values[i], out.data() + 4 * i);
    return out;
}

QJsonArray triple(const std::array<double, 3>& v) { return {v[0], v[1], v[2]}; }
}  // namespace

// The whole mesh is gathered before anything is written, because a part's counts and bounds are
// final only then.
QByteArray CarModel::glb(const CarShape& car) {
    Mesh mesh;
    addBody(mesh, car);
    addPanels(mesh, car.glass, glass);
    addPanels(mesh, car.tonneau, cover);
    addSideWindows(mesh, car);
    addWheels(mesh, car);
    addDetails(mesh, car);

    QByteArray bin;
    QJsonArray views, accessors, primitives, mats;
    auto view = [&](const QByteArray& data, int target) {
        // The offset is the buffer's size before the data is appended. Blocks hold only 4-byte
        // values, so each offset stays a multiple of four.
        views.append(QJsonObject{{"buffer", 0}, {"byteOffset", int(bin.size())}, {"byteLength", int(data.size())}, {"target", target}});
        bin.append(data);
        return int(views.size()) - 1;
    };
    for (int f = 0; f < finishes; ++f) {
        const Mesh::Part& part = mesh.parts[size_t(f)];
        const Material& m = materials[size_t(f)];
        QJsonObject material{{"name", m.name},
                             {"pbrMetallicRoughness", QJsonObject{{"baseColorFactor", QJsonArray{m.colour[0], m.colour[1], m.colour[2], 1}},
                                                                  {"metallicFactor", m.metallic}, {"roughnessFactor", m.roughness}}}};
        // glTF limits the emissive factor to 1 per channel, so brighter light needs the strength
        // extension.
        if (m.strength > 0) {
            material["emissiveFactor"] = triple(m.emissive);
            material["extensions"] = QJsonObject{{"KHR_materials_emissive_strength", QJsonObject{{"emissiveStrength", m.strength}}}};
        }
        if (m.doubleSided) material["doubleSided"] = true;
        mats.append(material);
        // Skipped only after its material was added: dropping the material too would shift the
        // later ones away from the number `f` that primitives use.
        if (part.indices.empty()) continue;

        // The start values lie beyond the model's size, so the first vertex replaces them. glTF
        // requires these bounds for positions.
        std::array<double, 3> lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
        for (size_t i = 0; i < part.positions.size(); ++i) {
            // Positions are a flat list, and the remainder by 3 selects the axis.
            lo[i % 3] = std::min(lo[i % 3], double(part.positions[i]));
            hi[i % 3] = std::max(hi[i % 3], double(part.positions[i]));
        }
        const int count = int(part.positions.size() / 3);
        // In glTF 34962 and 34963 mark vertex and index data, and 5126 and 5125 are the float and
        // unsigned 32-bit types.
        accessors.append(QJsonObject{{"bufferView", view(floats(part.positions), 34962)}, {"componentType", 5126},
                                     {"count", count}, {"type", "VEC3"}, {"min", triple(lo)}, {"max", triple(hi)}});
        accessors.append(QJsonObject{{"bufferView", view(floats(part.normals), 34962)}, {"componentType", 5126},
                                     {"count", count}, {"type", "VEC3"}});
        accessors.append(QJsonObject{{"bufferView", view(indices(part.indices), 34963)}, {"componentType", 5125},
                                     {"count", int(part.indices.size())}, {"type", "SCALAR"}});
        // The three accessors just appended are positions, normals and indices in that order: with
        // six in the list they are 3, 4 and 5.
        const int a = int(accessors.size()) - 3;
        primitives.append(QJsonObject{{"attributes", QJsonObject{{"POSITION", a}, {"NORMAL", a + 1}}},
                                      {"indices", a + 2}, {"material", f}, {"mode", 4}});
    }
    const QJsonObject doc{
        {"asset", QJsonObject{{"version", "2.0"}, {"generator", "zt-car"}}},
        {"extensionsUsed", QJsonArray{"KHR_materials_emissive_strength"}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}}},
        {"nodes", QJsonArray{QJsonObject{{"name", "cybertruck"}, {"mesh", 0}}}},
        {"meshes", QJsonArray{QJsonObject{{"name", "cybertruck"}, {"primitives", primitives}}}},
        {"materials", mats},
        {"accessors", accessors},
        {"bufferViews", views},
        {"buffers", QJsonArray{QJsonObject{{"byteLength", int(bin.size())}}}},
    };
    // Chunk lengths must be multiples of four. JSON is filled up with spaces, which a parser
    // ignores, and binary data with zeros: 41 bytes of JSON become 44.
    QByteArray json = QJsonDocument(doc).toJson(QJsonDocument::Compact);
    while (json.size() % 4) json.append(' ');
    while (bin.size() % 4) bin.append('\0');
    auto word = [](quint32 v) {
        QByteArray b(4, Qt::Uninitialized);
        qToLittleEndian(v, b.data());
        return b;
    };
    // Each chunk is its length, its type and its data. The explicit 4 keeps the zero byte that
    // completes the binary chunk's type.
    const QByteArray chunks = word(quint32(json.size())) + "JSON" + json + word(quint32(bin.size())) + QByteArray("BIN\0", 4) + bin;
    // The total counts the 12 bytes of this header as well: the magic, the version and the length
    // itself.
    return "glTF" + word(2) + word(quint32(12 + chunks.size())) + chunks;
}
