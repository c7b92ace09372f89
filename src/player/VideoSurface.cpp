/*
 * Shows a player's current frame by asking a shared feed for a converted picture and copying it to
 * the widget. Each paint works out which part of the frame is visible and at what size, registers
 * that wish with the feed, then takes the matching picture or paints black. The feed's `converted`
 * signal triggers another paint, and the wish is withdrawn when the surface hides, changes player
 * or is destroyed.
 */
#include "player/VideoSurface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <cmath>

namespace {
// The coded-picture rectangle that shows as `upright` once turned clockwise by `rotation`.
QRect codedRect(QRect upright, QSize coded, int rotation) {
    // Right and bottom are taken one past the last pixel, so the turned corners subtract 1 again.
    const int l = upright.left(), t = upright.top(), r = upright.right() + 1, b = upright.bottom() + 1;
    const int w = coded.width(), h = coded.height();
    switch (rotation) {
    // For a 100 x 60 coded picture, the upright area 10 wide and 20 high at (0, 0) comes from x 0
    // to 19, y 50 to 59: the coded bottom-left corner turns to the top left.
    case 90: return QRect(QPoint(t, h - r), QPoint(b - 1, h - l - 1));
    case 180: return QRect(QPoint(w - r, h - b), QPoint(w - l - 1, h - t - 1));
    case 270: return QRect(QPoint(w - b, l), QPoint(w - t - 1, r - 1));
    default: return upright;
    }
}
}  // namespace

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
    // Qt doesn't clear the background of an opaque widget, so `paintEvent` has to fill what the
    // picture leaves uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoSurface::~VideoSurface() {
    if (feed_) feed_->want(this, std::nullopt);
}

void VideoSurface::setPlayer(AbstractPlayer* player) {
    if (player_ == player) return;
    if (feed_) {
        feed_->want(this, std::nullopt);
        disconnect(feed_, nullptr, this, nullptr);
    }
    player_ = player;
    feed_ = PictureFeed::of(player);
    if (feed_) connect(feed_, &PictureFeed::converted, this, qOverload<>(&QWidget::update));
    update();
}

void VideoSurface::setGravity(Gravity gravity) {
    gravity_ = gravity;
    update();
}

void VideoSurface::setColorTables(const ColorTables& tables) {
    tables_ = tables;
    // Compared once here, so that `wishFor` can leave out the tables without comparing them at
    // each paint.
    identity_ = tables == identityTables();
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
    // A 1448 x 938 picture in a 724 x 600 view is 724 x 469 at y 65.5 when fitted; when filling it
    // is about 926 x 600 at x -101.
    const QSizeF shown = QSizeF(picture).scaled(QSizeF(size()), gravity_ == Gravity::fit
                                                                    ? Qt::KeepAspectRatio
                                                                    : Qt::KeepAspectRatioByExpanding);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void VideoSurface::hideEvent(QHideEvent*) {
    if (feed_) feed_->want(this, std::nullopt);
}

void VideoSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto frame = player_ ? player_->currentFrame() : nullptr;
    const QRectF picture = pictureRect();
    const QRectF visible = picture.intersected(QRectF(rect()));
    const auto wish = frame && feed_ && !picture.isEmpty() ? wishFor(*frame->picture, visible) : std::nullopt;
    // Passed on even when empty, which withdraws the wish of an earlier paint.
    if (feed_) feed_->want(this, wish);
    shown_ = wish ? feed_->picture(this, *wish, frame) : QImage();
    if (shown_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // A picture that isn't null implies a wish, and a wish implies a frame, so `frame` and `wish`
    // can be dereferenced from here on. Repaints of the same frame are not counted again.
    if (frame->id != shownFrame_) ++picturesShown_;
    shownFrame_ = frame->id;
    // The picture is converted at the size it covers and copied as it is, from a whole device
    // pixel: a scaled or fractional draw costs several times the copy. Only a picture close to
    // its own size comes at that size (`PicturePlan`), and is drawn scaled.
    const qreal dpr = devicePixelRatioF();
    // At ratio 1.5 an x of 10.3 is device pixel 15.45, rounded to 15 and so drawn at 10.
    const QRectF covered(QPointF(std::round(visible.x() * dpr), std::round(visible.y() * dpr)) / dpr,
                         QSizeF(wish->size) / dpr);
    for (const QRect& band : QRegion(rect()).subtracted(covered.toAlignedRect())) painter.fillRect(band, Qt::black);
    if (opacity_ < 1) {
        // The translucent picture must blend with black, not with whatever the widget's pixels
        // held before.
        painter.fillRect(covered, Qt::black);
        painter.setOpacity(opacity_);
    }
    if (shown_.size() == wish->size) painter.drawImage(covered.topLeft(), shown_);
    else painter.drawImage(covered, shown_);
}

std::optional<PictureFeed::Wish> VideoSurface::wishFor(const AVFrame& picture, QRectF visible) const {
    const int rotation = player_->rotation();
    const QSize coded(picture.width, picture.height);
    const QSize upright = rotation % 180 ? coded.transposed() : coded;
    // The visible part of the picture, in upright picture pixels.
    const QRectF picRect = pictureRect();
    const double scale = upright.width() / picRect.width();
    // Rounded outwards so that partly visible pixels are included, then clipped because that
    // rounding can step past the picture's edge.
    const QRect uprightSource = QRectF((visible.x() - picRect.x()) * scale, (visible.y() - picRect.y()) * scale,
                                       visible.width() * scale, visible.height() * scale)
                                    .toAlignedRect()
                                    .intersected(QRect(QPoint(), upright));
    const qreal dpr = devicePixelRatioF();
    const QSize size(int(std::lround(visible.width() * dpr)), int(std::lround(visible.height() * dpr)));
    // A sliver narrower than half a device pixel rounds to size 0 and asks for nothing.
    if (size.isEmpty() || uprightSource.isEmpty()) return std::nullopt;
    return PictureFeed::Wish{codedRect(uprightSource, coded, rotation), size, rotation, dpr,
                             identity_ ? std::nullopt : std::optional<ColorTables>(tables_)};
}
