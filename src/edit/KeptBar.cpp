/*
 * Draws the two-part bar and answers the pointer on it. Painting measures the texts and stores
 * each part's area, and the mouse handlers test against those areas, so hits follow what was last
 * drawn. The hover number and the zoom flag pick the colours, and a change of either asks for a
 * repaint. The trailing view is placed apart from painting, whenever it is set, the bar is resized
 * or a layout is requested.
 */
#include "edit/KeptBar.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kAmber = Theme::rgb(0xD9A93A);
const QColor kLit = Theme::rgb(0xF1D58C);

QFont titleFont() { return Paint::kerned(Theme::head(13), 0.65); }
QFont lengthFont() { return Theme::bodyW(12, 500); }
}  // namespace

KeptBar::KeptBar(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is held and nothing would light under the
    // pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KeptBar::setZoomed(bool on) {
    zoomed_ = on;
    update();
}

void KeptBar::setTrailingView(QWidget* view) {
    trailing_ = view;
    // The bar becomes the view's parent and so its owner. Changing the parent also hides a visible
    // view, which then has to be shown again.
    view->setParent(this);
    placeTrailing();
}

void KeptBar::placeTrailing() {
    if (!trailing_) return;
    const QSize size = trailing_->sizeHint();
    // A hint 80 wide in a bar 400 wide lands at x 314. QWidget::height() is spelled out because
    // the class's own constant `height` hides it.
    trailing_->setGeometry(width() - 6 - size.width(), (QWidget::height() - size.height()) / 2, size.width(),
                           size.height());
}

void KeptBar::resizeEvent(QResizeEvent*) { placeTrailing(); }

bool KeptBar::event(QEvent* event) {
    // A child that sizes itself anew (a retitled button) asks its parent for a layout.
    if (event->type() == QEvent::LayoutRequest) placeTrailing();
    return QWidget::event(event);
}

void KeptBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double h = bounds.height();
    QPainterPath body;
    body.addRoundedRect(bounds, 3, 3);
    p.fillPath(body, Theme::rgb(0xD9A93A, 0.12));
    p.fillRect(QRectF(0, 0, 3, h), kAmber);

    // One part: its title and then its length, each centred on its own height; answers its area.
    auto part = [&](double x, const QString& title, const QString& length, const QColor& colour) {
        const QSizeF titleSize = Paint::textSize(title, titleFont());
        const QSizeF lengthSize = Paint::textSize(length, lengthFont());
        Paint::text(p, {x, (h - titleSize.height()) / 2}, title, titleFont(), colour);
        Paint::text(p, {x + titleSize.width() + 6, (h - lengthSize.height()) / 2}, length, lengthFont(), Theme::dim);
        return QRectF(x, 0, titleSize.width() + 6 + lengthSize.width(), h);
    };

    const QColor wholeColour = zoomed_ ? (hover_ == 1 ? Theme::fg : Theme::dim) : kLit;
    // The "‹" is part of the measured title, so zooming widens this area and moves the kept part,
    // placed from its right edge, along with it.
    wholeR_ = part(14, (zoomed_ ? QStringLiteral("\u2039 ") : QString()) + QStringLiteral("Whole recording"), whole,
                   wholeColour);
    const QString chevron = QStringLiteral("\u203A");
    const QSizeF chevronSize = Paint::textSize(chevron, Theme::body(18));
    Paint::text(p, {wholeR_.right() + 10, (h - chevronSize.height()) / 2}, chevron, Theme::body(18), Theme::dim);
    const QColor keptColour = zoomed_ ? kLit : (hover_ == 2 ? Theme::fg : Theme::dim);
    // The 28 covers the gap of 10 before the chevron, the chevron itself and the space after it.
    keptR_ = part(wholeR_.right() + 28, QStringLiteral("Kept piece"), kept, keptColour);
}

void KeptBar::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // Only the part that does not match the zoom can light, so the pointer over the other one
    // counts as 0.
    const int lit = wholeR_.contains(at) && zoomed_ ? 1 : keptR_.contains(at) && !zoomed_ ? 2 : 0;
    // Spares a repaint for each move within the same part.
    if (lit == hover_) return;
    hover_ = lit;
    update();
}

void KeptBar::leaveEvent(QEvent*) {
    hover_ = 0;
    update();
}

void KeptBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF at = event->position();
    // Both areas are empty until the first paint, so a press before it reaches no callback.
    if (wholeR_.contains(at)) {
        if (onWhole) onWhole();
    } else if (keptR_.contains(at)) {
        if (onKept) onKept();
    }
}
