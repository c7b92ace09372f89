#include "screens/WelcomeFlow.h"

#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "screens/CarPicker.h"
#include "screens/IntroView.h"
#include "screens/Vehicles.h"

#include <QEvent>
#include <QFile>
#include <QWidget>

// The car model is among the resources of a static library: registered on first use.
static void initResources() { Q_INIT_RESOURCE(intro); }

namespace {
const QString cybertruck = QStringLiteral("cybertruck");
}

WelcomeFlow::WelcomeFlow(QWidget* content, QObject* parent) : QObject(parent), content_(content) {
    if (content) content->installEventFilter(this);
}

QString WelcomeFlow::defaultModel() {
    initResources();
    const QString resource = QStringLiteral(":/public/intro/cybertruck.glb");
    return QFile::exists(resource) ? resource : QString();
}

// The picker and the intro view cover the content view at every size.
bool WelcomeFlow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) {
        if (picker_) picker_->setGeometry(content_->rect());
        if (intro_) intro_->setGeometry(content_->rect());
    }
    return false;
}

void WelcomeFlow::start(bool force, bool ask) {
    Defaults& defaults = Defaults::standard();
    const QString intro = defaults.string(QStringLiteral("intro"), QStringLiteral("once"));
    const bool played = defaults.boolean(QStringLiteral("introPlayed")).value_or(false);
    if (!force && (seen_ || intro == QLatin1String("never") || Desktop::reduceMotion())) return;
    seen_ = true;
    if (!content_) return;

    if (!force && intro == QLatin1String("once") && played) {
        run(defaults.string(QStringLiteral("car"), cybertruck), true);
        return;
    }
    defaults.set(QStringLiteral("introPlayed"), true);
    const QString car = defaults.string(QStringLiteral("car"), QString());
    if (ask || (car.isEmpty() && !force)) {
        picker_ = new CarPicker(content_);
        picker_->setGeometry(content_->rect());
        const QPointer<WelcomeFlow> self(this);
        picker_->onPick = [self](const QString& id) {
            if (!self) return;
            Defaults::standard().set(QStringLiteral("car"), id);
            if (self->picker_) {
                // Hidden at once, so no second pick can follow; deleted once this call is over.
                self->picker_->hide();
                self->picker_->deleteLater();
                self->picker_ = nullptr;
            }
            self->run(id, false);
        };
        picker_->show();
        picker_->raise();
        return;
    }
    run(car.isEmpty() ? cybertruck : car, false);
}

void WelcomeFlow::run(const QString& vehicle, bool quick) {
    if (!content_) return;
    auto* view = new IntroView(content_);
    view->setGeometry(content_->rect());
    view->who = firstName ? firstName() : QString();
    view->carName = Vehicles::name(vehicle);
    view->show();
    view->raise();
    view->setFocus();
    intro_ = view;

    const QPointer<WelcomeFlow> self(this);
    view->onFinish = [self] {
        if (!self) return;
        self->intro_ = nullptr;
        if (self->content_) self->content_->setFocus();
        if (self->onFinish) self->onFinish();
    };

    const QString model = this->model;
    const bool depth = !quick && vehicle == cybertruck && !model.isEmpty();
    // Before the logo begins, so that what the probe and the programs cost delays the logo instead
    // of halting it.
    if (depth) view->prepare3D(model);
    const QPointer<IntroView> shown(view);
    view->playLogo(quick, [shown, quick, depth, model](bool ok) {
        if (!ok || !shown) return;  // skipped: the view is already fading out
        if (quick) shown->finish(false);
        else if (!depth || !shown->play3D(model)) shown->playFlat();
    });
}
