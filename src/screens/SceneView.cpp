/*
 * Keeps the last drawn picture and paints the widget from it. Setters only mark the picture stale
 * and ask for a paint; the paint event calls draw() when that mark is set or the picture's size
 * differs from the view's. draw() tries to open a canvas at most once, so after a failed try the
 * view stays black until adopt() supplies one.
 */
#include "screens/SceneView.h"

#include "screens/SceneCanvas.h"
#include "screens/SceneGraph.h"
#include "screens/SceneRenderer.h"

#include <QPainter>

bool SceneView::available() {
    static const bool drawable = [] {
        const std::unique_ptr<SceneCanvas> probe = SceneCanvas::open();
        return probe && probe->build();
    }();
    return drawable;
}

SceneView::SceneView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is the picture's
}

SceneView::~SceneView() = default;

void SceneView::adopt(std::unique_ptr<SceneCanvas> canvas) {
    canvas_ = std::move(canvas);
    opened_ = true;
    redraw();
}

void SceneView::setScene(const Scene* scene, const SceneNode* pointOfView) {
    scene_ = scene;
    pov_ = pointOfView;
    redraw();
}

void SceneView::redraw() {
    stale_ = true;
    update();
}

void SceneView::setShown(double shown) {
    shown_ = shown;
    redraw();
}

QPointF SceneView::project(const QVector3D& world) const {
    if (!scene_ || !pov_ || width() <= 0 || height() <= 0) return {};
    const QVector3D ndc = SceneRenderer::viewProjection(*scene_, *pov_, double(width()) / height()).map(world);
    // Maps -1..1 onto the widget and turns y downward: on an 800 by 600 view, (0, 0.5) lands at
    // (400, 150).
    return QPointF((ndc.x() + 1) / 2 * width(), (1 - ndc.y()) / 2 * height());
}

QImage SceneView::drawNow() {
    draw();
    return picture_;
}

void SceneView::draw() {
    stale_ = false;
    const qreal ratio = devicePixelRatioF();
    // Rounded to whole pixels: at ratio 1.5 a view of 101 by 50 gives 151.5 by 75, so a picture of
    // 152 by 75.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty()) {
        picture_ = QImage();
        return;
    }
    if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    if (!opened_) {
        opened_ = true;
        canvas_ = SceneCanvas::open();
        if (canvas_ && !canvas_->build()) canvas_.reset();
    }
    if (!scene_ || !pov_ || !canvas_) {
        picture_.fill(Qt::black);
        return;
    }
    canvas_->draw(*scene_, *pov_, shown_, picture_);
}

void SceneView::paintEvent(QPaintEvent*) {
    if (stale_ || picture_.deviceIndependentSize().toSize() != size()) draw();
    QPainter p(this);
    if (picture_.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(QPointF(), picture_);
}
