#include "player/VideoSurface.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {
// The coded-picture rectangle that shows as `upright` once turned clockwise by `rotation`.
QRect codedRect(QRect upright, QSize coded, int rotation) {
    const int l = upright.left(), t = upright.top(), r = upright.right() + 1, b = upright.bottom() + 1;
    const int w = coded.width(), h = coded.height();
    switch (rotation) {
    case 90: return QRect(QPoint(t, h - r), QPoint(b - 1, h - l - 1));
    case 180: return QRect(QPoint(w - r, h - b), QPoint(w - l - 1, h - t - 1));
    case 270: return QRect(QPoint(w - b, l), QPoint(w - t - 1, r - 1));
    default: return upright;
    }
}
}  // namespace

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::setPlayer(AbstractPlayer* player) {
    if (player_ == player) return;
    if (player_) disconnect(player_, nullptr, this, nullptr);
    player_ = player;
    cache_ = {};
    if (player_)
        connect(player_, &AbstractPlayer::frameChanged, this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    update();
}

void VideoSurface::setGravity(Gravity gravity) {
    gravity_ = gravity;
    update();
}

void VideoSurface::setColorTables(const ColorTables& tables) {
    tables_ = tables;
    identity_ = tables == identityTables();
    cache_ = {};
    update();
}

void VideoSurface::setOpacity(qreal opacity) {
    if (opacity_ == opacity) return;
    opacity_ = opacity;
    update();
}

QRectF VideoSurface::pictureRect() const {
    const QSize picture = player_ ? player_->presentationSize() : QSize();
    if (picture.isEmpty() || width() <= 0 || height() <= 0) return {};
    const QSizeF shown = QSizeF(picture).scaled(QSizeF(size()), gravity_ == Gravity::fit
                                                                    ? Qt::KeepAspectRatio
                                                                    : Qt::KeepAspectRatioByExpanding);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const auto frame = player_ ? player_->currentFrame() : nullptr;
    const QRectF picture = pictureRect();
    if (!frame || picture.isEmpty()) return;
    const QRectF visible = picture.intersected(QRectF(rect()));
    const QImage image = convert(*frame, visible);
    if (image.isNull()) return;
    painter.setOpacity(opacity_);
    painter.drawImage(visible, image);
}

QImage VideoSurface::convert(const VideoFrame& frame, QRectF visible) {
    const AVFrame* picture = frame.picture.get();
    const int rotation = player_->rotation();
    const QSize coded(picture->width, picture->height);
    const QSize upright = rotation % 180 ? coded.transposed() : coded;
    // The visible part of the picture, in upright picture pixels.
    const QRectF picRect = pictureRect();
    const double scale = upright.width() / picRect.width();
    const QRect uprightSource = QRectF((visible.x() - picRect.x()) * scale, (visible.y() - picRect.y()) * scale,
                                       visible.width() * scale, visible.height() * scale)
                                    .toAlignedRect()
                                    .intersected(QRect(QPoint(), upright));
    const QRect source = codedRect(uprightSource, coded, rotation);
    const qreal dpr = devicePixelRatioF();
    QSize size(int(std::lround(visible.width() * dpr)), int(std::lround(visible.height() * dpr)));
    if (size.isEmpty()) return {};
    if (cache_.frame == frame.id && cache_.source == source && cache_.size == size) return cache_.image;

    QImage image = scaler_.scale(picture, source, rotation % 180 ? size.transposed() : size);
    if (image.isNull()) return {};
    if (rotation) image = image.transformed(QTransform().rotate(rotation));
    if (!identity_) ColorCurve::apply(tables_, image);
    image.setDevicePixelRatio(dpr);
    cache_ = {frame.id, source, size, image};
    return image;
}
