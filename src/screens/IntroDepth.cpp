#include "screens/IntroDepth.h"

#include "kit/Theme.h"
#include "platform/HostClock.h"
#include "screens/Intro3D.h"
#include "screens/IntroPieces.h"
#include "screens/IntroStage.h"
#include "screens/SceneCanvas.h"
#include "screens/SceneView.h"
#include "screens/Tween.h"

#include <QPainter>
#include <QTimer>

// Draws the intro view's layers over the 3D picture.
class IntroOverlay : public QWidget {
public:
    explicit IntroOverlay(IntroView& view) : QWidget(&view), view_(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        view_.paintLayers(p);
    }

private:
    IntroView& view_;
};

// The chips and the caption card of the 3D scene.
class IntroView::Depth::Layer : public IntroLayer {
public:
    Layer(const QString& carName, const QString& who) : caption(IntroLook::depth, carName, who) {
        int number = 1;
        for (const Intro3D::Cam& cam : Intro3D::cams())
            chips.emplace_back(IntroLook::depth, cam.n, number++, Theme::rgb(cam.c));
    }
    void paint(QPainter& p) const override {
        for (const IntroChip& chip : chips) chip.paint(p);
        caption.paint(p);
    }
    std::vector<IntroChip> chips;
    IntroCaption caption;
};

void IntroView::prepare3D(const QString& model, bool onSoftware) {
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    stage_ = std::make_unique<IntroStage>(model, pixels, onSoftware);
}

bool IntroView::play3D(const QString& model) {
    if (scene3D_) return false;
    if (!stage_ || stage_->model() != model) {
        if (!SceneView::available()) return false;
        std::unique_ptr<Intro3D> scene = Intro3D::make(model);
        if (!scene) return false;
        scene3D_ = true;
        begin3D(std::move(scene), nullptr);
        return true;
    }
    switch (stage_->state()) {
    case IntroStage::State::declined:
        return false;
    case IntroStage::State::ready:
        begin3D(stage_->takeScene(), stage_->takeCanvas());
        break;
    case IntroStage::State::preparing:
        // The logo is gone and the view stays black until the scene is ready; a skip meanwhile
        // ends the intro, and nothing starts after it.
        stage_->onSettled = [this] {
            if (ended_) return;
            if (stage_->state() == IntroStage::State::ready) begin3D(stage_->takeScene(), stage_->takeCanvas());
            else playFlat();
        };
        break;
    }
    scene3D_ = true;
    return true;
}

void IntroView::begin3D(std::unique_ptr<Intro3D> scene, std::unique_ptr<SceneCanvas> canvas) {
    depth_ = std::make_unique<Depth>(*this, std::move(scene), std::move(canvas));
}

IntroView::Depth::Depth(IntroView& view, std::unique_ptr<Intro3D> scene, std::unique_ptr<SceneCanvas> canvas)
    : view_(view), scene_(std::move(scene)), picture_(new SceneView(&view)), overlay_(new IntroOverlay(view)) {
    if (canvas) picture_->adopt(std::move(canvas));
    picture_->setScene(&scene_->scene, scene_->camNode.get());
    picture_->setShown(0);
    picture_->setGeometry(view.rect());
    picture_->lower();
    picture_->show();
    overlay_->setGeometry(view.rect());
    overlay_->raise();
    overlay_->show();
    // One frame now, so the scene's clock starts with the picture ready instead of spending its
    // first half second on the programs, the shadow map and the uploads (already done on a
    // canvas made ready while the logo played).
    picture_->drawNow();
    tween(view.animations_.get(), 1, 0, easeInEaseOut(), [this](double k) { picture_->setShown(k); });

    layer_ = static_cast<Layer*>(view.addLayer(std::make_unique<Layer>(view.carName, view.who)));
    t0_ = HostClock::now();
    frames_ = view.every(1000.0 / 60, [this] { step(); });
}

IntroView::Depth::~Depth() {
    delete picture_;  // its GL resources go while its context still exists
}

void IntroView::Depth::fit(QSize size) {
    picture_->resize(size);
    overlay_->resize(size);
}

bool IntroView::Depth::overlaid() const { return !frozen_; }

QImage IntroView::Depth::freeze() {
    if (frozen_) return {};
    frozen_ = true;
    if (frames_) frames_->stop();
    const QImage last = picture_->drawNow();
    picture_->hide();
    overlay_->hide();
    return last;
}

void IntroView::Depth::step() {
    if (view_.ended()) {
        frames_->stop();
        return;
    }
    const double t = HostClock::now() - t0_;
    const std::vector<double> opacities = scene_->update(t);
    const double h = picture_->height();
    for (size_t i = 0; i < scene_->cones.size() && i < layer_->chips.size(); ++i) {
        IntroChip& chip = layer_->chips[i];
        const QPointF at = picture_->project(scene_->cones[i].tip);
        chip.point = QPointF(at.x(), h - at.y());
        chip.opacity = opacities[i];
    }
    if (t > 0.5 && !captionShown_) {
        captionShown_ = true;
        // Between frames only the card is drawn again, over the last picture.
        const QRect card =
            IntroPaint::upward(h).mapRect(layer_->caption.frame()).toAlignedRect().adjusted(-2, -2, 2, 2);
        view_.fade(layer_->caption.opacity, 1, 0.9, 0, [this, card] { overlay_->update(card); });
    }
    // The overlay is painted again over the new picture, and with it the chips.
    picture_->redraw();
    if (t >= Intro3D::duration) {
        frames_->stop();
        view_.finish(false);
    }
}
