#include "app/MainLayout.h"

#include <algorithm>

namespace {
// A frame from its edges, never of negative size.
QRectF span(double left, double top, double right, double bottom) {
    return QRectF(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}
}  // namespace

MainLayout::Frames MainLayout::frames(const Sizes& s) {
    const double w = s.content.width(), h = s.content.height();
    Frames f;
    f.dropCard = QRectF(0, 0, w, h);

    // Header: the brand row from the left, the action buttons at the right, both centred on one line.
    f.brandRow = QRectF(QPointF(84, 10), s.brandRow);
    f.headR = QRectF(QPointF(w - 16 - s.headR.width(), f.brandRow.center().y() - s.headR.height() / 2), s.headR);

    // Sidebar, and inside it top to bottom: label, tabs, calendar, list.
    f.side = span(12, f.brandRow.bottom() + 10, 12 + sideWidth, h - 12);
    f.clipsLabel = QRectF(QPointF(14, 12), s.clipsLabel);
    f.tabs = QRectF(8, f.clipsLabel.bottom() + 6, sideWidth - 16, s.tabsHeight);
    f.calendar = QRectF(8, f.tabs.bottom() + 8, sideWidth - 16, s.calHeightC);
    f.list = span(0, f.calendar.bottom() + 6, sideWidth, f.side.height() - 8);

    // The column right of the sidebar, from the bottom edge up: status line, timeline box,
    // transport bar, lanes, camera holder.
    const double left = f.side.right() + 12, right = w - 12;
    f.status = span(left, h - 12 - statusHeight, right, h - 12);
    f.tlBox = span(left, f.status.top() - 4 - s.tlHeight, right, f.status.top() - 4);
    f.bar = span(left, f.tlBox.top() - 10 - barHeight, right, f.tlBox.top() - 10);
    double above = f.bar.top();
    if (s.lanesHeight) {
        f.lanes = span(left, f.bar.top() - *s.lanesHeight, right, f.bar.top());
        above = f.lanes->top();
    }
    f.holder = span(left, f.side.top(), right, above - 10);
    f.emptyCard = QRectF(QPointF(0, 0), f.holder.size());

    // Inside the timeline box: info line and tools on one line at the top; below the kept-piece
    // bar, the incident bar, then the timeline down to 10 above the bottom.
    const double boxW = f.tlBox.width();
    f.tlInfo = QRectF(QPointF(14, 12), s.tlInfo);
    f.selTools = QRectF(QPointF(boxW - 12 - s.selTools.width(), f.tlInfo.center().y() - s.selTools.height() / 2),
                        s.selTools);
    f.keptBar = span(12, s.tlTop, boxW - 12, s.tlTop + s.keptH);
    f.incBar = span(12, f.keptBar.bottom() + 8, boxW - 12, f.keptBar.bottom() + 8 + s.incH);
    f.timeline = span(12, f.incBar.bottom() + 8, boxW - 12, f.tlBox.height() - 10);
    return f;
}
