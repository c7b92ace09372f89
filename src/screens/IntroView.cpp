/*
 * Runs the intro's clock, its layers and its end. Scenes add layers and schedule steps through
 * at(); the steps start tweens that change layer fields and ask for a repaint, and paintEvent()
 * draws the state of the moment. A skip or a scene's own end meets in finish(), which stops the
 * timers and hands over to leave() for the fade-out. Timers and tweens are kept apart on purpose:
 * finish() stops the former, while the fade-out still needs the latter.
 */
#include "screens/IntroView.h"

#include "screens/IntroDepth.h"
#include "screens/IntroPieces.h"
#include "screens/IntroStage.h"
#include "screens/Tween.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

IntroView::IntroView(QWidget* parent) : QWidget(parent), animations_(std::make_unique<QObject>()) {
    setFocusPolicy(Qt::StrongFocus);
}

IntroView::~IntroView() {
    // The animations and the 3D picture go before the layers and the scene they draw.
    animations_.reset();
    depth_.reset();
}

// Rounds to the nearest millisecond. The timer deletes itself later rather than at once, since it
// is still emitting its signal; its QPointer in timers_ then turns null.
void IntroView::at(double ms, std::function<void()> action) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timers_.emplace_back(timer);
    timer->start(int(ms + 0.5));
}

QTimer* IntroView::every(double ms, std::function<void()> action) {
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, std::move(action));
    timers_.emplace_back(timer);
    timer->start(int(ms + 0.5));
    return timer;
}

// Holds a reference to the field until the tween ends, so the field must outlive it. The starting
// value is read now, not after the delay: a change made in between is lost when the tween begins.
void IntroView::fade(double& opacity, double to, double seconds, double delay, std::function<void()> changed) {
    const double from = opacity;
    if (!changed) changed = [this] { update(); };
    tween(animations_.get(), seconds, delay, easeInEaseOut(), [&opacity, from, to, changed](double k) {
        opacity = mix(from, to, k);
        changed();
    });
}

// The pointer stays good as the vector grows, since only the owning pointers move. Layers are
// never erased here, just flagged as removed.
IntroLayer* IntroView::addLayer(std::unique_ptr<IntroLayer> layer) {
    layers_.push_back(std::move(layer));
    update();
    return layers_.back().get();
}

bool IntroView::showing3D() const { return depth_ != nullptr; }

void IntroView::skip() {
    if (abortLogo_) {
        // Taken out before the call, so a second skip cannot run it again. The logo's callback
        // thus hears of the skip before the view begins to end.
        const std::function<void()> abort = std::move(abortLogo_);
        abortLogo_ = nullptr;
        abort();
    }
    finish(true);
}

void IntroView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    skip();
}

void IntroView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    skip();
}

// The flag goes up first, so a click during the fade-out changes nothing. The last picture is
// taken before the fade starts, for paintContent() to draw beneath the layers.
void IntroView::finish(bool quick) {
    if (ended_) return;
    ended_ = true;
    for (const QPointer<QTimer>& timer : timers_)
        if (timer) timer->stop();
    timers_.clear();
    // The scene stands still from here on; its last picture fades with the layers over it.
    if (depth_) frozen_ = depth_->freeze();
    leave(quick ? 0.35 : 0.75);
}

// Hides before calling onFinish, so the owner finds the view already off the screen.
void IntroView::leave(double seconds) {
    tween(animations_.get(), seconds, 0, easeInEaseOut(), [this](double k) {
        alpha_ = 1 - k;
        update();
    }, [this] {
        hide();
        const QPointer<IntroView> self(this);  // the callback may drop the view itself
        if (onFinish) onFinish();
        if (self) deleteLater();
    });
}

void IntroView::resizeEvent(QResizeEvent*) {
    if (depth_) depth_->fit(size());
}

void IntroView::paintLayers(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Combined with the painter's present transform rather than replacing it.
    p.setTransform(IntroPaint::upward(height()), true);
    for (const auto& layer : layers_)
        if (!layer->removed) layer->paint(p);
    p.restore();
}

// Shared by the direct path and the fade-out's picture, so both show the same content.
void IntroView::paintContent(QPainter& p) const {
    p.fillRect(rect(), background_);
    if (!frozen_.isNull()) p.drawImage(QRectF(rect()), frozen_);
    if (depth_ && depth_->overlaid()) return;  // the overlay draws the layers over the picture
    paintLayers(p);
}

void IntroView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (alpha_ >= 1) {
        paintContent(p);
        return;
    }
    if (alpha_ <= 0) return;
    // The view fades as one picture, as a layer's opacity does, not layer by layer.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp: a view of 800 by 600 at ratio 2 needs 1600 by 1200.
    // Setting the ratio lets the painting go on in view coordinates.
    QImage picture(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the picture is drawn below.
        QPainter q(&picture);
        paintContent(q);
    }
    p.setOpacity(alpha_);
    p.drawImage(QPointF(), picture);
}
