#include "kit/Sheet.h"

#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal radius = 10;

// A sheet hangs from the top edge: square corners there, rounded ones at the bottom.
QPainterPath sheetShape(const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), -90, -90);
    path.closeSubpath();
    return path;
}

// The panel's own surface: the theme's panel colour with a thin outline.
class Panel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = sheetShape(QRectF(rect()).adjusted(0.5, -1, -0.5, -0.5));
        p.fillPath(shape, Theme::panel);
        p.strokePath(shape, QPen(Theme::line, 1));
    }
};
}  // namespace

// Dims the window and casts the panel's shadow; swallows every pointer event that misses the panel.
class Sheet::Backdrop : public QWidget {
public:
    Backdrop(QWidget* window, QWidget* panel) : QWidget(window), panel_(panel) {
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
        Paint::shadow(p, sheetShape(QRectF(panel_->geometry())), {QColor(0, 0, 0, 150), {0, 8}, 36});
    }
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent*) override {}

private:
    QWidget* panel_;
};

Sheet::Sheet(QWidget* host, QObject* parent) : QObject(parent), host_(host), panel_(new Panel) {}

Sheet::~Sheet() {
    close();
    delete panel_;
}

void Sheet::show() {
    if (backdrop_ || !host_ || !panel_) return;
    QWidget* window = host_->window();
    backdrop_ = new Backdrop(window, panel_);
    panel_->setParent(backdrop_);
    window->installEventFilter(this);
    if (host_ != window) host_->installEventFilter(this);
    place();
    backdrop_->show();
    backdrop_->raise();
    panel_->show();
    panel_->setFocus(Qt::OtherFocusReason);
}

void Sheet::close() {
    if (!backdrop_) return;
    if (host_) {
        host_->window()->removeEventFilter(this);
        host_->removeEventFilter(this);
    }
    if (panel_) {
        panel_->hide();
        panel_->setParent(nullptr);
    }
    backdrop_->hide();  // at once; the deletion waits for the event loop
    backdrop_->deleteLater();
    backdrop_ = nullptr;
}

void Sheet::place() {
    QWidget* window = backdrop_->parentWidget();
    backdrop_->setGeometry(window->rect());
    // Under the host's top edge, centred on the host.
    const QRect host = host_ ? QRect(host_->mapTo(window, QPoint(0, 0)), host_->size()) : window->rect();
    panel_->move(host.x() + (host.width() - panel_->width()) / 2, host.y());
}

bool Sheet::within(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (dynamic_cast<const Backdrop*>(widget)) return true;
    return false;
}

bool Sheet::eventFilter(QObject* watched, QEvent* event) {
    if (backdrop_ && (watched == backdrop_->parentWidget() || watched == host_) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        place();
    return QObject::eventFilter(watched, event);
}
