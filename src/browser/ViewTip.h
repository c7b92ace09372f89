#pragma once
#include <QString>

class QEvent;
class QWidget;

// A view's own tooltip (its toolTip()) shown through the application's in-window tooltip once
// the pointer rests on it, and taken down when the pointer leaves or the text changes.
class ViewTip {
public:
    // Call first from the view's event(); answers true when it took the event.
    static bool handle(QWidget* view, QEvent* event);
    // Sets the view's tooltip text; empty clears it.
    static void set(QWidget* view, const QString& text);
    // Takes the view's tooltip down; for its destructor.
    static void forget(const QWidget* view);
};
