/*
 * Styles a line edit by painting a frame and background first and letting QLineEdit draw the text
 * over them. The constructor turns off the built-in frame and makes the base colour transparent,
 * as either would otherwise cover or double that painting. Focus changes repaint because the
 * cut-corner outline takes its colour from the focus.
 */
#include "kit/CutField.h"

#include "kit/Theme.h"

#include <QPainter>

namespace {
// QLineEdit keeps 2 pixels of its own between the text margin and the text.
constexpr int kSide = 11 - 2;
}

CutField::CutField(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setFont(Theme::body(13));
    setFixedHeight(32);
    setTextMargins(kSide, 0, kSide, 0);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::fg);
    palette.setColor(QPalette::PlaceholderText, Theme::dim);
    QColor selection = Theme::accent;
    selection.setAlphaF(0.35f);
    palette.setColor(QPalette::Highlight, selection);
    palette.setColor(QPalette::HighlightedText, Theme::fg);
    setPalette(palette);
}

void CutField::setSquare(bool square) {
    square_ = square;
    update();
}

void CutField::paintEvent(QPaintEvent* event) {
    {
        // This painter must end before QLineEdit opens its own on the same widget, hence the inner
        // scope.
        QPainter p(this);
        const QRectF b = rect();
        if (square_) {
            p.fillRect(b, Theme::bg);
            p.setPen(QPen(Theme::line, 1));
            p.drawRect(b.adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            p.setRenderHint(QPainter::Antialiasing);
            p.fillPath(cutBezier(b, 7), Theme::bg);
            // The half-pixel inset keeps the 1 wide line wholly inside the widget.
            p.strokePath(cutBezier(b.adjusted(0.5, 0.5, -0.5, -0.5), 6.4), QPen(editing() ? Theme::accent : Theme::line, 1));
        }
    }
    QLineEdit::paintEvent(event);
}

void CutField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void CutField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}
