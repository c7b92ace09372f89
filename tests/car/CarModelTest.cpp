// The welcome's 3D model, written from the car's one description: the committed file is the
// one the description gives, the reader takes it, and its cameras are the 3D scene's, on its body.
#include "CarModel.h"
#include "CarShape.h"

#include "screens/GLB.h"
#include "screens/Intro3D.h"
#include "screens/WelcomeFlow.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// A model that can't be opened gives empty bytes, which the first test reports as a failure of its
// own.
QByteArray committed() {
    QFile file(WelcomeFlow::defaultModel());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Used for view directions as well as positions, which works only as long as toModel adds no
// offset.
QVector3D model(const CarShape::Point& p) {
    const CarShape::Point m = CarModel::toModel(p);
    return QVector3D(float(m.x), float(m.y), float(m.z));
}

// The distance from p to the triangle abc.
double distance(const QVector3D& p, const QVector3D& a, const QVector3D& b, const QVector3D& c) {
    // The normal follows the order a, b, c, and the inside test below depends on that direction.
    const QVector3D n = QVector3D::crossProduct(b - a, c - a).normalized();
    const QVector3D q = p - QVector3D::dotProduct(p - a, n) * n;  // p on the triangle's plane
    const QVector3D edges[3][2] = {{a, b}, {b, c}, {c, a}};
    bool inside = true;
    // Going round a, b, c, a point inside lies on the same side of each edge, so each cross
    // product points along n. Zero passes, which keeps points on an edge inside. With a=(0,0,0),
    // b=(1,0,0), c=(0,1,0) and p=(2,0,1), q is (2,0,0) and edge bc gives -1, so q is outside.
    for (const auto& e : edges) inside &= QVector3D::dotProduct(QVector3D::crossProduct(e[1] - e[0], q - e[0]), n) >= 0;
    if (inside) return std::abs(QVector3D::dotProduct(p - a, n));
    double best = 1e9;
    for (const auto& e : edges) {
        const QVector3D d = e[1] - e[0];
        // Clamping t keeps the nearest point between the edge's ends. In the same example edge ab
        // gives t = 2, cut to 1, so the distance is measured to b and comes to about 1.41, the
        // smallest of the three.
        const float t = std::clamp(QVector3D::dotProduct(p - e[0], d) / d.lengthSquared(), 0.f, 1.f);
        best = std::min(best, double((p - (e[0] + t * d)).length()));
    }
    return best;
}
}  // namespace

TEST(CarModel, TheCommittedModelIsTheOneTheDescriptionGives) {
    const QByteArray bytes = committed();
    ASSERT_FALSE(bytes.isEmpty()) << "the model is built in";
    // A byte for byte comparison, so glb() must write the same output on each run. EXPECT_TRUE
    // around == makes a mismatch print the command below and not the binary data.
    EXPECT_TRUE(bytes == CarModel::glb(CarShape::cybertruck()))
        << "run: build/tools/car/zt-car model resources/public/intro/cybertruck.glb";
    EXPECT_EQ(bytes.left(4), QByteArray("glTF"));
}

TEST(CarModel, IsACarTheReaderTakes) {
    const auto root = GLB::parse(committed());
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.size(), 1u);
    const SceneNode& car = *root->children[0];
    EXPECT_EQ(car.name, "cybertruck");
    ASSERT_TRUE(car.geometry);
    const SceneGeometry& g = *car.geometry;
    ASSERT_EQ(g.normals.size(), g.vertices.size());
    size_t triangles = 0;
    for (const auto& e : g.elements) triangles += e.indices.size() / 3;
    EXPECT_LT(triangles, 50000u);

    // The limits start far outside the car and the wrong way round, so the first vertex replaces
    // both.
    QVector3D lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (const QVector3D& v : g.vertices)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    EXPECT_NEAR(lo.y(), 0, 0.01) << "on the ground, +Y up";
    EXPECT_NEAR(hi.y(), 1.9, 0.02);
    EXPECT_NEAR(hi.z() - lo.z(), 5.7, 0.05);
    // The body is 2.0 wide and each mirror adds 0.19, which makes 2.38 in all.
    EXPECT_NEAR(hi.x() - lo.x(), 2.0 + 2 * 0.19, 0.05) << "with the mirrors";

    // The white light bar is at the front (+Z), the red one at the back; both glow.
    std::map<std::string, double> zOf;
    for (size_t i = 0; i < g.elements.size(); ++i) {
        const SceneMaterial& m = *g.materials[i];
        if (!m.emission) continue;
        double z = 0;
        // The mean runs over indices, so a vertex shared by several triangles counts once for each
        // of them.
        for (std::uint32_t v : g.elements[i].indices) z += g.vertices[v].z();
        // Red must be more than twice the green: equal parts of 1 and 1 give "white", 1 and 0.1
        // give "red". Bars of the same colour would share one key, so the size check below also
        // proves that both colours are there.
        zOf[m.emission->red() > 2 * m.emission->green() ? "red" : "white"] = z / double(g.elements[i].indices.size());
    }
    ASSERT_EQ(zOf.size(), 2u);
    EXPECT_GT(zOf["white"], 2.8);
    EXPECT_LT(zOf["red"], -2.7);
}

TEST(CarModel, ItsCamerasAreTheScenesOnItsBody) {
    // Links the description's camera keys to the names the scene uses. A mount whose key is not
    // listed here makes at() throw, so a new camera needs an entry.
    const std::map<QString, QString> names = {{"front", "Front"}, {"back", "Back"}, {"left_pillar", "Left pillar"},
                                              {"left_repeater", "Left side"}, {"right_pillar", "Right pillar"},
                                              {"right_repeater", "Right side"}};
    const CarShape car = CarShape::cybertruck();
    const auto root = GLB::parse(committed());
    ASSERT_TRUE(root);
    const SceneGeometry& g = *root->children[0]->geometry;
    for (const CarShape::Mount& mount : car.mounts) {
        const auto cam = std::find_if(Intro3D::cams().begin(), Intro3D::cams().end(),
                                      [&](const Intro3D::Cam& c) { return c.n == names.at(mount.camera); });
        // An assertion that ends the test, because cam is dereferenced right after it.
        ASSERT_NE(cam, Intro3D::cams().end()) << mount.camera.toStdString();
        EXPECT_LT((model(mount.position) - cam->p).length(), 1e-5) << mount.camera.toStdString();
        // Both directions are normalized first, so only where they point has to agree, not their
        // lengths.
        EXPECT_LT((model(mount.look).normalized() - cam->d.normalized()).length(), 1e-5) << mount.camera.toStdString();
        // On the body or its glass, not inside it: within 2 cm of the shell (the model's first
        // two primitives; the camera housings around the mounts are trim).
        double nearest = 1e9;
        for (size_t e = 0; e < 2; ++e) {
            const auto& i = g.elements[e].indices;
            // Three indices in a row make one triangle, and the smallest distance over both
            // primitives is kept.
            for (size_t t = 0; t + 2 < i.size(); t += 3)
                nearest = std::min(nearest, distance(cam->p, g.vertices[i[t]], g.vertices[i[t + 1]], g.vertices[i[t + 2]]));
        }
        EXPECT_LT(nearest, 0.02) << mount.camera.toStdString();
    }
}
