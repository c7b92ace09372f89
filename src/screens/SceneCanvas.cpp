/*
 * Renders a scene off the screen with OpenGL and copies the result into a QImage. open() makes the
 * context and its surface and notes the driver's name, which later decides on multisampling;
 * build() prepares the renderer, and draw() then uses both. A picture passes from target_ through
 * resolved_, when there is one, into the image's memory, and is flipped there.
 */
#include "screens/SceneCanvas.h"

#include "screens/SceneRenderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <array>

SceneCanvas::SceneCanvas() = default;

SceneCanvas::~SceneCanvas() {
    // The renderer and the framebuffers let go of their objects in their own context.
    if (context_ && (sceneRenderer_ || target_) && context_->makeCurrent(surface_.get())) {
        sceneRenderer_.reset();
        resolved_.reset();
        target_.reset();
        context_->doneCurrent();
    }
}

QSurfaceFormat SceneCanvas::format() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

// Drivers put details around the name, so a part of the string is enough, in any case: "llvmpipe
// (256 bits)" counts as software.
bool SceneCanvas::isSoftware(const QString& renderer) {
    static const std::array<QLatin1String, 6> names = {
        QLatin1String("llvmpipe"), QLatin1String("softpipe"), QLatin1String("swrast"),
        QLatin1String("Software Rasterizer"), QLatin1String("SwiftShader"), QLatin1String("Basic Render Driver")};
    for (const QLatin1String& name : names)
        if (renderer.contains(name, Qt::CaseInsensitive)) return true;
    return false;
}

std::unique_ptr<SceneCanvas> SceneCanvas::open() {
    std::unique_ptr<SceneCanvas> canvas(new SceneCanvas);
    canvas->context_ = std::make_unique<QOpenGLContext>();
    canvas->context_->setFormat(format());
    // create() can succeed with a lower version than the one asked for, so the version obtained is
    // checked.
    if (!canvas->context_->create() || canvas->context_->format().version() < qMakePair(3, 3)) return nullptr;
    canvas->surface_ = std::make_unique<QOffscreenSurface>();
    // Takes the format the context really got, not the one requested, so that the two fit
    // together.
    canvas->surface_->setFormat(canvas->context_->format());
    canvas->surface_->create();
    if (!canvas->surface_->isValid() || !canvas->context_->makeCurrent(canvas->surface_.get())) return nullptr;
    // glGetString() needs a current context and can return null, which becomes an empty name.
    const auto* name = reinterpret_cast<const char*>(canvas->context_->functions()->glGetString(GL_RENDERER));
    canvas->renderer_ = QString::fromLatin1(name ? name : "");
    canvas->context_->doneCurrent();
    return canvas;
}

bool SceneCanvas::build() {
    if (tried_) return built_;
    // Set before the context is made current, so a failure there also uses up the one attempt.
    tried_ = true;
    if (!context_->makeCurrent(surface_.get())) return false;
    sceneRenderer_ = std::make_unique<SceneRenderer>();
    built_ = sceneRenderer_->initialize();
    if (!built_) sceneRenderer_.reset();
    context_->doneCurrent();
    return built_;
}

void SceneCanvas::fitFramebuffers(QSize pixels) {
    if (target_ && target_->size() == pixels) return;
    // The old framebuffers go first, so old and new ones do not take up memory together. The
    // context must be current here, as it is when draw() calls.
    resolved_.reset();
    target_.reset();
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::Depth);
    format.setSamples(samples());
    target_ = std::make_unique<QOpenGLFramebufferObject>(pixels, format);
    // glReadPixels() cannot read a multisampled framebuffer, so a plain one of the same size is
    // needed to resolve into.
    if (samples() > 0) resolved_ = std::make_unique<QOpenGLFramebufferObject>(pixels);
}

void SceneCanvas::draw(const Scene& scene, const SceneNode& pointOfView, double shown, QImage& picture) {
    const QSize pixels = picture.size();
    if (pixels.isEmpty()) return;
    if (!built_ || !context_->makeCurrent(surface_.get())) {
        picture.fill(Qt::black);
        return;
    }
    fitFramebuffers(pixels);
    sceneRenderer_->render(scene, pointOfView, pixels, shown, target_->handle());
    QOpenGLFramebufferObject* read = target_.get();
    if (resolved_) {
        QOpenGLFramebufferObject::blitFramebuffer(resolved_.get(), target_.get());
        read = resolved_.get();
    }
    read->bind();
    QOpenGLFunctions* gl = context_->functions();
    // A pixel is 4 bytes, so rows packed to 4 have no padding and match the image's scan lines.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Qt's ARGB32 is one 32-bit word a pixel, which BGRA in this packing gives on any byte order.
    gl->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, picture.bits());
    read->release();
    context_->doneCurrent();
    // Read before the picture is moved from and replaced, then set again on the result.
    const qreal ratio = picture.devicePixelRatio();
    picture = std::move(picture).mirrored(false, true);  // OpenGL's rows go upward; in place
    picture.setDevicePixelRatio(ratio);
}
