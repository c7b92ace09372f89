#include "kit/Sheet.h"

#include "kit/Btn.h"
#include "kit/Paint.h"
#include "kit/Theme.h"
#include "kit/ThinScroller.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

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

// The panel's own surface: the theme's panel colour with a thin outline, over the part of the
// panel that shows, so a panel cut to the window keeps its rounded bottom.
class Panel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QRect shown = rect();
        if (const QWidget* viewport = parentWidget()) shown &= QRect(mapFrom(viewport, QPoint()), viewport->size());
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = sheetShape(QRectF(shown).adjusted(0.5, -1, -0.5, -0.5));
        p.fillPath(shape, Theme::panel);
        p.strokePath(shape, QPen(Theme::line, 1));
    }
};
}  // namespace

// Holds the panel at its own size, cut to the frame's height: the rest scrolls, by the wheel or
// by a thin scroller over the panel's right edge, shown only while there is something to scroll.
class Sheet::Frame : public QScrollArea {
public:
    explicit Frame(QWidget* parent) : QScrollArea(parent), scroller_(new ThinScroller(this)) {
        setFrameShape(QFrame::NoFrame);
        // The panel keeps the keyboard: a click on its blank part must not hand it to the frame.
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        QScrollBar* inner = verticalScrollBar();
        connect(inner, &QScrollBar::rangeChanged, scroller_, [this](int low, int high) {
            scroller_->setRange(low, high);
            scroller_->setPageStep(verticalScrollBar()->pageStep());
            scroller_->setVisible(high > low);
        });
        connect(inner, &QScrollBar::valueChanged, scroller_, &QScrollBar::setValue);
        connect(scroller_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
        scroller_->hide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        scroller_->setPageStep(verticalScrollBar()->pageStep());
        scroller_->setGeometry(width() - ThinScroller::thickness - 3, 4, ThinScroller::thickness,
                               std::max(height() - 4 - int(radius), 0));
        scroller_->raise();
    }
    // The panel draws its rounded bottom where the frame ends: all of it again, not only the
    // strip the scroll uncovered.
    void scrollContentsBy(int dx, int dy) override {
        QScrollArea::scrollContentsBy(dx, dy);
        if (widget()) widget()->update();
    }

private:
    ThinScroller* const scroller_;
};

// Dims the window and casts the sheet's shadow; swallows every pointer event that misses the sheet.
class Sheet::Backdrop : public QWidget {
public:
    explicit Backdrop(QWidget* window) : QWidget(window) { setAttribute(Qt::WA_NoMousePropagation); }

    QPointer<QWidget> sheet;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
        if (sheet) Paint::shadow(p, sheetShape(QRectF(sheet->geometry())), {QColor(0, 0, 0, 150), {0, 8}, 36});
    }
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void wheelEvent(QWheelEvent*) override {}
};

Sheet::Sheet(QWidget* host, QObject* parent) : QObject(parent), host_(host), panel_(new Panel) {}

Sheet::~Sheet() {
    close();
    delete panel_;
}

void Sheet::show() {
    if (backdrop_ || !host_ || !panel_) return;
    QWidget* window = host_->window();
    auto* backdrop = new Backdrop(window);
    frame_ = new Frame(backdrop);
    backdrop->sheet = frame_.data();
    backdrop_ = backdrop;
    frame_->setWidget(panel_);
    panel_->setAutoFillBackground(false);  // the scroll area fills what it holds; the panel paints itself
    panel_->installEventFilter(this);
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
    const QWidget* focus = QApplication::focusWidget();
    const bool hadFocus = panel_ && focus && (focus == panel_ || panel_->isAncestorOf(focus));
    if (host_) {
        host_->window()->removeEventFilter(this);
        host_->removeEventFilter(this);
    }
    if (panel_) {
        panel_->removeEventFilter(this);
        panel_->hide();
        if (frame_) frame_->takeWidget();
        panel_->setParent(nullptr);
    }
    backdrop_->hide();  // at once; the deletion waits for the event loop
    backdrop_->deleteLater();
    backdrop_ = nullptr;
    if (hadFocus && host_) host_->setFocus(Qt::OtherFocusReason);
}

QRect Sheet::placed() const { return backdrop_ && frame_ ? frame_->geometry() : QRect(); }

void Sheet::setEscapeButton(Btn* button) { escapeButton_ = button; }

void Sheet::place() {
    QWidget* window = backdrop_->parentWidget();
    backdrop_->setGeometry(window->rect());
    // Under the host's top edge, centred on the host, and no lower than the window lets it reach.
    const QRect host = host_ ? QRect(host_->mapTo(window, QPoint(0, 0)), host_->size()) : window->rect();
    const int top = std::max(host.y(), 0);
    const int room = std::max(window->height() - top - bottomGap, 1);
    const QSize size(panel_->width(), std::min(panel_->height(), room));
    frame_->setGeometry(host.x() + (host.width() - size.width()) / 2, top, size.width(), size.height());
    backdrop_->update();  // the shadow follows the sheet's size
}

bool Sheet::within(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (dynamic_cast<const Backdrop*>(widget)) return true;
    return false;
}

bool Sheet::eventFilter(QObject* watched, QEvent* event) {
    if (!backdrop_ || !panel_) return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == panel_ && type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        escapeButton_) {
        // A copy: the click may take the sheet down.
        const std::function<void()> click = escapeButton_->enabled() ? escapeButton_->onClick : nullptr;
        if (click) click();
        return true;
    }
    if ((watched == panel_ && type == QEvent::Resize) ||
        ((watched == backdrop_->parentWidget() || watched == host_) && (type == QEvent::Resize || type == QEvent::Move)))
        place();
    return QObject::eventFilter(watched, event);
}
