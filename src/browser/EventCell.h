#pragma once
#include "browser/PlacedView.h"

#include <QPointer>

class ClipProgress;
class StarView;

// The cell of a recording row: it carries the favourite star (8 from the left, 11 from the
// top, 20 x 20) and shows it while the pointer is over the cell; a favourite's star stays.
class EventCell : public PlacedView {
    Q_OBJECT
public:
    explicit EventCell(QWidget* parent = nullptr);
    ~EventCell() override;

    StarView* const star;

    bool rowHover() const { return rowHover_; }
    // The star shows (alpha 1) while this is set or the star is on, else it is hidden (alpha 0).
    void setRowHover(bool on);

    // Takes the one clip-progress bar out of the cell that had it. The bar is given back, not
    // destroyed, when this cell goes.
    void carry(ClipProgress* progress);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool rowHover_ = false;
    QPointer<ClipProgress> progress_;
};
