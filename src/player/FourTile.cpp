/*
 * Stacks four video surfaces that ignore the mouse, a decoration layer and a chip on a black
 * widget. setCams() decides which player each surface shows, setCurrent() how strongly they show,
 * and relayout() where everything sits. Layout runs at once on a resize and otherwise through a
 * posted LayoutRequest, which event() picks up.
 */
#include "player/FourTile.h"

#include "kit/Theme.h"
#include "platform/Notify.h"
#include "player/ChipLabel.h"
#include "player/TileDecor.h"
#include "player/VideoSurface.h"
#include "player/ViewRect.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

FourTile::FourTile(const std::vector<std::unique_ptr<AbstractPlayer>>& players, QWidget* parent)
    : QWidget(parent), chip(new ChipLabel(this)) {
    for (const auto& player : players) players_.push_back(player.get());
    for (auto& feed : feeds_) {
        feed = new VideoSurface(this);
        feed->setGravity(VideoSurface::Gravity::fill);
        feed->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    decor_ = new TileDecor(this);
    chip->raise();
    chip->setFill(QColor::fromRgbF(0.07f, 0.07f, 0.07f, 0.7f));
    chip->setCut(5);
    Notify::observe(Theme::edgesChanged, this,
                    [this] { QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest)); });
    setCurrent(false);
}

void FourTile::setCams(std::vector<Camera> cams) {
    if (cams == cams_) return;
    cams_ = std::move(cams);
    for (size_t i = 0; i < feeds_.size(); ++i) {
        // A slot without a camera gets players_.size(), which fails the range test below and so
        // clears its player.
        const size_t index = i < cams_.size() ? size_t(Cameras::raw(cams_[i])) : players_.size();
        feeds_[i]->setPlayer(index < players_.size() ? players_[index] : nullptr);
    }
}

void FourTile::setCurrent(bool on) {
    current_ = on;
    for (VideoSurface* feed : feeds_) feed->setOpacity(on ? 0.4 : 1);
    chip->setRuns({{QStringLiteral(" 4 Cameras "), Theme::bodyMedium(11), on ? Theme::dim : QColor(Qt::white)}});
    chip->sizeToFit();
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    chip->update();
}

std::array<QRectF, 4> FourTile::cellRects(QSizeF size) {
    // One point is taken off for the cross: a 201 x 113 tile gets cells of 100 x 56, the upper row
    // starting at y = 57.
    const qreal cw = (size.width() - 1) / 2, ch = (size.height() - 1) / 2;
    return {QRectF(0, ch + 1, cw, ch), QRectF(cw + 1, ch + 1, cw, ch), QRectF(0, 0, cw, ch),
            QRectF(cw + 1, 0, cw, ch)};
}

void FourTile::relayout() {
    const QSizeF size = this->size();
    const auto cells = cellRects(size);
    // cellRects() counts y from the bottom but setGeometry() from the top, so each cell goes
    // through viewRect() with the tile's height.
    for (size_t i = 0; i < feeds_.size(); ++i) feeds_[i]->setGeometry(viewRect(cells[i], size.height()));
    decor_->setGeometry(rect());
    decor_->set(TileDecor::cornerMask(size, 10), {}, {}, Theme::edgesOn() ? TileDecor::outline(size) : QPainterPath());
    chip->move(4, 4);
}

bool FourTile::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}

void FourTile::resizeEvent(QResizeEvent*) { relayout(); }

// The feeds leave the 1-point cross uncovered, so it takes its black from here.
void FourTile::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Qt::black); }

void FourTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onClick) onClick();
}
