#pragma once
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

// One entry of a pop-up menu.
struct PopItem {
    QString title;
    bool checked = false;    // the current choice: accent text and a check mark
    bool disabled = false;   // dimmed, never highlighted, cannot be picked
    bool separator = false;  // a thin line; title and action play no part
    std::function<void()> action;

    static PopItem sep() { return {QString(), false, false, true, {}}; }
};

// The application's own pop-up menu: a dark card of rows over the window, opened under a
// control or at a point, closed by a pick, by Escape or by a press anywhere else (which still
// reaches what was pressed). At most one is open. Main thread only.
class PopMenu : public QObject {
    Q_OBJECT
public:
    // Closes any open menu and opens `items` under `under` (its left edge on the control's,
    // its top 4 pixels above the control's bottom) or, without a control, with the card's
    // top-left corner at the global point `at`. The card is at least 200 wide, as wide as the
    // control and `minWidth`. Where the window has no room for it there, it opens above the
    // control or the point, and it is moved left to stay inside the window
    // (`Overlay::place`). The result turns null once the menu has closed.
    static QPointer<PopMenu> show(std::vector<PopItem> items, QWidget* under,
                                  std::optional<QPoint> at = std::nullopt, int minWidth = 0);
    static PopMenu* current();

    // Idempotent. A closed menu is never shown again.
    void close();
    // The menu's widget: the card with a transparent margin of 24 for its shadow.
    QWidget* snapshotView() const;
    // The card's rectangle inside snapshotView().
    QRect card() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PopMenu(QWidget* view);
    QWidget* view_;
    QRect card_;
    bool closing_ = false;
};
