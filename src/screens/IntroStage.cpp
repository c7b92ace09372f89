/*
 * Decides whether the 3D scene can be shown and gets it ready. The constructor checks the canvas
 * on the calling thread, a global queue builds the scene, and land() takes the result back on the
 * main queue and draws it once. Every path ends in settle(), which records the outcome and tells
 * the owner. The canvas and scene then wait to be moved out by the take methods.
 */
#include "screens/IntroStage.h"

#include "platform/Queue.h"
#include "screens/Intro3D.h"
#include "screens/SceneCanvas.h"

#include <QImage>
#include <QPointer>
#include <cstdio>

namespace {
void logChoice(const QString& renderer, const char* verdict) {
    const QString line = QStringLiteral("[welcome] renderer: %1%2\n").arg(renderer, QLatin1String(verdict));
    std::fputs(line.toUtf8().constData(), stderr);
}
}  // namespace

// The checks run from cheap to costly and stop at the first failure. A refusal here settles before
// the owner can have set onSettled, so the owner has to look at state() after construction.
IntroStage::IntroStage(const QString& model, QSize pixels, bool onSoftware) : model_(model), pixels_(pixels) {
    canvas_ = SceneCanvas::open();
    if (!canvas_) {
        logChoice(QStringLiteral("none (no OpenGL 3.3 core context)"), ": the 2D scene");
        settle(State::declined);
        return;
    }
    if (canvas_->software() && !onSoftware) {
        logChoice(canvas_->renderer(), ", a software renderer: the 2D scene");
        settle(State::declined);
        return;
    }
    if (!canvas_->build()) {
        logChoice(canvas_->renderer(), ", whose programs do not build: the 2D scene");
        settle(State::declined);
        return;
    }
    logChoice(canvas_->renderer(), canvas_->software() ? ", a software renderer: the 3D scene" : ": the 3D scene");
    // The worker uses its own copy of the model path and never the stage, which may be destroyed
    // meanwhile; the QPointer is tested only back on the main queue. The shared holder makes the
    // lambda copyable, which one holding the unique_ptr itself would not be.
    Queue::global(Queue::Quality::userInitiated, [self = QPointer<IntroStage>(this), model] {
        auto made = std::make_shared<std::unique_ptr<Intro3D>>(Intro3D::make(model));
        Queue::main([self, made] {
            if (self) self->land(std::move(*made));
        });
    });
}

IntroStage::~IntroStage() = default;

void IntroStage::land(std::unique_ptr<Intro3D> scene) {
    if (!scene) {
        settle(State::declined);
        return;
    }
    // At least one pixel each way, as an empty size would give a null image. The picture itself is
    // dropped; only the drawing matters.
    QImage first(pixels_.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    canvas_->draw(scene->scene, *scene->camNode, 0, first);
    scene_ = std::move(scene);
    settle(State::ready);
}

void IntroStage::settle(State state) {
    state_ = state;
    if (state == State::declined) canvas_.reset();
    if (!onSettled) return;
    // Moved out and cleared before the call, so it runs once and survives even if the callback
    // destroys the stage. Nothing may touch a member after it.
    const std::function<void()> settled = std::move(onSettled);
    onSettled = nullptr;
    settled();
}

std::unique_ptr<Intro3D> IntroStage::takeScene() { return std::move(scene_); }

std::unique_ptr<SceneCanvas> IntroStage::takeCanvas() { return std::move(canvas_); }
