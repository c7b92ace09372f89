/*
 * Stacks rows by running sums of their heights and makes their views only when they come into
 * sight. reloadData() rebuilds the tops, heights and views to one shared length, and hit testing,
 * geometry and selection index into them. fillVisible() asks the source for the missing views; it
 * runs again after a move, a resize, a show or a change of the viewport's size, since each can
 * uncover rows. Presses and arrow keys change the selection through selectRow(), which reports
 * back to the source.
 */
#include "browser/ClipTable.h"

#include "browser/EventRow.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <cmath>

ClipTable::ClipTable(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::ClickFocus); }

void ClipTable::setSource(ClipTableSource* source) {
    source_ = source;
    reloadData();
}

void ClipTable::reloadData() {
    for (const QPointer<TableRow>& view : views_)
        if (view) {
            // Deletion waits for the event loop, so a reload set off from a row's own event does
            // not destroy that row under it; hiding takes it off the screen meanwhile.
            view->hide();
            view->deleteLater();
        }
    views_.clear();
    tops_.clear();
    heights_.clear();
    const int count = source_ ? source_->numberOfRows() : 0;
    int top = 0;
    for (int row = 0; row < count; ++row) {
        tops_.push_back(top);
        // Heights are rounded before they are summed, so rows meet without gaps: 30.6 and 20.2
        // give tops 0 and 31 and a total of 51. A negative height counts as 0.
        heights_.push_back(std::max(0, int(std::lround(source_->heightOfRow(row)))));
        top += heights_.back();
    }
    views_.resize(size_t(count));
    // The selection is kept by index, so it stays on the same row number even if that row's
    // content changed. The arrays already have their new length when the source is told.
    if (selected_ >= count) {
        selected_ = -1;
        if (source_) source_->selectionDidChange();
    }
    setMinimumHeight(totalHeight());
    updateGeometry();
    // In a scroll area the table is as tall as its rows, or as its viewport when they are fewer.
    QWidget* viewport = parentWidget();
    // A scroll area's widget sits in the viewport, whose parent is the scroll area, hence the look
    // two levels up.
    if (viewport && qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()))
        resize(width(), std::max(totalHeight(), viewport->height()));
    else if (height() < totalHeight())
        resize(width(), totalHeight());
    // A resize to the same size sends no event, so the rows are filled here as well.
    fillVisible();
    update();
}

int ClipTable::totalHeight() const { return tops_.empty() ? 0 : tops_.back() + heights_.back(); }

QSize ClipTable::sizeHint() const { return QSize(292, totalHeight()); }
QSize ClipTable::minimumSizeHint() const { return QSize(0, totalHeight()); }

void ClipTable::selectRow(int row) {
    if (row < -1 || row >= numberOfRows()) return;
    if (row == selected_) return;
    // A row without a view needs no mark now; fillVisible() sets it when the view is made.
    if (selected_ >= 0 && views_[size_t(selected_)]) views_[size_t(selected_)]->setSelected(false);
    selected_ = row;
    if (row >= 0 && views_[size_t(row)]) views_[size_t(row)]->setSelected(true);
    if (source_) source_->selectionDidChange();
}

int ClipTable::rowAt(QPoint point) const {
    if (point.y() < 0 || point.x() < 0 || point.x() >= width()) return -1;
    // Finds the first top below the point and steps back one row. With tops 0 and 31, y 30 is row
    // 0 and y 31 is row 1. A row of height 0 shares its top with the next one, which wins.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), point.y());
    if (it == tops_.begin()) return -1;
    const int row = int(it - tops_.begin()) - 1;
    return point.y() < tops_[size_t(row)] + heights_[size_t(row)] ? row : -1;
}

QRect ClipTable::rectOfRow(int row) const {
    if (row < 0 || row >= numberOfRows()) return {};
    return QRect(0, tops_[size_t(row)], width(), heights_[size_t(row)]);
}

TableRow* ClipTable::rowView(int row) const {
    if (row < 0 || row >= numberOfRows()) return nullptr;
    return views_[size_t(row)];
}

void ClipTable::scrollRowToVisible(int row) {
    const QRect r = rectOfRow(row);
    if (r.isNull()) return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            // The row's centre with half its height as margin asks for the whole row.
            area->ensureVisible(r.center().x(), r.center().y(), 0, r.height() / 2);
            return;
        }
}

QRect ClipTable::visibleRect() const {
    QWidget* viewport = parentWidget();
    if (!viewport) return rect();
    // The viewport's corner in table coordinates is the scroll offset: a table at y -100 in a
    // viewport 400 tall shows 100 to 499.
    return rect() & QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
}

void ClipTable::fillVisible() {
    if (!source_ || tops_.empty()) return;
    const QRect visible = visibleRect();
    if (visible.isEmpty()) return;
    int row = std::max(0, rowAt(QPoint(0, visible.top())));
    // bottom() is the last pixel inside the rectangle, so a row starting exactly there still
    // shows.
    for (; row < numberOfRows() && tops_[size_t(row)] <= visible.bottom(); ++row) {
        if (views_[size_t(row)] || heights_[size_t(row)] == 0) continue;
        TableRow* view = source_->rowViewForRow(row);
        if (!view) view = new TableRow;
        // The table owns the row view and the row view owns its cell, so deleting the view on
        // reload takes both. setParent() hides a widget, so each needs its show().
        view->setParent(this);
        QWidget* cell = source_->viewForRow(row);
        if (cell) {
            cell->setParent(view);
            cell->setGeometry(QRect(QPoint(0, 0), rectOfRow(row).size()));
            cell->show();
        }
        view->setGeometry(rectOfRow(row));
        view->setSelected(row == selected_);
        view->show();
        views_[size_t(row)] = view;
    }
}

void ClipTable::placeRows() {
    for (int row = 0; row < numberOfRows(); ++row) {
        TableRow* view = views_[size_t(row)];
        if (!view) continue;
        view->setGeometry(rectOfRow(row));
        // Each direct child widget is stretched over the row, not just the cell.
        for (QWidget* cell : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            cell->setGeometry(QRect(QPoint(0, 0), view->size()));
    }
}

void ClipTable::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint());
    if (event->button() == Qt::RightButton) {
        if (row >= 0 && onContext) onContext(row);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Focus is taken before the row is checked, so a left press on empty space also brings the
    // arrow keys here.
    setFocus(Qt::MouseFocusReason);
    if (row < 0 || !source_ || !source_->shouldSelectRow(row)) return;
    if (row == selected_) source_->selectedRowPressed(row);
    else selectRow(row);
}

void ClipTable::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && onDoubleClick) onDoubleClick(row);
}

void ClipTable::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    if (step == 0 || !source_) return QWidget::keyPressEvent(event);
    // With nothing selected, Down starts before the first row and Up after the last. Rows that
    // refuse selection are skipped; if none accepts, the selection stays.
    int row = selected_ < 0 ? (step > 0 ? -1 : numberOfRows()) : selected_;
    for (row += step; row >= 0 && row < numberOfRows(); row += step)
        if (source_->shouldSelectRow(row)) {
            selectRow(row);
            scrollRowToVisible(row);
            break;
        }
}

void ClipTable::resizeEvent(QResizeEvent*) {
    placeRows();
    fillVisible();
}

// Scrolling moves the table within its viewport, so this is where newly scrolled-in rows get their
// views.
void ClipTable::moveEvent(QMoveEvent*) { fillVisible(); }

void ClipTable::showEvent(QShowEvent*) {
    // The parent can change between shows, so the filter moves to the new one. A taller viewport
    // can uncover rows without moving or resizing the table.
    if (parentWidget() != watched_) {
        if (watched_) watched_->removeEventFilter(this);
        watched_ = parentWidget();
        if (watched_) watched_->installEventFilter(this);
    }
    fillVisible();
}

bool ClipTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watched_ && event->type() == QEvent::Resize) fillVisible();
    return QWidget::eventFilter(watched, event);
}
