#include "screens/SceneView.h"

#include "screens/SceneGraph.h"
#include "screens/SceneRenderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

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

SceneView::SceneView(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(surfaceFormat());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SceneView::~SceneView() {
    dropRenderer();
}

void SceneView::dropRenderer() {
    if (!renderer_) return;
    makeCurrent();
    renderer_.reset();
    doneCurrent();
}

void SceneView::setScene(const Scene* scene, const SceneNode* pointOfView) {
    scene_ = scene;
    pov_ = pointOfView;
    update();
}

void SceneView::setShown(double shown) {
    shown_ = shown;
    update();
}

QPointF SceneView::project(const QVector3D& world) const {
    if (!scene_ || !pov_ || width() <= 0 || height() <= 0) return {};
    const QVector3D ndc = SceneRenderer::viewProjection(*scene_, *pov_, double(width()) / height()).map(world);
    return QPointF((ndc.x() + 1) / 2 * width(), (1 - ndc.y()) / 2 * height());
}

void SceneView::initializeGL() {
    // A new context (the widget moved to another window) needs its own copies of everything.
    renderer_ = std::make_unique<SceneRenderer>();
    if (!renderer_->initialize()) renderer_.reset();
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &SceneView::dropRenderer, Qt::UniqueConnection);
}

void SceneView::paintGL() {
    const QSize pixels = size() * devicePixelRatio();
    if (!renderer_ || !scene_ || !pov_) {
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    renderer_->render(*scene_, *pov_, pixels, shown_, defaultFramebufferObject());
}
