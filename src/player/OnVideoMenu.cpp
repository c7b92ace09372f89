/*
 * Builds a button and a card of setting rows over the wall's big picture. toggle() opens the card,
 * which fills it from the table of choices, places it by the button and starts watching the
 * application's events; close() undoes all of that. A changed row goes through changed(), which
 * redraws the overlays and places the card again. The wall, card and button are held weakly,
 * because the big-picture box can take the last two with it when it is destroyed.
 */
#include "player/OnVideoMenu.h"

#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/PopMenu.h"
#include "kit/SelectRow.h"
#include "kit/Theme.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/FSDPath.h"
#include "player/HudView.h"
#include "player/PathView.h"
#include "player/ViewRect.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {
// `unset` is the value of one of the `options`. The `key` strings matter beyond the table: open()
// tests for "fsdpath" and changed() for "loc".
struct DisplayChoice {
    const char* label;
    const char* key;
    std::vector<SelectRow::Option> options;
    const char* unset;
};

std::vector<DisplayChoice> displayChoices() {
    auto o = [](const char* value, const char* title) { return SelectRow::Option{QString::fromLatin1(value), QString::fromLatin1(title)}; };
    return {
        {"Location", "loc", {o("off", "Never show it"), o("view", "In the viewer"), o("all", "Viewer and exports")}, "view"},
        {"Compass", "heading", {o("off", "Off"), o("on", "On")}, "off"},
        {"FSD path", "fsdpath", {o("on", "On"), o("off", "Off")}, "on"},
        {"Turn chevrons", "chevrons", {o("on", "On"), o("off", "Off")}, "on"},
        {"Braking bars", "trend", {o("on", "On"), o("off", "Off")}, "on"},
        {"Balance color", "balance", {o("off", "Off"), o("on", "On")}, "off"},
    };
}

QLabel* label(const QString& text, const QFont& font, const QColor& colour) {
    auto* l = new QLabel(text);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

constexpr int kMargin = 14;
}  // namespace

OnVideoMenu::OnVideoMenu(QObject* parent) : QObject(parent) {}

OnVideoMenu::~OnVideoMenu() { close(); }

Btn* OnVideoMenu::button() {
    if (!button_) {
        // The button becomes a child of the big-picture box and can outlive this menu, so its
        // action holds the menu weakly.
        button_ = new Btn(QStringLiteral("Display"), Btn::Style::deck, [menu = QPointer<OnVideoMenu>(this)] {
            if (menu) menu->toggle();
        });
        button_->setIcon(Btn::Icon::layers);
        button_->tip = QStringLiteral("What is shown on the video");
        button_->setRestingAlpha(0.35);
    }
    return button_;
}

void OnVideoMenu::attach(CamGrid* grid) {
    grid_ = grid;
    button()->setParent(grid->bigBox);
    // Qt hides a widget when it is given a new parent, so it has to be shown again.
    button()->show();
}

void OnVideoMenu::layout(double bottom) {
    if (!grid_) return;
    const double boxWidth = grid_->bigBox->width(), boxHeight = grid_->bigBox->height();
    double x = boxWidth - 30 - 14;
    // QRect::right() is one less than the true edge, hence the 1; the 8 is the gap to keep. In a
    // box 800 wide x is 756: a next button whose right() is 747 leaves it there, while 748 sends
    // this button to the left corner at 14.
    if (grid_->nextBtn->geometry().right() + 1 + 8 > x) x = 14;
    button()->setGeometry(viewRect(QRectF(x, bottom + 3, 30, 24), boxHeight));
    place();
}

void OnVideoMenu::toggle() {
    if (isOpen()) close();
    else open();
}

void OnVideoMenu::open() {
    if (!grid_) return;
    rows_.clear();
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString car = Defaults::standard().string(QStringLiteral("car"), QString());
    for (const DisplayChoice& choice : displayChoices()) {
        const QString key = QString::fromLatin1(choice.key);
        // When a vehicle is chosen that the path does not fit, the row is left out without a note.
        if (key == QStringLiteral("fsdpath") && !FSDPath::fits()) {
            // The path is drawn for one vehicle; with none chosen yet, say how to choose it.
            if (car.isEmpty()) {
                QLabel* note = label(QStringLiteral("FSD path needs your vehicle set to Cybertruck. Choose it under "
                                                    "Your vehicle in Settings."),
                                     Theme::body(12), Theme::dim);
                note->setWordWrap(true);
                note->setFixedWidth(250);
                column->addWidget(note, 0, Qt::AlignLeft);
            }
            continue;
        }
        // The row object belongs to this menu, while its button goes into the card's layout;
        // close() therefore has to delete both.
        auto* row = new SelectRow(key, choice.options, QString::fromLatin1(choice.unset), this);
        rows_.push_back(row);
        row->onChange = [menu = QPointer<OnVideoMenu>(this), key] {
            if (menu) menu->changed(key);
        };
        auto* line = new QWidget;
        auto* pair = new QHBoxLayout(line);
        pair->setContentsMargins(0, 0, 0, 0);
        pair->setSpacing(10);
        QLabel* name = label(QString::fromLatin1(choice.label), Theme::body(13), Theme::fg);
        name->setFixedWidth(116);
        pair->addWidget(name, 0, Qt::AlignVCenter);
        row->btn()->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pair->addWidget(row->btn(), 0, Qt::AlignVCenter);
        column->addWidget(line, 0, Qt::AlignLeft);
    }

    card_ = new CutBox(grid_->bigBox);
    card_->setCut(12);
    card_->setFill(Theme::panel);
    card_->setEdge(Theme::line);
    stack->setParent(card_);
    stack->move(kMargin, kMargin);
    stack_ = stack;
    // The rows are put into the card before it is shown: a child added to a visible parent would
    // stay hidden.
    card_->show();
    button()->setHeldForward(true);
    place();
    qApp->installEventFilter(this);
    watching_ = true;
}

void OnVideoMenu::place() {
    if (!grid_ || !card_) return;
    if (!stack_) return;
    // Brings the layout up to date first, so that the size hint counts rows added or changed just
    // now.
    stack_->layout()->activate();
    const QSize fitting = stack_->sizeHint();
    stack_->resize(fitting);
    const double w = fitting.width() + 2 * kMargin, h = fitting.height() + 2 * kMargin;
    const double boxWidth = grid_->bigBox->width(), boxHeight = grid_->bigBox->height();
    const QRectF button = QRectF(button_->geometry());
    const double buttonRight = button.right(), buttonTop = boxHeight - button.top();  // y up
    // Lines up the right edges of card and button, but keeps 8 from the box's sides. With a card
    // 300 wide in a box of 800, a button ending at 786 gives x = 486; one ending at 44 gives -256,
    // raised to 8. The left limit is applied last, so in a narrow box the card runs over on the
    // right.
    const double x = std::max(8.0, std::min(buttonRight - w, boxWidth - w - 8));
    const QRect frame = viewRect(QRectF(x, buttonTop + 8, w, h), boxHeight);
    if (card_->geometry() != frame) card_->setGeometry(frame);
    card_->raise();
}

void OnVideoMenu::changed(const QString& key) {
    if (!grid_) return;
    if (key == QStringLiteral("loc")) grid_->hud->setPlace(QString());
    grid_->hud->redraw();
    grid_->chevrons->redraw();
    grid_->fsdPath->refresh();
    grid_->relayout();
    // Comes after relayout(), so the card is placed from the button's current geometry.
    place();
}

bool OnVideoMenu::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
    // A row's pop-up menu takes its own keys and presses.
    if (!card_ || PopMenu::current() || !watched->isWidgetType()) return false;
    QWidget* target = static_cast<QWidget*>(watched);
    if (target->window() != card_->window()) return false;
    if (type == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        close();
        return true;
    }
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton) return false;
    const QPointF global = press->globalPosition();
    const bool inCard = card_->rect().contains(card_->mapFromGlobal(global).toPoint());
    // A press on the button is left to toggle(). Closing here as well would make the click that
    // follows find the card closed and open it again.
    const bool onButton = button_ && button_->rect().contains(button_->mapFromGlobal(global).toPoint());
    if (!inCard && !onButton) close();
    return false;
}

void OnVideoMenu::close() {
    if (watching_) {
        qApp->removeEventFilter(this);
        watching_ = false;
    }
    // Deletion waits for the event loop, since close() can run while a widget in the card is being
    // sent an event. Clearing the pointer makes isOpen() false at once.
    if (card_) card_->deleteLater();
    card_ = nullptr;
    for (SelectRow* row : rows_) row->deleteLater();
    rows_.clear();
    if (button_) button_->setHeldForward(false);
}
