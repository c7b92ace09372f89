#pragma once
#include <QWidget>

// A row of the table: the view that holds one row's cell. The table's own rows (day headers)
// draw nothing of their own.
class TableRow : public QWidget {
    Q_OBJECT
public:
    explicit TableRow(QWidget* parent = nullptr);

    bool selected() const { return selected_; }
    // Set by the table; redraws.
    void setSelected(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The selection's look, drawn under everything else while selected; none by default.
    virtual void drawSelection(class QPainter& p);
    // What the row draws over its selection and under its cell.
    virtual void drawRow(class QPainter& p);

private:
    bool selected_ = false;
};

// The row of every line but the day headers: its own selection (a dark fill with an accent bar
// at the left edge, the same whether or not the window is active), a one-pixel rule along its
// bottom and, on a recording on which self-driving was used, a small gold corner mark.
class EventRow : public TableRow {
    Q_OBJECT
public:
    explicit EventRow(QWidget* parent = nullptr);
    ~EventRow() override;

    bool fsd() const { return fsd_; }
    // A new value redraws and sets the tooltip "FSD used in this recording" (true) or none.
    void setFsd(bool on);

    static constexpr const char* fsdTip = "FSD used in this recording";

protected:
    bool event(QEvent* event) override;
    void drawSelection(QPainter& p) override;
    void drawRow(QPainter& p) override;

private:
    bool fsd_ = false;
};
