#pragma once
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class Intro3D;
class IntroLayer;
class IntroStage;
class QTimer;
class SceneCanvas;

// The full-window view the welcome plays on: the logo reveal, then the 2D scene (playFlat) or
// the 3D scene (play3D), each ending itself with a fade-out and removal. A click or a key press
// that reaches it skips: the logo stops at once and the view fades out over 0.35 s.
//
// The view owns every timer of the intro (at()); finish() stops them all, so no step runs
// after it. Once faded out it hides, calls onFinish once and deletes itself: owners hold it
// through a QPointer. Main thread only.
class IntroView : public QWidget {
    Q_OBJECT
public:
    explicit IntroView(QWidget* parent = nullptr);
    ~IntroView() override;

    // Called once, after the view has taken itself off the screen.
    std::function<void()> onFinish;
    QString carName = QStringLiteral("Cybertruck");
    QString who;  // first name for the captions; may be empty

    // Runs `action` `ms` milliseconds from now, unless the intro has ended by then.
    void at(double ms, std::function<void()> action);
    // The product mark assembling from its six facets, then the name. `then` gets true when
    // the logo has played and false when it was skipped; at most once. Quick: the short timing.
    void playLogo(bool quick, std::function<void(bool)> then);
    // Ends the intro: fades out over 0.35 s when quick, 0.75 s otherwise; only the first call counts.
    void finish(bool quick);
    // The top-down 2D scene: the mark, range rings and six cones lighting up in turn; 6.8 s.
    void playFlat();
    // Makes the 3D scene of `model` ready while the logo plays (IntroStage), on a graphics card
    // only unless `onSoftware`; play3D() of the same model then hands over to it.
    void prepare3D(const QString& model, bool onSoftware = false);
    // The 3D scene around the car model at `model`; false, having added nothing, when the
    // model cannot be read or this machine cannot draw it, or the preparation declined. A
    // preparation still under way answers true: the scene begins once it is ready, or the 2D
    // scene if it turns out unable.
    bool play3D(const QString& model);

    bool ended() const { return ended_; }
    // The view's overall alpha: 1 until the fade-out.
    double alpha() const { return alpha_; }
    // Whether a 3D scene is on the view (its picture and the layers drawn over it).
    bool showing3D() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Depth;  // the 3D presentation (IntroDepth.cpp)
    friend class IntroOverlay;

    void skip();
    // Starts the 3D presentation; `canvas`, when given, has the programs built and drawn once.
    void begin3D(std::unique_ptr<Intro3D> scene, std::unique_ptr<SceneCanvas> canvas);
    // A repeating timer among the intro's timers, every `ms` milliseconds.
    QTimer* every(double ms, std::function<void()> action);
    // Fades the view out, then takes it off the screen.
    void leave(double seconds);
    // Takes ownership; the layer paints over those added before it.
    IntroLayer* addLayer(std::unique_ptr<IntroLayer> layer);
    void paintLayers(QPainter& p) const;
    void paintContent(QPainter& p) const;
    // The eased move of an opacity field to `to` over `seconds`, beginning `delay` later; each
    // step calls `changed`, by default a repaint of the whole view.
    void fade(double& opacity, double to, double seconds, double delay = 0, std::function<void()> changed = {});

    std::vector<QPointer<QTimer>> timers_;
    bool ended_ = false;
    std::function<void()> abortLogo_;
    QColor background_ = Qt::black;
    double alpha_ = 1;
    std::vector<std::unique_ptr<IntroLayer>> layers_;  // the root layer's sublayers, in order
    std::unique_ptr<IntroStage> stage_;
    bool scene3D_ = false;  // play3D() has answered true
    std::unique_ptr<Depth> depth_;
    QImage frozen_;  // the 3D picture's last frame, shown while the view fades out
    // Parent of every animation; declared last so they go before the layers they move.
    std::unique_ptr<QObject> animations_;
};
