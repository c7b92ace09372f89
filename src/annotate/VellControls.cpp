/*
 * Builds the strip that floats over the canvas and the small controls laid out in it. The controls
 * report through callbacks, and one left unset is skipped. Chips and swatches act on the press
 * itself, while the slider and the dial report during a drag and signal its end on release. The
 * text field reports typing and the end of editing separately, and hands the keys that leave it to
 * a callback of their own.
 */
#include "annotate/VellControls.h"

#include "annotate/VellBounds.h"
#include "kit/Paint.h"
#include "kit/Theme.h"
#include "kit/Tip.h"
#include "platform/Queue.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
const QColor kStripFill = Theme::rgb(0x101519, 0.95);
const QColor kTrack = Theme::rgb(0x0C0E10);
QFont chipFont() { return Theme::head(13, QStringLiteral("SemiBold")); }
}  // namespace

VellStrip::VellStrip(const std::vector<std::vector<QWidget*>>& rows, QWidget* parent)
    : CutBox(parent), rows_(new QWidget(this)) {
    setCut(9);
    setFill(kStripFill);
    setOutlined(false);
    auto* column = new QVBoxLayout(rows_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps rows_ at its size hint when a control in it changes size. The strip itself is sized
    // only once here, so later growth has to be picked up through wanted().
    column->setSizeConstraint(QLayout::SetFixedSize);
    for (const std::vector<QWidget*>& views : rows) {
        auto* row = new QWidget(rows_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(5);
        for (QWidget* view : views) line->addWidget(view, 0, Qt::AlignVCenter);
        column->addWidget(row, 0, Qt::AlignLeft);
    }
    rows_->move(6, 6);
    rows_->adjustSize();
    resize(wanted());
}

// Adds the 6 pixel margin on both sides, matching the move to (6, 6): rows of 200 by 30 want a
// strip of 212 by 42.
QSize VellStrip::wanted() const { return rows_->sizeHint() + QSize(12, 12); }

// Taken here so that a press in the gaps between controls does not travel on to the widget behind
// the strip.
void VellStrip::mousePressEvent(QMouseEvent* event) { event->accept(); }
void VellStrip::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

VellChip::VellChip(const QString& title, std::function<void(bool)> hover, std::function<void()> pick, QWidget* parent)
    : QWidget(parent), title_(title), hover_(std::move(hover)), pick_(std::move(pick)) {
    setFixedSize(sizeHint());
}

QSize VellChip::sizeHint() const {
    // Rounded up so the title is not cut, then 12 pixels either side: a title 41.3 wide gives 42 +
    // 24 = 66.
    return {int(std::ceil(Paint::textSize(title_, chipFont()).width())) + 24, 30};
}

void VellChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(cutBezier(rect(), 6), over_ ? Theme::accent : Theme::raise);
    p.setFont(chipFont());
    p.setPen(over_ ? Theme::accentFg : Theme::fg);
    p.drawText(rect(), Qt::AlignCenter, title_);
}

void VellChip::enterEvent(QEnterEvent*) {
    over_ = true;
    update();
    if (hover_) hover_(true);
}

void VellChip::leaveEvent(QEvent*) {
    over_ = false;
    update();
    if (hover_) hover_(false);
}

void VellChip::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (pick_) pick_();
}

VellSwatch::VellSwatch(const QColor& color, bool on, std::function<void()> pick, QWidget* parent)
    : QWidget(parent), color_(color), on_(on), pick_(std::move(pick)) {}

void VellSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(cutBezier(rect(), 7), color_);
    if (on_) p.strokePath(cutBezier(QRectF(rect()).adjusted(3, 3, -3, -3), 5), QPen(Theme::bg, 2));
}

void VellSwatch::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (pick_) pick_();
}

VellSlider::VellSlider(double value, double lo, double hi, QWidget* parent)
    : QWidget(parent), value_(value), lo_(lo), hi_(hi) {}

double VellSlider::knob(double value, double lo, double hi, double width) {
    return (value - lo) / (hi - lo) * (width - 14) + 7;
}

void VellSlider::setFrom(double x) {
    // The inverse of knob(): x = 32 in that example gives 2.5 again. The clamp lets a drag run
    // past either end and stay at lo_ or hi_.
    value_ = lo_ + (hi_ - lo_) * std::clamp((x - 7) / (width() - 14), 0.0, 1.0);
    update();
    if (onChange) onChange(value_);
}

void VellSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double m = height() / 2.0, k = knob(value_, lo_, hi_, width());
    p.fillRect(QRectF(0, m - 2, width(), 4), kTrack);
    p.fillRect(QRectF(0, m - 2, k, 4), Theme::accent);
    p.fillPath(cutBezier(QRectF(k - 7, m - 7, 14, 14), 4), Theme::accent);
}

void VellSlider::mousePressEvent(QMouseEvent* event) { setFrom(event->position().x()); }
void VellSlider::mouseMoveEvent(QMouseEvent* event) { setFrom(event->position().x()); }
void VellSlider::mouseReleaseEvent(QMouseEvent*) {
    // onChange runs for each step of a drag but onDone once at its end, so work meant for the
    // final value belongs there.
    if (onDone) onDone();
}

VellDial::VellDial(double value, QWidget* parent) : QWidget(parent), value_(value) {
    setCursor(Qt::SizeHorCursor);
}

void VellDial::setValue(double value) {
    value_ = value;
    update();
}

void VellDial::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(cutBezier(rect(), 7), Theme::raise);
    p.setFont(Theme::body(13));
    p.setPen(Theme::fg);
    p.drawText(rect(), Qt::AlignCenter, QString::asprintf("%.1f s", value_));
}

void VellDial::enterEvent(QEnterEvent* event) {
    // The kit's tooltip, after the pointer rests as on a button.
    const QPoint at = event->globalPosition().toPoint();
    // The conditions are checked after the wait, since the pointer may have left or a drag begun
    // meanwhile. With the dial as context, the timer does nothing once the dial is deleted.
    QTimer::singleShot(600, this, [this, at] {
        if (underMouse() && !start_) Tip::show(QStringLiteral("Drag left or right"), at, this);
    });
}

void VellDial::leaveEvent(QEvent*) { Tip::hide(); }

void VellDial::mousePressEvent(QMouseEvent* event) {
    Tip::hide();
    start_ = std::pair(event->globalPosition().x(), value_);
}

void VellDial::mouseMoveEvent(QMouseEvent* event) {
    // Each value is counted from the press, 60 pixels to a second, so limits the owner applies do
    // not add up over the drag: from 2.0 s, 90 pixels right gives 3.5. Global positions keep it
    // steady if the dial itself moves. The shown number changes only through setValue().
    if (start_ && onDrag) onDrag(start_->second + (event->globalPosition().x() - start_->first) / 60);
}

void VellDial::mouseReleaseEvent(QMouseEvent*) {
    start_.reset();
    if (onDone) onDone();
}

VellField::VellField(const QString& text, const QString& hint, QWidget* parent) : QLineEdit(text, parent) {
    setMaxLength(int(VellBounds::maxText));  // what a document holds
    setPlaceholderText(hint);
    setFrame(false);
    setFont(Theme::body(13));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window}) palette.setColor(role, Theme::raise);
    palette.setColor(QPalette::Text, Theme::fg);
    palette.setColor(QPalette::PlaceholderText, Theme::dim);
    setPalette(palette);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The cursor would otherwise stand at the end and a long text would show its tail.
    setCursorPosition(0);
    // textEdited is sent for the user's typing only, so setting the text from code does not reach
    // onType.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (onType) onType(typed);
    });
    // Return and Enter never reach QLineEdit, as keyPressEvent() takes them, so this comes from
    // the loss of focus.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (onDone) onDone();
    });
}

void VellField::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // The closure has its own copy of onLeave and does not touch the field, so it still works if
    // the field is gone when it runs.
    Queue::main([leave = onLeave] {
        if (leave) leave();
    });
}
