#include "app/KeyWindow.h"

#include "kit/Sheet.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

KeyWindow::KeyWindow() : column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // Key events go to the focus widget, not the window: the window sees them first through
    // the application's filter.
    qApp->installEventFilter(this);
}

void KeyWindow::setMenuBar(QMenuBar* bar) {
    menuBar_ = bar;
    column_->setMenuBar(bar);
}

void KeyWindow::setContentView(QWidget* view) {
    if (content_) {
        column_->removeWidget(content_);
        delete content_;
    }
    content_ = view;
    column_->addWidget(view);
}

bool KeyWindow::offered(const QKeyEvent* event, const QWidget* focus) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    // A modifier pressed or released alone changes the modifier state; it is no key of its own.
    switch (event->key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Meta: case Qt::Key_Alt: case Qt::Key_AltGr:
    case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_Super_L: case Qt::Key_Super_R:
    case Qt::Key_Hyper_L: case Qt::Key_Hyper_R:
        return false;
    default:
        break;
    }
    const bool editing = qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
                         qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
    if (editing) return false;
    return !(event->modifiers() & Qt::ControlModifier);
}

bool KeyWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // A sheet stands for a window of its own: its keys are not the main window's.
    if (!target || target->window() != this || Sheet::within(target)) return false;
    // An event nobody takes climbs to the parents and passes this filter again: only its
    // first delivery, to the focus widget (or the window itself without one), is offered.
    QWidget* focus = QApplication::focusWidget();
    if (target != (focus && focus->window() == this ? focus : this)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!offered(key, focus)) return false;
    const auto& callback = event->type() == QEvent::KeyPress ? onKeyDown : onKeyUp;
    return callback && callback(key);
}
