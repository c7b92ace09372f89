/*
 * Places the direct child widgets in wrapping rows and then fixes the widget's own height to fit
 * them. Adding or removing a view, a resize and a child's layout request all end in relayout(),
 * which moves the children at once but posts the height change to the main queue.
 */
#include "kit/TabsFlow.h"

#include "platform/Queue.h"

#include <QEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>

TabsFlow::TabsFlow(QWidget* parent) : QWidget(parent) {}

QList<QWidget*> TabsFlow::arrangedSubviews() const {
    return findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void TabsFlow::addArrangedSubview(QWidget* view) {
    view->setParent(this);
    view->show();
    relayout();
}

void TabsFlow::removeArrangedSubview(QWidget*) { relayout(); }

void TabsFlow::relayout() {
    qreal x = 0, y = 0, pitch = 30;
    const QList<QWidget*> views = arrangedSubviews();
    for (QWidget* view : views) {
        const QSize size = view->sizeHint();
        // Without x > 0, a view wider than the widget would leave an empty row above it. At width
        // 100, views 60 and 40 wide wrap, since 64 + 40 exceeds 100.
        if (x > 0 && x + size.width() > width()) {
            y += pitch + 4;
            x = 0;
        }
        view->setGeometry(QRect(QPoint(int(std::lround(x)), int(std::lround(y))), size));
        x += size.width() + spacing;
        pitch = std::max(pitch, qreal(size.height()));  // not reset per row
    }
    contentHeight_ = views.isEmpty() ? 0 : y + pitch;
    if (std::abs(contentHeight_ - requested_) <= 0.5) return;
    // Not in the middle of a layout pass: the parent's layout reacts to the new height.
    Queue::main([self = QPointer<TabsFlow>(this), h = contentHeight_] {
        if (!self) return;
        self->fixed_ = h;
        self->setFixedHeight(int(std::lround(h)));
        self->requested_ = h;
    });
}

void TabsFlow::resizeEvent(QResizeEvent*) { relayout(); }

bool TabsFlow::event(QEvent* event) {
    // A child's natural size changed (a retitled tab).
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}
