/*
 * Places a star in a table cell, ties its visibility to hover, and lends the cell to a shared
 * progress bar.
 */
#include "browser/EventCell.h"

#include "browser/ClipProgress.h"
#include "browser/RowControls.h"

EventCell::EventCell(QWidget* parent) : PlacedView(parent), star(new StarView(this)) {
    place([this](const QSize&) { star->setGeometry(8, 11, 20, 20); });
}

EventCell::~EventCell() {
    // Deleting a widget deletes its children, so the bar is detached first, unless another cell
    // has since taken it.
    if (progress_ && progress_->parentWidget() == this) {
        progress_->hide();
        progress_->setParent(nullptr);
    }
}

void EventCell::setRowHover(bool on) {
    rowHover_ = on;
    star->setAlpha(star->on() || on ? 1 : 0);
}

void EventCell::carry(ClipProgress* progress) {
    progress_ = progress;
    progress->setParent(this);
    progress->show();
}

void EventCell::enterEvent(QEnterEvent*) { setRowHover(true); }

void EventCell::leaveEvent(QEvent*) { setRowHover(false); }
