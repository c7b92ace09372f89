/*
 * Routes views' tooltips through one shared tooltip and remembers in two file-wide pointers which
 * view it was last shown for. Both are QPointers, which turn null when their object is destroyed.
 */
#include "browser/ViewTip.h"

#include "kit/Tip.h"

#include <QHelpEvent>
#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> owner;  // the view whose text the shared tooltip shows
QPointer<QWidget> shown;  // that tooltip

// Another view or other code may have replaced the tooltip since; without these tests, leaving
// this view would take theirs down.
bool ours(const QWidget* view) { return owner == view && shown && shown == Tip::current(); }
void hideFor(const QWidget* view) {
    if (ours(view)) Tip::hide();
}
}  // namespace

bool ViewTip::handle(QWidget* view, QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        const QString text = view->toolTip();
        if (text.isEmpty()) {
            hideFor(view);
            // Ignored, the event is offered to the parent widget.
            event->ignore();
            return true;
        }
        Tip::show(text, static_cast<QHelpEvent*>(event)->globalPos(), view);
        owner = view;
        shown = Tip::current();
        return true;
    }
    case QEvent::Leave:
    case QEvent::Hide:
        hideFor(view);
        return false;
    default:
        return false;
    }
}

void ViewTip::set(QWidget* view, const QString& text) {
    if (view->toolTip() == text) return;
    hideFor(view);
    view->setToolTip(text);
}

void ViewTip::forget(const QWidget* view) { hideFor(view); }
