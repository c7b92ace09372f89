#pragma once
#include "screens/IntroView.h"

#include <QImage>
#include <QSize>
#include <memory>

class Intro3D;
class IntroOverlay;
class SceneCanvas;
class QTimer;
class SceneView;

// The 3D presentation of the welcome on an IntroView: the scene's picture under the intro's
// layers, a label chip following each camera's cone on every frame, and the caption card. It
// ends the intro once the scene's time has passed, measured on the host clock, so a slow
// machine still ends on time.
class IntroView::Depth {
public:
    // `canvas`: one made ready while the logo played, or none to open one at the first frame.
    Depth(IntroView& view, std::unique_ptr<Intro3D> scene, std::unique_ptr<SceneCanvas> canvas);
    ~Depth();

    // Follows the intro view's size.
    void fit(QSize size);
    // Whether the layers are drawn by the overlay over the picture (until freeze()).
    bool overlaid() const;
    // Stops drawing the scene and answers its last picture.
    QImage freeze();

private:
    class Layer;
    void step();

    IntroView& view_;
    std::unique_ptr<Intro3D> scene_;
    SceneView* picture_;
    IntroOverlay* overlay_;
    Layer* layer_;
    QTimer* frames_ = nullptr;
    double t0_;
    bool captionShown_ = false;
    bool frozen_ = false;
};
