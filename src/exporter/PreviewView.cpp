/*
 * Stacks a see-through overlay widget on a video surface, both filling the view. The overlay is
 * asked to repaint when the player reports a new frame, when the player changes and when show()
 * brings another layer tree. Each paint takes its place and scale from overlayRect() and draws the
 * tree at the player's current time, or at 0 without a player.
 */
#include "exporter/PreviewView.h"

#include "media/AbstractPlayer.h"

#include <QPainter>

#include <algorithm>

// Paints the overlay over the picture at the player's time; takes no pointer events.
class PreviewView::Overlay : public QWidget {
public:
    explicit Overlay(PreviewView* view) : QWidget(view), view_(view) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF place = view_->overlayRect();
        // Empty also when there is no layer, so over_ is set and the picture width is above 0 from
        // here on.
        if (place.isEmpty()) return;
        QPainter painter(this);
        painter.translate(place.topLeft());
        const double scale = place.width() / view_->picture_.width();
        painter.scale(scale, scale);
        const double t = view_->player_ ? view_->player_->currentTime().seconds() : 0;
        Layer::draw(painter, *view_->over_, t, view_->picture_.height());
    }

private:
    PreviewView* const view_;
};

PreviewView::PreviewView(QWidget* parent) : QWidget(parent), surface_(new VideoSurface(this)), overlay_(new Overlay(this)) {
    overlay_->raise();
}

void PreviewView::setPlayer(AbstractPlayer* player) {
    if (player_) disconnect(player_, nullptr, overlay_, nullptr);
    player_ = player;
    surface_->setPlayer(player);
    if (player)
        connect(player, &AbstractPlayer::frameChanged, overlay_, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    overlay_->update();
}

void PreviewView::setGravity(VideoSurface::Gravity gravity) { surface_->setGravity(gravity); }

void PreviewView::setShape(bool vertical) {
    // 270 x 9 / 16 is 151.875, rounded up to 152.
    setFixedSize(vertical ? 152 : 480, 270);
    setGravity(vertical ? VideoSurface::Gravity::fill : VideoSurface::Gravity::fit);
}

void PreviewView::show(std::shared_ptr<const Layer> layer, QSizeF size) {
    over_ = std::move(layer);
    picture_ = size;
    overlay_->update();
}

QRectF PreviewView::overlayRect() const {
    if (!over_ || !(picture_.width() > 0) || !(picture_.height() > 0)) return {};
    // The smaller ratio fits the whole picture: 1440 x 1080 in 480 x 270 takes 0.25 and lands 360
    // wide, 60 from the left.
    const double scale = std::min(width() / picture_.width(), height() / picture_.height());
    const QSizeF shown = picture_ * scale;
    return {QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

void PreviewView::resizeEvent(QResizeEvent*) {
    surface_->setGeometry(rect());
    overlay_->setGeometry(rect());
}
