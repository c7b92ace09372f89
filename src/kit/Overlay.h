#pragma once
#include <QPoint>
#include <QRect>
#include <QWidget>

// Pop-up menus and the tooltip are children of a top-level window raised above its content,
// so they work under any window manager and show in window grabs.
class Overlay {
public:
    // The window an overlay for `source` (or, without one, near the global point) belongs to:
    // `source`'s window, else the window under the point, else the active window.
    static QWidget* host(const QWidget* source, QPoint global);

    // Where an overlay of `size` goes inside `bounds`, kept 8 from its edges, so that nothing of
    // it is cut off: its left edge at `left`, moved left as far as the right edge needs; its top
    // edge at `below` when it fits there, else its bottom edge at `above` when it fits there
    // (it opens the other way), else on the side with more room, moved inside. Taller than the
    // bounds, its top is kept and its bottom cut.
    static QRect place(QSize size, int left, int below, int above, QRect bounds);
};
