// The 3D welcome scene: the camera move, the cones' reveal and fades, the label anchors, the
// dust, and the scenery built from the seeded generator.
#include "GlbFixture.h"

#include "screens/Intro3D.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <cmath>

namespace {
// Builds the 3D intro scene from a generated model file and compares its public state with worked
// numbers. The model is written once per process and its path shared, while each test makes scenes
// of its own. Passing a time to update() poses the camera, cones and dust and returns the label
// opacities, so no clock is involved. The scenery tests set the seed by hand or call the static
// shape builders directly.
QString boxCarPath() {
    // The lambda runs on the first call only, and the process id in the name keeps test programs
    // running side by side from writing the same file.
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/zt-intro3d-%1.glb").arg(QCoreApplication::applicationPid());
        EXPECT_TRUE(writeBoxCar(p));
        return p;
    }();
    return path;
}

// Compares by distance, so the tolerance bounds the error of all three axes together.
void expectNear(const QVector3D& a, const QVector3D& b, double tolerance, const char* what) {
    EXPECT_LT((a - b).length(), tolerance) << what << ": (" << a.x() << ", " << a.y() << ", " << a.z() << ")";
}

double degrees(double radians) { return radians * 180 / 3.14159265358979323846; }
}  // namespace

TEST(Intro3D, NeedsAModel) {
    EXPECT_FALSE(Intro3D::make(QStringLiteral("/nonexistent/car.glb")));
    EXPECT_TRUE(Intro3D::make(boxCarPath()));
}

TEST(Intro3D, CameraSwingsAroundTheCar) {
    struct Case { double t; QVector3D position; double yaw, pitch; };
    // Times outside 0 to 6.8 hold the end poses. The yaw takes the long way round: from 28 to 263,
    // which reads as -97, its middle is (28 + 263) / 2 = 145.5, and the pitch is midway too at
    // -14.5.
    const Case cases[] = {
        {0, {7.651f, 3.531f, 14.489f}, 28, -9},
        {-2, {7.651f, 3.531f, 14.489f}, 28, -9},
        {3.4, {7.951f, 4.581f, -11.469f}, 145.5, -14.5},
        {6.8, {-11.659f, 5.225f, -1.332f}, -97, -20},
        {30, {-11.659f, 5.225f, -1.332f}, -97, -20},
    };
    auto scene = Intro3D::make(boxCarPath());
    ASSERT_TRUE(scene);
    for (const Case& c : cases) {
        scene->update(c.t);
        expectNear(scene->camNode->position, c.position, 0.005, "camera");
        // The camera looks straight at the target, without roll.
        const QVector3D forward = scene->camNode->orientation.rotatedVector(QVector3D(0, 0, -1));
        expectNear(forward, (scene->target - scene->camNode->position).normalized(), 1e-4, "view");
        EXPECT_NEAR(scene->camNode->orientation.rotatedVector(QVector3D(1, 0, 0)).y(), 0, 1e-5) << c.t;
        // Looking along -z counts as yaw 0. atan2 answers within -180 to 180, which is why the
        // last pose reads -97 and not 263.
        EXPECT_NEAR(degrees(std::atan2(-forward.x(), -forward.z())), c.yaw, 0.05) << c.t;
        EXPECT_NEAR(degrees(std::asin(forward.y())), c.pitch, 0.05) << c.t;
    }
}

TEST(Intro3D, ConesUnfoldAndLabelsFade) {
    auto scene = Intro3D::make(boxCarPath());
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->cones.size(), 6u);
    // Both lambdas look the material up on each call, so they give the state after the latest
    // update(). Higher values mean more visible.
    auto cone = [&](size_t i) { return scene->cones[i].mesh->geometry->materials[0]->transparency; };
    auto outline = [&](size_t i) { return scene->cones[i].lines->geometry->materials[0]->transparency; };

    std::vector<double> labels = scene->update(0);
    EXPECT_EQ(labels, std::vector<double>(6, 0));
    // A closed cone keeps a twentieth of its size and is hidden by its opacity instead.
    EXPECT_FLOAT_EQ(scene->cones[0].mesh->scale.x(), 0.05f);
    EXPECT_DOUBLE_EQ(cone(0), 0);

    labels = scene->update(1.35);  // the front cone half open
    EXPECT_NEAR(labels[0], 0.5, 1e-9);
    // Half open lies midway between 0.05 and 1: 0.05 + 0.95 * 0.5 = 0.525.
    EXPECT_NEAR(scene->cones[0].mesh->scale.x(), 0.525, 1e-6);
    EXPECT_EQ(labels[1], 0);

    labels = scene->update(4.5);  // all open, before any fade
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(labels[i], 1);
        EXPECT_NEAR(cone(i), 0.045, 1e-9);
        EXPECT_NEAR(outline(i), 0.5, 1e-9);
        EXPECT_DOUBLE_EQ(scene->cones[i].dot->geometry->materials[0]->transparency, 1);
    }
    // The labels fade together and are gone by 5.31, ahead of the cones, which are still partly
    // visible at 6.5.
    labels = scene->update(5.0);
    for (double l : labels) EXPECT_NEAR(l, 0.5, 1e-9);
    labels = scene->update(5.31);
    EXPECT_EQ(labels, std::vector<double>(6, 0));
    scene->update(6.5);
    EXPECT_NEAR(cone(5), 0.0225, 1e-9);
    // Fill and outline fade at different rates: here the fill has half of its 0.045 left, the
    // outline two fifths of its 0.5.
    EXPECT_NEAR(outline(5), 0.2, 1e-9);
}

TEST(Intro3D, LabelAnchorsAndDust) {
    auto scene = Intro3D::make(boxCarPath());
    ASSERT_TRUE(scene);
    const QVector3D tips[] = {{0, 1.341f, 2.387f}, {0, 1.200f, -4.393f}, {2.313f, 1.527f, 0.904f},
                              {1.884f, 0.894f, 0.115f}, {-2.313f, 1.527f, 0.904f}, {-1.884f, 0.894f, 0.115f}};
    for (size_t i = 0; i < 6; ++i) expectNear(scene->cones[i].tip, tips[i], 0.002, "tip");

    // The dust is a flat list of x, y, z, so 780 floats make 260 points.
    ASSERT_EQ(scene->dust.size(), 780u);
    ASSERT_EQ(scene->dustNode->geometry->vertices.size(), 260u);
    // Puts the first point's x just inside the +20 edge. One update carries it over, and it
    // restarts at exactly -20, in the list and in the drawn vertices.
    scene->dust[0] = 19.998f;
    scene->update(0);
    EXPECT_FLOAT_EQ(scene->dust[0], -20);
    EXPECT_FLOAT_EQ(scene->dustNode->geometry->vertices[0].x(), -20);
    scene->dust.clear();
    scene->rebuildDust();
    // An empty list must still leave one element in the geometry, with no indices.
    EXPECT_TRUE(scene->dustNode->geometry->elements[0].indices.empty());

    // The same model gives the same landscape: rocks, ground and dust come from one seed.
    auto again = Intro3D::make(boxCarPath());
    // Two new scenes are compared because the first one's dust was edited above.
    auto first = Intro3D::make(boxCarPath());
    EXPECT_EQ(first->dust, again->dust);
    EXPECT_EQ(first->seed, again->seed);
    ASSERT_EQ(first->scene.root->children.size(), again->scene.root->children.size());
    for (size_t i = 0; i < first->scene.root->children.size(); ++i)
        EXPECT_EQ(first->scene.root->children[i]->position, again->scene.root->children[i]->position);
}

TEST(Intro3DScenery, GeneratorAndGroundTexture) {
    auto scene = Intro3D::make(boxCarPath());
    ASSERT_TRUE(scene);
    // Setting the seed restarts the sequence, so the draws can be checked against fixed values.
    scene->seed = 11;
    const double first[] = {0.0000861, 0.446916, 0.311659, 0.045151, 0.860440};
    for (double expected : first) EXPECT_NEAR(scene->random(), expected, 5e-7);

    // The texture makes exactly 3600 draws.
    scene->seed = 11;
    const std::optional<QImage> ground = scene->groundTexture();
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->size(), QSize(512, 512));
    // Each draw moves the seed on, so equal seeds after the texture and after 3600 plain draws
    // show the count. A different count would shift whatever is drawn from the seed next.
    const std::int64_t after = scene->seed;
    scene->seed = 11;
    for (int i = 0; i < 3600; ++i) scene->random();
    EXPECT_EQ(scene->seed, after);
}

TEST(Intro3DScenery, Shapes) {
    const auto disc = Intro3D::disc(110, 72);
    // Vertex 0 and a rim of 73, whose last vertex repeats the first to close the 72 segments.
    ASSERT_EQ(disc->vertices.size(), 74u);
    EXPECT_LT((disc->vertices[73] - disc->vertices[1]).length(), 1e-4);
    ASSERT_EQ(disc->elements[0].indices.size(), 72u * 3);
    for (size_t t = 0; t < 72; ++t) {
        const auto& i = disc->elements[0].indices;
        const QVector3D a = disc->vertices[i[3 * t]], b = disc->vertices[i[3 * t + 1]], c = disc->vertices[i[3 * t + 2]];
        // An upward cross product means the corners run counter-clockwise seen from above.
        ASSERT_GT(QVector3D::crossProduct(b - a, c - a).y(), 0) << "triangle " << t << " faces down";
    }
    for (const QVector2D& uv : disc->uvs) {
        EXPECT_GE(uv.x(), -1e-6);
        EXPECT_LE(uv.y(), 1 + 1e-6);
    }

    const auto ball = Intro3D::icosa(0.3);
    // 80 triangles that share no vertices, so each can carry one flat normal.
    ASSERT_EQ(ball->vertices.size(), 240u);
    for (size_t v = 0; v < 240; v += 3) {
        EXPECT_NEAR(ball->vertices[v].length(), 0.3, 1e-5);
        EXPECT_EQ(ball->normals[v], ball->normals[v + 1]);
        // The sum of the corners points from the centre through the triangle, so a positive
        // product means the normal faces outward.
        EXPECT_GT(QVector3D::dotProduct(ball->normals[v], ball->vertices[v] + ball->vertices[v + 1] + ball->vertices[v + 2]), 0);
    }

    const QVector3D sun(-0.5497526669373017f, 0.29986509105671f, 0.779649236747446f);
    const auto sky = Intro3D::sky(sun)->geometry;
    ASSERT_EQ(sky->vertices.size(), 4753u);
    // The counts fit a grid of 96 by 48 cells: 97 * 49 = 4753 vertices and 96 * 48 * 2 = 9216
    // triangles.
    ASSERT_EQ(sky->elements[0].indices.size(), 9216u * 3);
    size_t brightest = 0, nearest = 0;
    for (size_t v = 0; v < sky->vertices.size(); ++v) {
        if (sky->colours[v].z() > sky->colours[brightest].z()) brightest = v;
        if (QVector3D::dotProduct(sky->vertices[v], sun) > QVector3D::dotProduct(sky->vertices[nearest], sun)) nearest = v;
    }
    EXPECT_EQ(brightest, nearest);
    // Colours near the sun go beyond 1 and must not be clamped.
    EXPECT_GT(sky->colours[brightest].z(), 1);
    // Straight down, away from the sun: the horizon's base colour only.
    EXPECT_NEAR(sky->colours[0].x(), 0.77, 1e-5);
    EXPECT_NEAR(sky->colours[0].y(), 0.53, 1e-5);

    const auto ridge = Intro3D::ridge()->geometry;
    // 161 pairs of vertices, the last pair closing the ring on the first: 160 segments of two
    // triangles each.
    ASSERT_EQ(ridge->vertices.size(), 322u);
    EXPECT_LT((ridge->vertices[0] - QVector3D(0, 3.0557f, 58)).length(), 1e-3);
    EXPECT_LT((ridge->vertices[0] - ridge->vertices[320]).length(), 1e-3);
    EXPECT_EQ(ridge->elements[0].indices.size(), 320u * 3);

    const QImage env = Intro3D::envImage();
    EXPECT_EQ(env.size(), QSize(256, 128));
    // Allows two steps per channel for rounding; alpha is not compared.
    auto close = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(close(env.pixelColor(10, 127), QColor(0x38, 0x17, 0x0F)));  // from below
    EXPECT_TRUE(close(env.pixelColor(10, 64), QColor(0xC4, 0x87, 0x5C)));   // the horizon
    EXPECT_TRUE(close(env.pixelColor(10, 0), QColor(0x6B, 0x3A, 0x22)));    // from above
}
