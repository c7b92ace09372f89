/*
 * Animates the chevrons as a widget that lets the mouse through. current() settles what shows:
 * nothing, the test signal or the owner's turn; state(), bounds() and draw() all ask it, so they
 * agree. OverlayPicture holds those three as callbacks, and redraw() asks it for a new picture. A
 * timer started by refresh() or a test signal keeps calling redraw() and ends itself once neither
 * a test signal nor playback needs it. Drawing lays kept sprites over each other, each at its own
 * opacity.
 */
#include "player/ChevronView.h"

#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "player/EditorSpace.h"
#include "player/OverlayPicture.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
constexpr double kRate = 30;         // redraws a second at most, and the animation's step
constexpr qreal kGlowReach = 70;     // picture units beyond a chevron's outline its glow reaches

bool chevronsOn() { return Defaults::standard().string(QStringLiteral("chevrons")) != QStringLiteral("off"); }
}  // namespace

ChevronView::ChevronView(QWidget* parent)
    : QWidget(parent), picture_(new OverlayPicture(this, kRate, [this] { return state(); }, [this] { return bounds(); },
                                                   [this](QPainter& p) { draw(p); })) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Setting the same signal again restarts its ripple. Setting 0 leaves the timer to step(), which
// ends it unless a turn is playing.
void ChevronView::setTestSignal(int signal) {
    testSignal_ = signal;
    if (signal != 0) {
        testStart_ = HostClock::now();
        start();
    }
    redraw();
}

void ChevronView::setOnFront(bool on) {
    if (on == onFront_) return;
    onFront_ = on;
    if (testSignal_ != 0) {
        testStart_ = HostClock::now();
        start();
    }
    redraw();
}

void ChevronView::setEditorHeight(double height) {
    if (height == editorHeight_) return;
    editorHeight_ = height;
    redraw();
}

void ChevronView::refresh() {
    if (onFront_ && (testSignal_ != 0 || (turn && turn()))) start();
    redraw();
}

void ChevronView::redraw() { picture_->request(); }

void ChevronView::start() {
    if (timer_) return;
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ChevronView::step);
    timer_->start(int(1000 / kRate));
}

void ChevronView::step() {
    // Requested before the checks, so the tick that finds playback paused still asks for the
    // settled picture.
    redraw();
    if (testSignal_ != 0) return;
    if (const auto now = turn ? turn() : std::nullopt; now && now->playing) return;
    // This runs inside the timer's own timeout signal, so deletion waits for the event loop; the
    // null pointer lets start() make a new timer.
    timer_->deleteLater();
    timer_ = nullptr;
}

std::optional<ChevronView::Drawn> ChevronView::current() const {
    if (!onFront_ || !chevronsOn()) return std::nullopt;
    if (testSignal_ != 0) return Drawn{testSignal_, HostClock::now() - testStart_, false};
    if (const auto now = turn ? turn() : std::nullopt) return Drawn{int(now->turn.dir), now->time, !now->playing};
    return std::nullopt;
}

QByteArray ChevronView::state() const {
    const auto drawn = current();
    if (!drawn) return {};
    // A settled picture does not change with the time.
    return pictureState(drawn->dir < 0, drawn->settled, drawn->settled ? 0.0 : drawn->time, editorHeight_);
}

QRect ChevronView::bounds() const {
    const auto drawn = current();
    if (!drawn) return {};
    QRectF area;
    for (int k = 0; k < count; ++k) area |= outline(drawn->dir, k).boundingRect();
    // For a right turn the outlines span about x 161.5 to 700.4 and y 294 to 574; the glow margin
    // makes that 91.5 to 770.4 and 224 to 644 before clipping.
    area.adjust(-kGlowReach, -kGlowReach, kGlowReach, kGlowReach);
    const QTransform t = EditorSpace::pictureToView(size(), editorHeight_);
    return t.mapRect(area & EditorSpace::area(editorHeight_)).toAlignedRect();
}

const ChevronView::Sprites& ChevronView::sprites(int dir) {
    const int side = dir < 0 ? -1 : 1;
    const qreal dpr = devicePixelRatioF();
    const double H = editorHeight_;
    if (sprites_.dir == side && sprites_.size == size() && sprites_.dpr == dpr && sprites_.editorHeight == H)
        return sprites_;
    sprites_ = {side, size(), dpr, H, {}, {}};
    const QTransform t = EditorSpace::pictureToView(size(), H);
    for (int k = 0; k < count; ++k) {
        const QRectF reach = outline(side, k).boundingRect().adjusted(-kGlowReach, -kGlowReach, kGlowReach, kGlowReach);
        const QRect rect = t.mapRect(reach & EditorSpace::area(H)).toAlignedRect();
        sprites_.rects[size_t(k)] = rect;
        if (rect.isEmpty()) continue;
        QImage image(rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Points pass through the picture-to-view transform set next and are then shifted by this,
        // so the sprite's corner lands on the image's origin.
        p.translate(-rect.topLeft());
        p.setTransform(t, true);
        p.setClipRect(EditorSpace::area(H));
        one(p, side, k, t.m11() * dpr);
        p.end();
        sprites_.images[size_t(k)] = std::move(image);
    }
    return sprites_;
}

void ChevronView::draw(QPainter& p) {
    const auto drawn = current();
    if (!drawn) return;
    const Sprites& set = sprites(drawn->dir);
    for (int k = count - 1; k >= 0; --k) {
        // At 0.1 s into a ripple, chevron 1 gets 0.069 / 0.14 of its 0.52, about 0.26, while
        // chevron 4 has not lit yet and is skipped.
        const double opacity = drawn->settled ? strength[size_t(k)] : alpha(k, drawn->time);
        if (!(opacity > 0) || set.images[size_t(k)].isNull()) continue;
        p.setOpacity(opacity);
        p.drawImage(set.rects[size_t(k)].topLeft(), set.images[size_t(k)]);
    }
}

void ChevronView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    picture_->paint(p);
}
