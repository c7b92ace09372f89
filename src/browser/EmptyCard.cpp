/*
 * Builds a fixed-width box with a title, a wrapped text and a button, and keeps it centred in the
 * widget. Both state methods set the texts and button, then call relayout(), which also runs on a
 * resize or a child's layout request. The card itself has no layout, so relayout() alone places
 * the box.
 */
#include "browser/EmptyCard.h"

#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Label.h"
#include "kit/Theme.h"

#include <QEvent>
#include <QVBoxLayout>

EmptyCard::EmptyCard(QWidget* parent) : QWidget(parent) {
    box = new CutBox(this);
    box->setFill(Theme::panel);
    box->setCut(12);
    title = Label::make(QString(), Theme::head(22), Theme::fg);
    body = new WrapLabel(QString(), Theme::body(14), Theme::dim);
    body->setPreferredMaxWidth(420);
    // The guarded pointer makes a click after the card is gone do nothing; onChoose is read at the
    // click, so it may be set later.
    openBtn = new Btn(QStringLiteral("Choose folder"), Btn::Style::primary,
                      [card = QPointer<EmptyCard>(this)] {
                          if (card && card->onChoose) card->onChoose();
                      });
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(28, 26, 28, 26);
    stack->setSpacing(12);
    stack->addWidget(title, 0, Qt::AlignLeft);
    stack->addWidget(body, 0, Qt::AlignLeft);
    stack->addWidget(openBtn, 0, Qt::AlignLeft);
    showDrop();
}

void EmptyCard::showDrop() {
    title->setText(QStringLiteral("Drop clips here"));
    body->setText(QStringLiteral("Drop a TeslaCam folder or your clips anywhere in this window."));
    openBtn->show();
    openBtn->setTitle(QStringLiteral("Choose folder"));
    relayout();
}

void EmptyCard::showOpening(const QString& text) {
    title->setText(QStringLiteral("Opening folder..."));
    body->setText(text);
    openBtn->hide();
    relayout();
}

void EmptyCard::relayout() {
    QLayout* stack = box->layout();
    // Applies pending layout changes first, so the height below reflects the text just set.
    stack->activate();
    const int height = stack->hasHeightForWidth() ? stack->heightForWidth(boxWidth) : stack->sizeHint().height();
    // A card 1000 wide puts the box at x = 260; one 400 wide gives -40, cut equally at both sides.
    box->setGeometry((width() - boxWidth) / 2, (this->height() - height) / 2, boxWidth, height);
}

void EmptyCard::resizeEvent(QResizeEvent*) { relayout(); }

bool EmptyCard::event(QEvent* event) {
    // A child's size changed (a retitled button, new text).
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}
