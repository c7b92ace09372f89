/*
 * Lays out and paints a centred column of two texts over a row of buttons made from the vehicle
 * list. The constructor makes the buttons, and relayout() places them and stores the two text
 * frames. Painting only reads those frames, so a change of size must go through relayout() first.
 */
#include "screens/CarPicker.h"

#include "kit/Btn.h"
#include "kit/Paint.h"
#include "kit/Theme.h"
#include "screens/Vehicles.h"

#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {
constexpr double columnSpacing = 18, buttonSpacing = 8;
const QString title = QStringLiteral("WELCOME TO ZENTREL");
const QString question = QStringLiteral("What do you drive?");

QFont titleFont() { return Paint::kerned(Theme::head(28), 2.2); }
}  // namespace

CarPicker::CarPicker(QWidget* parent) : QWidget(parent) {
    // Clicks beside the buttons stop here instead of reaching the window under the picker.
    setAttribute(Qt::WA_NoMousePropagation);
    for (const Vehicles::Vehicle& v : Vehicles::all()) {
        // The id is copied into the handler, which outlives this loop, and the callback is looked
        // up at click time, so onPick may be set after construction.
        const QString id = v.id;
        const QPointer<CarPicker> self(this);
        auto* button = new Btn(v.name.toUpper(), Btn::Style::normal, [self, id] {
            if (self && self->onPick) self->onPick(id);
        }, this);
        button->setPad(32);
        buttons_.push_back(button);
    }
    relayout();
}

void CarPicker::resizeEvent(QResizeEvent*) { relayout(); }

// The column of title, question and buttons, each centred on the view's middle line, the
// column centred on the view's middle.
void CarPicker::relayout() {
    const QSizeF titleSize = Paint::textSize(title, titleFont());
    const QSizeF questionSize = Paint::textSize(question, Theme::body(14));
    double rowWidth = 0, rowHeight = 0;
    for (Btn* b : buttons_) {
        // Widths are rounded up here exactly as in the placing loop below, so the row's sum
        // matches what is laid out.
        rowWidth += std::ceil(b->intrinsicSize().width());
        rowHeight = std::max(rowHeight, b->intrinsicSize().height());
    }
    // Gaps lie only between buttons: three of width 100 make 300 + 2 * 8 = 316.
    rowWidth += buttonSpacing * double(buttons_.size() - 1);
    const double columnHeight = titleSize.height() + columnSpacing + questionSize.height() + columnSpacing + rowHeight;
    const double cx = width() / 2.0;
    double y = height() / 2.0 - columnHeight / 2;
    title_ = QRectF(cx - titleSize.width() / 2, y, titleSize.width(), titleSize.height());
    y += titleSize.height() + columnSpacing;
    subtitle_ = QRectF(cx - questionSize.width() / 2, y, questionSize.width(), questionSize.height());
    y += questionSize.height() + columnSpacing;
    double x = cx - rowWidth / 2;
    for (Btn* b : buttons_) {
        const double w = std::ceil(b->intrinsicSize().width());
        b->setGeometry(QRectF(x, y, w, rowHeight).toRect());
        x += w + buttonSpacing;
    }
    // The two texts are painted by this widget, so moving their frames needs a repaint.
    update();
}

void CarPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Theme::rgb(0x0B0D0F));
    Paint::text(p, title_.topLeft(), title, titleFont(), Theme::fg);
    Paint::text(p, subtitle_.topLeft(), question, Theme::body(14), Theme::dim);
}
