#pragma once
#include <QOpenGLWidget>
#include <QPointF>
#include <QSurfaceFormat>
#include <QVector3D>
#include <memory>

class SceneRenderer;
struct Scene;
struct SceneNode;

// Shows a Scene from a point of view in an OpenGL 3.3 core widget, multisampled. The scene is
// not owned and must outlive the view or be cleared first; the view draws it anew on every
// update(). Main thread only.
class SceneView : public QOpenGLWidget {
    Q_OBJECT
public:
    // Samples per pixel of the picture: 4, as the welcome asks, on a graphics card; none on a
    // software renderer (Mesa's llvmpipe, softpipe), where 4x costs 40 to 50 % more per frame
    // (bench/README.md). Known once available() has probed.
    static int samples();
    static QSurfaceFormat surfaceFormat();
    // Whether this process can show a scene: an OpenGL 3.3 core context can be made and the
    // renderer's programs build in it. Probed once, on the first call.
    static bool available();

    explicit SceneView(QWidget* parent = nullptr);
    ~SceneView() override;

    void setScene(const Scene* scene, const SceneNode* pointOfView);
    // 0 draws black, 1 the picture; values between fade it in from black.
    void setShown(double shown);
    double shown() const { return shown_; }
    // Where `world` lies on the view, in widget coordinates (y downward).
    QPointF project(const QVector3D& world) const;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void dropRenderer();

    const Scene* scene_ = nullptr;
    const SceneNode* pov_ = nullptr;
    double shown_ = 1;
    std::unique_ptr<SceneRenderer> renderer_;
};
