#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class TableRow;

// What the recordings table asks of its owner, which is its data source and delegate. Row
// indexes are always inside the count last reported. Main thread only.
class ClipTableSource {
public:
    virtual ~ClipTableSource() = default;
    virtual int numberOfRows() const = 0;
    // Group rows float above the rest; the list has none.
    virtual bool isGroupRow(int row) const { return false; }
    virtual bool shouldSelectRow(int row) const = 0;
    virtual qreal heightOfRow(int row) const = 0;
    // A new row view, or null for the table's own plain row.
    virtual TableRow* rowViewForRow(int row) = 0;
    // A new cell; it fills its row view.
    virtual QWidget* viewForRow(int row) = 0;
    // After the selection changed, by a click, a key or selectRow().
    virtual void selectionDidChange() = 0;
    // A press on the row already selected; the selection stays as it is.
    virtual void selectedRowPressed(int /*row*/) {}
};

// The recordings table: rows of the source's heights stacked top to bottom, one selected at
// most. Views are asked for only when their row first comes into view (inside a scroll area's
// viewport, or in the table's own bounds) and are kept until the next reload. A press selects
// a selectable row (a press on the row already selected is reported to the source); a right
// press reports the row under the pointer and changes nothing; Up and Down move the selection
// while the table has the focus.
class ClipTable : public QWidget {
    Q_OBJECT
public:
    explicit ClipTable(QWidget* parent = nullptr);

    // Run on a right press over a row with its index; never over empty space.
    std::function<void(int row)> onContext;
    // Run on a double press over a row (the folder picker's rows open on it).
    std::function<void(int row)> onDoubleClick;

    ClipTableSource* source() const { return source_; }
    void setSource(ClipTableSource* source);

    // Asks the source again for the count and heights and drops every view. A selection
    // still inside the rows stays.
    void reloadData();
    int numberOfRows() const { return int(tops_.size()); }
    // -1 when nothing is selected.
    int selectedRow() const { return selected_; }
    // Selects `row` alone (-1 clears), and tells the source when the selection changed.
    void selectRow(int row);
    // The row at a point in the table's coordinates; -1 below the last row.
    int rowAt(QPoint point) const;
    QRect rectOfRow(int row) const;
    // The row's view when it exists, without making one.
    TableRow* rowView(int row) const;
    // Scrolls the enclosing scroll area so the row shows.
    void scrollRowToVisible(int row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillVisible();
    void placeRows();
    QRect visibleRect() const;
    int totalHeight() const;

    ClipTableSource* source_ = nullptr;
    std::vector<int> tops_;                  // top of each row
    std::vector<int> heights_;
    std::vector<QPointer<TableRow>> views_;  // made so far, by row
    int selected_ = -1;
    QPointer<QWidget> watched_;              // the viewport whose size decides what shows
};
