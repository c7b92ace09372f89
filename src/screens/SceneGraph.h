#pragma once
#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QQuaternion>
#include <QString>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The small retained 3D scene the welcome draws: nodes with transforms, geometry, materials,
// lights and a camera. Plain values owned through shared pointers; the renderer reads them and
// keeps nothing of them but GPU copies keyed by each geometry's serial. Used on one thread at a
// time: a scene may be built on a worker, then handed to the main thread.

// How a surface is lit and blended.
struct SceneMaterial {
    enum class Lighting { physical, constant };
    enum class Blend { alpha, add };

    Lighting lighting = Lighting::physical;
    QColor diffuse = Qt::white;          // sRGB, with alpha
    std::shared_ptr<const QImage> texture;  // sRGB; multiplies `diffuse`
    QVector2D textureScale{1, 1};        // texture coordinates are multiplied by this (repeating)
    double metalness = 0;
    double roughness = 0.5;
    std::optional<QColor> emission;      // sRGB; none emits nothing
    double emissionIntensity = 1;
    bool doubleSided = false;
    double transparency = 1;             // the surface's opacity: 1 opaque, 0 not drawn
    Blend blend = Blend::alpha;
    bool writesDepth = true;
    bool readsDepth = true;
};

// Vertex sources (one entry per vertex; normals, texture coordinates and colours may be empty)
// and elements of indices into them. Element i is drawn with materials[i % materials.size()].
struct SceneGeometry {
    enum class Primitive { triangles, lines, points };
    struct Element {
        std::vector<std::uint32_t> indices;
        Primitive primitive = Primitive::triangles;
        double pointSize = 1;                       // points: diameter in scene units
        double minPointRadius = 0, maxPointRadius = 0;  // points: on-screen radius limits (pixels)
    };

    SceneGeometry();
    std::uint64_t serial() const { return serial_; }  // unique per geometry object, never reused

    std::vector<QVector3D> vertices;
    std::vector<QVector3D> normals;
    std::vector<QVector2D> uvs;
    std::vector<QVector4D> colours;  // sRGB-encoded, may exceed 1
    std::vector<Element> elements;
    std::vector<std::shared_ptr<SceneMaterial>> materials;

private:
    std::uint64_t serial_;
};

struct SceneLight {
    enum class Type { directional, ambient };
    Type type = Type::directional;
    QColor colour = Qt::white;  // sRGB
    double intensity = 1000;    // 1000 is the unit brightness
    bool castsShadow = false;
    int shadowMapSize = 1024;
    double shadowRadius = 1;       // softness: a blur of this many shadow-map texels
    double orthographicScale = 1;  // half the side of the lit square
    double zNear = 1, zFar = 100;
    QColor shadowColour = QColor(0, 0, 0, 128);  // its alpha is how much of the light a shadow takes
};

struct SceneCamera {
    double fieldOfView = 60;  // degrees, vertical
    double zNear = 0.1, zFar = 100;
    bool hdr = false;
    double exposureOffset = 0;  // stops
};

struct SceneNode {
    QString name;
    // The transform: `matrix` when set, else translation x rotation x scale.
    std::optional<QMatrix4x4> matrix;
    QVector3D position;
    QQuaternion orientation;
    QVector3D scale{1, 1, 1};

    std::shared_ptr<SceneGeometry> geometry;
    std::optional<SceneLight> light;
    std::optional<SceneCamera> camera;
    int renderingOrder = 0;  // lower draws first
    bool castsShadow = true;
    std::vector<std::shared_ptr<SceneNode>> children;

    QMatrix4x4 transform() const;
    void addChild(std::shared_ptr<SceneNode> child) { children.push_back(std::move(child)); }
    // Turns the node so that its -z axis points from its position at `target` (y up).
    void look(const QVector3D& target);
};

struct Scene {
    std::shared_ptr<SceneNode> root = std::make_shared<SceneNode>();
    QColor background = Qt::black;  // sRGB
    struct Fog {
        QColor colour = Qt::black;
        double start = 0, end = 0;  // end <= start: no fog
    } fog;
    // The lighting environment: an equirectangular image (top row straight up), or none.
    std::shared_ptr<const QImage> environment;
    double environmentIntensity = 1;
};

// Finds the world transform of `target` within `root`'s tree; none when it is not there.
std::optional<QMatrix4x4> worldTransform(const SceneNode& root, const SceneNode& target);
