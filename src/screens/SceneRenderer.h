#pragma once
#include "screens/SceneGraph.h"

#include <QMatrix4x4>
#include <QOpenGLExtraFunctions>
#include <QSize>
#include <memory>
#include <unordered_map>
#include <vector>

class QOpenGLShaderProgram;

// Draws a Scene from a point of view with OpenGL 3.3 core: physically based and constant
// surfaces, directional and ambient lights, the lighting image, one shadow-casting light, linear
// fog, alpha and additive blending, lines and points, and an exposed, tone-mapped output.
//
// Order: rendering order first; within it opaque surfaces, then blended ones far to near. A
// backdrop (rendering order below 0, reading and writing no depth, such as the sky dome) is
// drawn after the opaque surfaces, at the far plane and only where nothing covers it: the same
// picture as drawing it first, without shading the pixels that are covered anyway.
//
// Every call needs the context it was initialised in to be current, the destructor included.
// SceneGeometry is copied to the GPU the first time it is drawn and kept while it stays in the scene
// (a geometry replaced every frame, like the dust, costs one small upload per frame). The shadow
// map is drawn once per scene and light, the casters of this scene never moving, and
// prefiltered then (an exponential shadow map blurred by the light's shadow radius), so a pixel
// needs one lookup however soft the edge. The lighting image is turned into a small cube map
// once, so no pixel pays for trigonometry.
class SceneRenderer : protected QOpenGLExtraFunctions {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds the programs in the current context; false when it cannot (nothing is drawn then).
    bool initialize();
    // Draws into framebuffer `target` of `pixels`; `shown` from 0 (black) to 1 (the picture).
    void render(const Scene& scene, const SceneNode& pointOfView, QSize pixels, double shown, unsigned target);

    // The projection x view of `pointOfView` (which carries the camera) for a width / height.
    static QMatrix4x4 viewProjection(const Scene& scene, const SceneNode& pointOfView, double aspect);
    // The display colour the output curve gives a linear colour at an exposure factor.
    static QVector3D display(const QVector3D& linear, double exposure);

private:
    struct Item;
    struct Lights;
    struct GpuGeometry;

    void collect(const SceneNode& node, const QMatrix4x4& parent, std::vector<Item>& items, Lights& lights) const;
    GpuGeometry& upload(const SceneGeometry& geometry);
    unsigned textureOf(const QImage& image);
    unsigned cubeOf(const QImage& equirectangular);
    void drawShadowMap(const std::vector<Item>& items, const Lights& lights, unsigned target);
    void prefilterShadowMap(const SceneLight& light);
    // A size x size texture of that format, linear filtering, clamped at the edges.
    void allocateSquare(unsigned texture, int internalFormat, int size, unsigned format, unsigned type);
    void draw(const Item& item, bool backdrop);
    void setFrameUniforms(QOpenGLShaderProgram& program, const Scene& scene, const SceneNode& pov, QSize pixels,
                          double shown, const Lights& lights) const;
    void release(GpuGeometry& gpu);

    std::unique_ptr<QOpenGLShaderProgram> constant_, lit_, depth_, exponent_, blur_;
    std::unordered_map<std::uint64_t, GpuGeometry> geometries_;
    struct GpuTexture {
        unsigned id = 0;
        bool used = false;
    };
    std::unordered_map<qint64, GpuTexture> textures_, cubes_;  // by the image's cache key
    unsigned shadowFbo_ = 0, shadowTexture_ = 0;  // the depth seen from the light
    unsigned filterFbo_ = 0, filtered_[2] = {};   // its exponential, blurred (filtered_[0] is read)
    unsigned emptyVao_ = 0;
    int shadowSize_ = 0;
    const void* shadowFor_ = nullptr;  // the light node whose map is drawn
    QMatrix4x4 lightMatrix_;
    bool ready_ = false;
};
