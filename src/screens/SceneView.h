#pragma once
#include <QImage>
#include <QPointF>
#include <QVector3D>
#include <QWidget>
#include <memory>

class SceneCanvas;
struct Scene;
struct SceneNode;

// Shows a Scene from a point of view: drawn by OpenGL 3.3 core on a canvas of its own, off the
// screen, and painted as a picture like any other widget. So the window it joins keeps painting
// as it did: a QOpenGLWidget would switch that window to OpenGL composition, which X11 does by
// making a new native window, leaving the screen without one for a moment, and every later
// paint of the window would go through OpenGL too. The scene is not owned and must outlive the
// view or be cleared first. The view draws it anew at the first paint after redraw() (and after a
// change of scene, fade or size); other paints, such as those of widgets over it, show the last
// picture again. Main thread only.
class SceneView : public QWidget {
    Q_OBJECT
public:
    // Whether this process can show a scene: an OpenGL 3.3 core context can be made and the
    // renderer's programs build in it. Probed once, on the first call.
    static bool available();

    explicit SceneView(QWidget* parent = nullptr);
    ~SceneView() override;

    // Draws on `canvas`, made ready elsewhere, instead of opening one at the first paint.
    void adopt(std::unique_ptr<SceneCanvas> canvas);
    void setScene(const Scene* scene, const SceneNode* pointOfView);
    // The scene has moved: it is drawn anew at the next paint.
    void redraw();
    // 0 draws black, 1 the picture; values between fade it in from black.
    void setShown(double shown);
    double shown() const { return shown_; }
    // Where `world` lies on the view, in widget coordinates (y downward).
    QPointF project(const QVector3D& world) const;
    // Draws the scene as it stands and answers the picture, at the view's size in device
    // pixels; black where no scene or no OpenGL can be had.
    QImage drawNow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Draws the scene into picture_.
    void draw();

    const Scene* scene_ = nullptr;
    const SceneNode* pov_ = nullptr;
    double shown_ = 1;
    bool stale_ = true;  // the picture is not of the scene as it stands
    std::unique_ptr<SceneCanvas> canvas_;
    bool opened_ = false;  // a canvas was adopted or opening one was tried
    QImage picture_;
};
