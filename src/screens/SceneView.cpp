#include "screens/SceneView.h"

#include "screens/SceneGraph.h"
#include "screens/SceneRenderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>

namespace {
struct Probe {
    bool available = false;
    bool software = false;
};

Probe& probed() {
    static Probe probe;
    return probe;
}
}  // namespace

int SceneView::samples() { return probed().software ? 0 : 4; }

QSurfaceFormat SceneView::surfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setSamples(samples());
    return format;
}

bool SceneView::available() {
    static bool done = false;
    if (done) return probed().available;
    done = true;
    QOpenGLContext context;
    context.setFormat(surfaceFormat());
    if (!context.create() || context.format().version() < qMakePair(3, 3)) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    const QByteArray renderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    probed().software = renderer.contains("llvmpipe") || renderer.contains("softpipe") || renderer.contains("swrast");
    {
        SceneRenderer probe;
        probed().available = probe.initialize();
    }
    context.doneCurrent();
    return probed().available;
}

SceneView::SceneView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is the picture's
}

SceneView::~SceneView() { dropGL(); }

void SceneView::dropGL() {
    if (!context_) return;
    // The renderer and the framebuffers let go of their objects in their own context.
    if (context_->makeCurrent(surface_.get())) {
        renderer_.reset();
        resolved_.reset();
        target_.reset();
        context_->doneCurrent();
    }
    renderer_.reset();
    resolved_.reset();
    target_.reset();
    context_.reset();
    surface_.reset();
}

bool SceneView::makeCurrent() {
    if (!context_) {
        if (!available()) return false;
        context_ = std::make_unique<QOpenGLContext>();
        context_->setFormat(surfaceFormat());
        surface_ = std::make_unique<QOffscreenSurface>();
        if (!context_->create()) {
            dropGL();
            return false;
        }
        surface_->setFormat(context_->format());
        surface_->create();
        if (!surface_->isValid() || !context_->makeCurrent(surface_.get())) {
            dropGL();
            return false;
        }
        renderer_ = std::make_unique<SceneRenderer>();
        if (!renderer_->initialize()) renderer_.reset();
        return true;
    }
    return context_->makeCurrent(surface_.get());
}

void SceneView::fitFramebuffers(QSize pixels) {
    if (target_ && target_->size() == pixels) return;
    resolved_.reset();
    target_.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setSamples(samples());
    target_ = std::make_unique<QOpenGLFramebufferObject>(pixels, format);
    if (samples() > 0) resolved_ = std::make_unique<QOpenGLFramebufferObject>(pixels);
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
    return QPointF((ndc.x() + 1) / 2 * width(), (1 - ndc.y()) / 2 * height());
}

QImage SceneView::drawNow() {
    draw();
    return picture_;
}

void SceneView::draw() {
    stale_ = false;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty()) {
        picture_ = QImage();
        return;
    }
    if (picture_.size() != pixels) picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture_.setDevicePixelRatio(ratio);
    if (!scene_ || !pov_ || !makeCurrent() || !renderer_) {
        picture_.fill(Qt::black);
        return;
    }
    fitFramebuffers(pixels);
    renderer_->render(*scene_, *pov_, pixels, shown_, target_->handle());
    QOpenGLFramebufferObject* read = target_.get();
    if (resolved_) {
        QOpenGLFramebufferObject::blitFramebuffer(resolved_.get(), target_.get());
        read = resolved_.get();
    }
    read->bind();
    QOpenGLFunctions* gl = context_->functions();
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Qt's ARGB32 is one 32-bit word a pixel, which BGRA in this packing gives on any byte order.
    gl->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, picture_.bits());
    read->release();
    context_->doneCurrent();
    picture_ = std::move(picture_).mirrored(false, true);  // OpenGL's rows go upward; in place
    picture_.setDevicePixelRatio(ratio);
}

void SceneView::paintEvent(QPaintEvent*) {
    if (stale_ || picture_.deviceIndependentSize().toSize() != size()) draw();
    QPainter p(this);
    if (picture_.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(QPointF(), picture_);
}
