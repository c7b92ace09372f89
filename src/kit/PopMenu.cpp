/*
 * Builds a card of row widgets as a child of the host widget and takes it down again. show()
 * closes any open menu, creates the view with the PopMenu as its child, lays out and places the
 * rows, then makes the menu an event filter on the application. A pick, a left or right press
 * outside the view, Escape or the application turning inactive then leads to close(). That hides
 * the view at once and defers its deletion, which takes the rows and the menu with it.
 */
#include "kit/PopMenu.h"

#include "kit/Overlay.h"
#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace {
constexpr int kMargin = 24;  // room for the card's shadow
constexpr int kInset = 6;    // rows inside the card
constexpr int kSpacing = 2;

// A QPointer, so it also turns null when the host is destroyed with the view and menu inside it,
// without a call to close().
QPointer<PopMenu> openMenu;

class PopRow : public QWidget {
public:
    PopRow(PopItem item, QWidget* parent) : QWidget(parent), item(std::move(item)) {}

    PopItem item;
    bool hover = false;
    std::function<void()> onPick;

    QSize sizeHint() const override {
        if (item.separator) return {0, 9};
        // The 44 is 12 before the text and 32 after it, where the tick runs from 20 to 11 short of
        // the right edge. A title 100.2 wide asks for 145.
        return {int(std::ceil(Paint::textSize(item.title, Theme::bodyMedium(13)).width())) + 44, 30};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal w = width(), h = height();
        if (item.separator) {
            p.fillRect(QRectF(2, 4, w - 4, 1), Theme::line);
            return;
        }
        if (hover && !item.disabled) p.fillRect(rect(), Theme::raise);
        const QFont font = Theme::bodyMedium(13);
        const QColor colour = item.disabled ? Theme::dim : item.checked ? Theme::accent : Theme::fg;
        Paint::text(p, {12, (h - Paint::textSize(item.title, font).height()) / 2}, item.title, font, colour);
        if (item.checked) {
            QPainterPath tick;
            tick.moveTo(w - 20, h / 2);
            tick.lineTo(w - 16.5, h / 2 + 3.5);
            tick.lineTo(w - 11, h / 2 - 3.5);
            p.strokePath(tick, QPen(Theme::accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
    void enterEvent(QEnterEvent*) override {
        hover = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hover = false;
        update();
    }
    // Empty so that the press stays accepted. QWidget's own handler would ignore it, the press
    // would travel up to the host, and the application filter would take it for one outside the
    // view and close the menu before the release.
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (item.disabled || item.separator) return;
        // A press dragged out of the row and released elsewhere picks nothing.
        if (rect().contains(event->position().toPoint()) && onPick) onPick();
    }
};

// The card and its shadow; a press on the margin is the menu's own and closes nothing.
class MenuView : public QWidget {
public:
    using QWidget::QWidget;
    QRect card;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRect(card);
        const qreal dpr = devicePixelRatioF();
        // Blur counts device pixels while the offset is logical, so a radius of 12 becomes 24 at a
        // pixel ratio of 1 and 48 at a ratio of 2.
        Paint::shadow(p, shape, {QColor::fromRgbF(0, 0, 0, 0.5f), {0, 8}, 2 * 12 * dpr});
        p.fillRect(card, Theme::rgb(0x1F262B));
        p.setPen(QPen(Theme::line, 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset keeps the whole 1-wide outline inside the card.
        p.drawRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    void mousePressEvent(QMouseEvent*) override {}
};
}  // namespace

PopMenu::PopMenu(QWidget* view) : QObject(view), view_(view) {}

PopMenu* PopMenu::current() { return openMenu; }

QWidget* PopMenu::snapshotView() const { return view_; }

QRect PopMenu::card() const { return card_; }

QPointer<PopMenu> PopMenu::show(std::vector<PopItem> items, QWidget* under, std::optional<QPoint> at, int minWidth) {
    if (openMenu) openMenu->close();
    QWidget* host = Overlay::host(under, at.value_or(QPoint()));
    if (!host) return nullptr;

    auto* view = new MenuView(host);
    auto* menu = new PopMenu(view);
    int width = std::max({200, under ? under->width() : 0, minWidth});
    std::vector<PopRow*> rows;
    for (PopItem& item : items) {
        auto* row = new PopRow(std::move(item), view);
        // The menu closes before the action runs, so an action that opens another menu finds
        // openMenu already null.
        row->onPick = [menu = QPointer<PopMenu>(menu), row] {
            const auto action = row->item.action;  // the row goes with the menu
            if (menu) menu->close();
            if (action) action();
        };
        width = std::max(width, row->sizeHint().width() + 2 * kInset);
        rows.push_back(row);
    }
    // A second pass, because every row takes the final width of the widest. Row, separator, row: y
    // goes 30, 62, 73, 105, and the height is 105 - 2 - 24 - 6 + 12 = 85. Without items the card
    // is just its two insets, 12 high.
    int y = kMargin + kInset;
    for (PopRow* row : rows) {
        const int h = row->sizeHint().height();
        row->setGeometry(kMargin + kInset, y, width - 2 * kInset, h);
        y += h + kSpacing;
    }
    const int height = (rows.empty() ? 0 : y - kSpacing - kMargin - kInset) + 2 * kInset;
    menu->card_ = view->card = QRect(kMargin, kMargin, width, height);
    const QSize size(width + 2 * kMargin, height + 2 * kMargin);

    // Under the control (the card's top 4 above its bottom) or from the point, or above either
    // when the window has no room below; always inside the window.
    const QSize cardSize = view->card.size();
    QRect placed;
    if (under) {
        const QRect r(under->mapTo(host, QPoint(0, 0)), under->size());
        placed = Overlay::place(cardSize, r.x(), r.y() + r.height() - 4, r.y() + 4, host->rect());
    } else {
        const QPoint p = at ? host->mapFromGlobal(*at) : QPoint();
        placed = Overlay::place(cardSize, p.x(), p.y(), p.y(), host->rect());
    }
    // The view reaches 24 beyond the card on each side, so a card placed at (100, 200) puts the
    // view at (76, 176).
    const QPoint origin = placed.topLeft() - QPoint(kMargin, kMargin);
    view->setGeometry(QRect(origin, size));
    view->show();
    view->raise();

    qApp->installEventFilter(menu);
    connect(qApp, &QGuiApplication::applicationStateChanged, menu, [menu](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) menu->close();  // a click in another application
    });
    openMenu = menu;
    return menu;
}

void PopMenu::close() {
    if (closing_) return;
    closing_ = true;
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    view_->hide();
    // Deferred because close() can be running inside a row's release handler or this menu's own
    // event filter.
    view_->deleteLater();  // takes the menu with it
    if (openMenu == this) openMenu = nullptr;
}

bool PopMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton) break;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Presses also pass through here addressed to the window object, which is not a QWidget;
        // the cast yields null and they are skipped.
        if (widget && widget != view_ && !view_->isAncestorOf(widget)) close();  // and pass it on
        break;
    }
    case QEvent::ShortcutOverride:
        // Claim Escape from the window's shortcuts so that the key press comes here.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        // Returning true consumes the key, so the focused widget does not act on the same Escape.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}
