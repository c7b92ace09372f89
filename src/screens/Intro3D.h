#pragma once
#include "screens/SceneGraph.h"

#include <QImage>
#include <QString>
#include <QVector3D>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The 3D welcome scene: the car model on a warm, mottled ground under an orange sky, with one
// translucent view cone per car camera unfolding in turn while the point of view swings around
// the car for `duration` seconds. Coordinates are the model's: y up, the car's front towards +z,
// its left side towards +x; the ground is y = 0. Everything is built in code from a seeded
// generator, so two scenes from one model are identical. Made on any thread (the welcome makes
// it on a worker), then used on the main thread only.
class Intro3D {
public:
    struct Cam {
        QString n;          // name on the label
        std::uint32_t c;    // 0xRRGGBB
        QVector3D p;        // mount on the body
        QVector3D d;        // viewing direction (not unit)
    };
    struct Cone {
        std::shared_ptr<SceneNode> mesh, lines, dot;
        QVector3D tip;  // where the camera's label is pinned
    };

    static constexpr double LEN = 2.9;
    static constexpr double HALF = 0.41887902047863906;  // 24 degrees
    static constexpr double duration = 6.8;
    static const std::array<Cam, 6>& cams();

    // The scene built around the model at `glb`; none when the model cannot be read.
    static std::unique_ptr<Intro3D> make(const QString& glb);

    // Moves the camera to `t` seconds in (clamped to the move), drifts the dust one step,
    // unfolds and fades the cones; answers one label opacity (0 to 1) per cone, in `cams` order.
    std::vector<double> update(double t);

    Scene scene;
    std::shared_ptr<SceneNode> camNode = std::make_shared<SceneNode>();
    QVector3D target{0, 0.95f, 0.1f};
    std::vector<Cone> cones;
    std::shared_ptr<SceneNode> dustNode = std::make_shared<SceneNode>();
    std::vector<float> dust;  // x, y, z per particle
    std::int64_t seed = 11;

    // Small numeric helpers.
    static double clamp(double x);
    static double easeInOut(double x);
    static QVector3D unit(const QVector3D& v);
    static QQuaternion quat(const QVector3D& from, const QVector3D& to);

    // Scenery (Intro3DScenery.cpp).
    static QImage envImage();
    static std::shared_ptr<SceneNode> sky(const QVector3D& sun);
    static std::shared_ptr<SceneGeometry> disc(double radius, int segments);
    static std::shared_ptr<SceneGeometry> icosa(double radius);
    static std::shared_ptr<SceneNode> ridge();
    std::optional<QImage> groundTexture();
    void rebuildDust();
    // One draw of the Park-Miller generator: strictly between 0 and 1.
    double random();

private:
    Intro3D() = default;
    void addLights();
    void addGround();
    void addRocks();
    void addDust();
    void addCone(const Cam& cam);
};
