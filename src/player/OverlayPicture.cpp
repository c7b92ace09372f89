/*
 * Requests from the owner, and the view's resize and show events, meet in request(), which draws
 * now, starts the single timer or marks a hidden view stale. redraw() then calls state, bounds and
 * draw in that order, so each callback may use what the one before it found.
 */
#include "player/OverlayPicture.h"

#include "platform/HostClock.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cmath>

OverlayPicture::OverlayPicture(QWidget* view, double rate, std::function<QByteArray()> state,
                               std::function<QRect()> bounds, std::function<void(QPainter&)> draw)
    : QObject(view), view_(view), interval_(1 / rate), state_(std::move(state)), bounds_(std::move(bounds)),
      draw_(std::move(draw)), pending_(new QTimer(this)) {
    pending_->setSingleShot(true);
    pending_->setTimerType(Qt::PreciseTimer);
    connect(pending_, &QTimer::timeout, this, &OverlayPicture::redraw);
    view->installEventFilter(this);
}

void OverlayPicture::request() {
    if (!view_->isVisible()) {
        stale_ = true;
        return;
    }
    if (pending_->isActive()) return;
    // At a rate of 30, a request 10 ms after the last drawing waits 23.3 ms, rounded up to 24 so
    // the timer does not fire early.
    const double wait = last_ + interval_ - HostClock::now();
    if (wait <= 0) redraw();
    else pending_->start(int(std::ceil(wait * 1000)));
}

bool OverlayPicture::pending() const { return pending_->isActive(); }

void OverlayPicture::redraw() {
    stale_ = false;
    QByteArray state = state_();
    // Sizes are compared in device pixels, so a new pixel ratio also counts. drawnSize_ starts
    // invalid, so even an empty first state gets through.
    if (state == drawnState_ && view_->size() * view_->devicePixelRatioF() == drawnSize_) return;
    drawnState_ = std::move(state);
    drawnSize_ = view_->size() * view_->devicePixelRatioF();
    last_ = HostClock::now();
    const QRect before = shown_;
    shown_ = bounds_().intersected(view_->rect());
    if (shown_.isEmpty()) {
        image_ = QImage();
    } else {
        const qreal dpr = view_->devicePixelRatioF();
        const QSize size(int(std::ceil(shown_.width() * dpr)), int(std::ceil(shown_.height() * dpr)));
        if (image_.size() != size) image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(dpr);
        // The image is reused while its size holds, so the old picture must be wiped.
        image_.fill(Qt::transparent);
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-shown_.topLeft());
        draw_(p);
        ++draws_;
    }
    // Covers the old place too, or content that moved or vanished would stay on screen.
    const QRect dirty = before.united(shown_);
    if (!dirty.isEmpty()) view_->update(dirty);
}

void OverlayPicture::paint(QPainter& p) const {
    if (!shown_.isEmpty() && !image_.isNull()) p.drawImage(shown_.topLeft(), image_);
}

bool OverlayPicture::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        if (event->type() == QEvent::Resize) request();
        else if (event->type() == QEvent::Show && stale_) request();
    }
    return false;
}
