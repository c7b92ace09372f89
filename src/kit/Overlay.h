#pragma once
#include <QPoint>
#include <QWidget>

// Pop-up menus and the tooltip are children of a top-level window raised above its content,
// so they work under any window manager and show in window grabs.
class Overlay {
public:
    // The window an overlay for `source` (or, without one, near the global point) belongs to:
    // `source`'s window, else the window under the point, else the active window.
    static QWidget* host(const QWidget* source, QPoint global);
};
