/*
 * Chooses the window that hosts an overlay and computes the overlay's rectangle from plain
 * numbers, without moving any widget.
 */
#include "kit/Overlay.h"

#include <QApplication>
#include <algorithm>

namespace {
constexpr int kEdgeGap = 8;
}

QWidget* Overlay::host(const QWidget* source, QPoint global) {
    if (source) return source->window();
    if (QWidget* under = QApplication::topLevelAt(global)) return under;
    return QApplication::activeWindow();
}

QRect Overlay::place(QSize size, int left, int below, int above, QRect bounds) {
    const QRect inner = bounds.adjusted(kEdgeGap, kEdgeGap, -kEdgeGap, -kEdgeGap);
    const int x = std::max(inner.left(), std::min(left, inner.left() + inner.width() - size.width()));
    // Top plus height is the true lower edge; QRect's bottom() is one less.
    const int roomBelow = inner.top() + inner.height() - below, roomAbove = above - inner.top();
    int y = below;
    // With bounds 600 high from 0, below 500 and above 480, a height of 200 exceeds the 92 below
    // but fits the 472 above, so y is 280.
    if (size.height() > roomBelow && (size.height() <= roomAbove || roomAbove > roomBelow)) y = above - size.height();
    // The outer max comes last, so an oversized overlay keeps its top.
    y = std::max(inner.top(), std::min(y, inner.top() + inner.height() - size.height()));
    return QRect(QPoint(x, y), size);
}
