#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <QSurfaceFormat>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class SceneRenderer;
struct Scene;
struct SceneNode;

// Where a 3D picture is drawn: an OpenGL 3.3 core context on a surface of its own, off the
// screen, the renderer with its programs, and the framebuffers a picture is drawn into and read
// back from. The context is current only within a call. Main thread only: the surface is a
// window-system object.
class SceneCanvas {
public:
    // A context of this display, its renderer named; none without an OpenGL 3.3 core context.
    static std::unique_ptr<SceneCanvas> open();
    ~SceneCanvas();
    SceneCanvas(const SceneCanvas&) = delete;
    SceneCanvas& operator=(const SceneCanvas&) = delete;

    static QSurfaceFormat format();
    // Whether the renderer of that name draws on the processor: Mesa's llvmpipe, softpipe and
    // swrast, Google's SwiftShader, Microsoft's Basic Render Driver.
    static bool isSoftware(const QString& renderer);

    // The renderer as its driver names it (GL_RENDERER).
    const QString& renderer() const { return renderer_; }
    bool software() const { return isSoftware(renderer_); }
    // Samples per pixel of the picture: 4, as the welcome asks, on a graphics card; none on a
    // software renderer, where 4x costs 40 to 50 % more per frame (bench/README.md).
    int samples() const { return software() ? 0 : 4; }

    // Builds the renderer's programs; false when they cannot be built here. Once: later calls
    // answer the first one's result.
    bool build();
    // Draws the scene from `pointOfView` into `picture` (ARGB32 premultiplied), at its size in
    // pixels; `shown` from 0 (black) to 1 (the picture). Black until build() has succeeded.
    void draw(const Scene& scene, const SceneNode& pointOfView, double shown, QImage& picture);

private:
    SceneCanvas();
    // The framebuffers for a picture of `pixels`, made anew when the size changes.
    void fitFramebuffers(QSize pixels);

    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    QString renderer_;
    bool built_ = false, tried_ = false;
    std::unique_ptr<SceneRenderer> sceneRenderer_;
    std::unique_ptr<QOpenGLFramebufferObject> target_;    // drawn into, multisampled when samples() > 0
    std::unique_ptr<QOpenGLFramebufferObject> resolved_;  // the multisampled one resolved, read back
};
