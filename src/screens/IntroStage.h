#pragma once
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

class Intro3D;
class SceneCanvas;

// The 3D welcome made ready while the logo plays, so that handing over to it costs the main
// thread one frame. OpenGL is probed and the renderer's programs are built as the stage is made,
// before the logo begins; the scene is built from the model on a worker; its first picture (the
// uploads and the shadow map) is drawn as soon as it is there. A software renderer (unless
// `onSoftware`) or none declines at once, before anything costly, and the 2D scene plays: on the
// processor the 3D scene costs seconds to begin and plays at about ten pictures a second. The
// choice of renderer goes to standard error in one line. Main thread only.
class IntroStage : public QObject {
public:
    enum class State { preparing, ready, declined };

    // `pixels`: the size of the picture to come. `onSoftware`: a software renderer draws the
    // scene too (benchmarks and tests measure it there).
    IntroStage(const QString& model, QSize pixels, bool onSoftware);
    ~IntroStage() override;

    const QString& model() const { return model_; }
    State state() const { return state_; }
    // Called once, when a stage that was preparing turns ready or declined.
    std::function<void()> onSettled;
    // Once ready, for the taking once: the scene, and the canvas it has been drawn on.
    std::unique_ptr<Intro3D> takeScene();
    std::unique_ptr<SceneCanvas> takeCanvas();

private:
    void land(std::unique_ptr<Intro3D> scene);
    void settle(State state);

    QString model_;
    QSize pixels_;
    State state_ = State::preparing;
    std::unique_ptr<SceneCanvas> canvas_;
    std::unique_ptr<Intro3D> scene_;
};
