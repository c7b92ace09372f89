// The scenery of the 3D welcome, built in code: the lighting image, the sky dome with its sun
// glow, the ground disc and its mottled texture, the rocks' faceted ball, the ring of hills and
// the dust.
#include "screens/Intro3D.h"

#include "kit/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {
constexpr double pi = 3.14159265358979323846;

double limit(double x) { return std::clamp(x, 0.0, 1.0); }
// Eases in and out with zero slope at both ends; 0.25 gives 0.15625. Outside 0 to 1 the curve
// turns back, so callers apply limit() first.
double smooth(double x) { return x * x * (3 - 2 * x); }
}  // namespace

QImage Intro3D::envImage() {
    QImage image(256, 128, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 128, 0, 0);  // location 0 at the bottom edge
    g.setColorAt(0, Theme::rgb(0x38170F));
    g.setColorAt(0.35, Theme::rgb(0x9E6040));
    // The middle stop has the colour make() gives the background and the fog.
    g.setColorAt(0.5, Theme::rgb(0xC4875C));
    g.setColorAt(1, Theme::rgb(0x6B3A22));
    p.fillRect(image.rect(), g);
    return image;
}

std::shared_ptr<SceneNode> Intro3D::sky(const QVector3D& sun) {
    auto g = std::make_shared<SceneGeometry>();
    for (int b = 0; b <= 48; ++b) {
        const double lat = b / 48.0 * pi - pi / 2, sl = std::sin(lat), cl = std::cos(lat);
        // Below the horizon h is 0, so the lower half keeps the horizon colour. Above it, e is
        // complete at a height of 0.25, while m blends towards the dark zenith between 0.2 and
        // 0.9. At 0.125 e is 0.5 and the colour (0.695, 0.43, 0.285).
        const double h = limit(sl), e = smooth(limit(4 * h)), m = smooth(limit((h - 0.2) / 0.7));
        const QVector3D low(float(0.77 - 0.15 * e), float(0.53 - 0.2 * e), float(0.36 - 0.15 * e));
        const QVector3D base = low + float(m) * (QVector3D(0.22f, 0.11f, 0.09f) - low);
        for (int i = 0; i <= 96; ++i) {
            const double lon = i / 96.0 * 2 * pi;
            const QVector3D u(float(std::sin(lon) * cl), float(sl), float(std::cos(lon) * cl));
            g->vertices.push_back(20 * u);
            // The exponents below are even, so without the max a second glow would appear opposite
            // the sun.
            const double k = std::max(0.0, double(QVector3D::dotProduct(u, sun)));
            // The 8th power makes a broad halo and the 60th a tight core: where k is 0.9 they give
            // about 0.43 and 0.002. Near the sun the sum can exceed 1.
            const QVector3D c = base + float(0.28 * std::pow(k, 8)) * QVector3D(1, 0.82f, 0.62f)
                              + float(0.9 * std::pow(k, 60)) * QVector3D(0.55f, 0.68f, 0.95f);
            g->colours.emplace_back(c, 1);
        }
    }
    SceneGeometry::Element e;
    for (std::uint32_t c = 0; c < 48; ++c)
        for (std::uint32_t j = 0; j < 96; ++j) {
            // Rows are 97 vertices long, the last repeating the first. For c = 1, j = 2, v is 99
            // and the triangles are 99, 196, 100 and 100, 196, 197.
            const std::uint32_t v = 97 * c + j;
            e.indices.insert(e.indices.end(), {v, v + 97, v + 1, v + 1, v + 97, v + 98});
        }
    g->elements.push_back(std::move(e));
    auto material = std::make_shared<SceneMaterial>();
    material->lighting = SceneMaterial::Lighting::constant;
    material->doubleSided = true;
    material->writesDepth = false;
    // The dome is only 20 out and the hills 58, so with depth in use it would cover them. It has
    // to be painted before everything else, hence the low rendering order.
    material->readsDepth = false;
    g->materials = {material};

    auto node = std::make_shared<SceneNode>();
    node->geometry = g;
    node->renderingOrder = -100;
    node->castsShadow = false;
    return node;
}

// A fan of `n` triangles about the centre, lying in y = 0. The rim has n + 1 points, the last
// closing the circle, and `n` must not be 0. Texture coordinates map the whole disc into the unit
// square, with the centre at (0.5, 0.5).
std::shared_ptr<SceneGeometry> Intro3D::disc(double r, int n) {
    auto g = std::make_shared<SceneGeometry>();
    g->vertices.push_back(QVector3D());
    g->uvs.push_back(QVector2D(0.5f, 0.5f));
    for (int i = 0; i <= n; ++i) {
        const double a = double(i) / n * 2 * pi;
        g->vertices.push_back(QVector3D(float(r * std::cos(a)), 0, float(r * std::sin(a))));
        g->uvs.push_back(QVector2D(float(0.5 + std::cos(a) / 2), float(0.5 + std::sin(a) / 2)));
    }
    g->normals.assign(g->vertices.size(), QVector3D(0, 1, 0));
    SceneGeometry::Element e;
    // Angles run from x towards z, so f + 1 comes before f to make the triangles face up, as their
    // normals do.
    for (std::uint32_t f = 1; f <= std::uint32_t(n); ++f) e.indices.insert(e.indices.end(), {0, f + 1, f});
    g->elements.push_back(std::move(e));
    return g;
}

std::shared_ptr<SceneGeometry> Intro3D::icosa(double r) {
    const float t = 1.618033988749895f;
    std::vector<QVector3D> corners = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                      {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    // Brings the twelve corners onto the sphere; mid() does the same for edge midpoints, which
    // would otherwise lie inside it.
    for (QVector3D& c : corners) c = c.normalized() * float(r);
    static const int faces[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9},
                                     {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
    auto mid = [r](const QVector3D& a, const QVector3D& b) { return ((a + b) / 2).normalized() * float(r); };
    auto g = std::make_shared<SceneGeometry>();
    SceneGeometry::Element e;
    auto triangle = [&](const QVector3D& p, const QVector3D& q, const QVector3D& s) {
        // The normal points outwards only because the face table lists corners counterclockwise
        // from outside; swapping two would turn it inwards.
        const QVector3D n = QVector3D::crossProduct(q - p, s - p).normalized();
        for (const QVector3D& v : {p, q, s}) {
            // Vertices are never shared between triangles, so each keeps its own flat normal and
            // the rock looks faceted. The result has 80 triangles and 240 vertices.
            e.indices.push_back(std::uint32_t(g->vertices.size()));
            g->vertices.push_back(v);
            g->normals.push_back(n);
        }
    };
    for (const auto& f : faces) {
        const QVector3D &a = corners[size_t(f[0])], &b = corners[size_t(f[1])], &c = corners[size_t(f[2])];
        const QVector3D ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        // Three corner triangles and the middle one replace each face, all in the face's own
        // winding.
        triangle(a, ab, ca);
        triangle(b, bc, ab);
        triangle(c, ca, bc);
        triangle(ab, bc, ca);
    }
    g->elements.push_back(std::move(e));
    return g;
}

std::shared_ptr<SceneNode> Intro3D::ridge() {
    auto g = std::make_shared<SceneGeometry>();
    for (int i = 0; i <= 160; ++i) {
        const double phi = i / 160.0 * 2 * pi, x = 58 * std::sin(phi), z = 58 * std::cos(phi), a = std::atan2(z, x);
        // The multipliers of a are whole numbers, so the heights agree where the ring closes and
        // where atan2 jumps by a full turn. Heights lie between -4.4 and 6.8; where they are
        // negative the ridge drops below the ground and leaves a gap between hills.
        const double height = 2.6 * std::sin(5 * a + 1) + 1.2 + 1.8 * std::sin(13 * a + 2) + 1.2 * std::sin(29 * a);
        g->vertices.push_back(QVector3D(float(x), float(height), float(z)));
        g->vertices.push_back(QVector3D(float(x), -1, float(z)));
    }
    SceneGeometry::Element e;
    // Even indices are the crest and odd ones the foot. The last step, 318, reaches vertex 321,
    // the last of the 161 pairs.
    for (std::uint32_t i = 0; i <= 318; i += 2) e.indices.insert(e.indices.end(), {i, i + 1, i + 2, i + 1, i + 3, i + 2});
    g->elements.push_back(std::move(e));
    auto material = std::make_shared<SceneMaterial>();
    material->lighting = SceneMaterial::Lighting::constant;
    material->diffuse = Theme::rgb(0x8C5136);
    material->doubleSided = true;
    g->materials = {material};
    auto node = std::make_shared<SceneNode>();
    node->geometry = g;
    node->castsShadow = false;
    return node;
}

std::optional<QImage> Intro3D::groundTexture() {
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    // Returns before any draw, so the generator is left where it was.
    if (image.isNull()) return std::nullopt;
    image.fill(Theme::rgb(0x8A4B2D));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 900; ++i) {
        // Every blob takes exactly four draws, 3600 in all, and the rocks and dust continue from
        // there. Changing the number of blobs therefore moves them too.
        const double r1 = random(), r2 = random(), r3 = random(), r4 = random();
        // Drawn y up from the bottom row, as a bitmap context counts.
        const QPointF centre(512 * r1, 512 - 512 * r2);
        // Radii run from 6 to 52 pixels, with dark and light blobs about equally likely.
        const double radius = 46 * r3 + 6;
        const QColor colour = r4 < 0.5 ? QColor::fromRgbF(60 / 255.f, 28 / 255.f, 16 / 255.f, 0.22f)
                                       : QColor::fromRgbF(214 / 255.f, 150 / 255.f, 104 / 255.f, 0.18f);
        QRadialGradient g(centre, radius);
        g.setColorAt(0, colour);
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.setBrush(g);
        p.drawEllipse(centre, radius, radius);
    }
    return image;
}

// Puts a new geometry with a new material on the same dustNode, so the node added to the scene
// once stays valid. addDust() calls it for the first picture and update() after each drift;
// particle positions live in `dust`, not here.
void Intro3D::rebuildDust() {
    auto g = std::make_shared<SceneGeometry>();
    // Whole triples only; an incomplete one at the end would be ignored.
    const size_t n = dust.size() / 3;
    for (size_t i = 0; i < n; ++i) g->vertices.emplace_back(dust[3 * i], dust[3 * i + 1], dust[3 * i + 2]);
    SceneGeometry::Element e;
    e.primitive = SceneGeometry::Primitive::points;
    e.pointSize = 0.07;
    e.minPointRadius = 0.8;
    e.maxPointRadius = 4;
    for (std::uint32_t i = 0; i < n; ++i) e.indices.push_back(i);
    g->elements.push_back(std::move(e));
    auto material = std::make_shared<SceneMaterial>();
    material->lighting = SceneMaterial::Lighting::constant;
    material->diffuse = Theme::rgb(0xFFD2A8);
    material->transparency = 0.45;
    material->writesDepth = false;
    g->materials = {material};
    dustNode->geometry = g;
}
