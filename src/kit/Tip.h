#pragma once
#include <QPoint>
#include <QString>

class QWidget;

// The one tooltip of the application: a small dark cut-corner label beside the pointer, in the
// window of `source`. Showing a new one replaces the old; it ignores the pointer, so what lies
// beneath keeps its hover state. Main thread only.
class Tip {
public:
    // `near` is in global coordinates, normally the pointer: the tooltip's left edge lies 12 to
    // its right and its top edge 6 below it; near the window's edges it moves left, or goes
    // above the point, so that it stays inside the window (`Overlay::place`).
    static void show(const QString& text, QPoint near, const QWidget* source = nullptr);
    static void hide();
    // The tooltip now shown, or null.
    static QWidget* current();
};
