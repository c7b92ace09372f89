#pragma once
#include "kit/PopMenu.h"

#include <QColor>
#include <QDate>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// The month calendar above the recordings list: one month of days, the days with recordings
// as tiles with a bar per kind and a mark where self-driving was used; arrows page the months
// (a year with Alt), the chevron folds it to its header, the title opens a menu of months, and
// day clicks select days (Shift a range, Ctrl toggles one). The selection filters the list.
// Geometry is in the view's own coordinates, y downward. Main thread only.
class MiniCalendar : public QWidget {
    Q_OBJECT
public:
    using DayCounts = std::map<QString, std::map<QString, int>>;  // day key to kind to count

    explicit MiniCalendar(QWidget* parent = nullptr);
    ~MiniCalendar() override;

    // After the day selection changed.
    std::function<void()> onChange;
    // After something that can change wantedHeight(): folding, or another month shown.
    std::function<void()> onResize;

    // Installs the open folder's counts: jumps to the newest day's month when the newest day
    // changed, drops selected days that are gone, hides itself without days. Calls neither
    // callback.
    void setDays(const DayCounts& counts);
    // 0 without days, 32 folded, else the header, weekday row and week rows plus 8.
    qreal wantedHeight() const;
    // Selects the given days that have recordings; the first key becomes the anchor.
    void select(const std::vector<QString>& keys);
    void clearSelection();

    const std::set<QString>& selected() const { return selected_; }
    std::optional<QString> anchor() const { return anchor_; }
    const std::map<QString, int>& days() const { return days_; }
    const DayCounts& kinds() const { return kinds_; }
    // The days on which self-driving was used, as the self-driving-days scan reports them.
    const QSet<QString>& fsdDays() const { return fsdDays_; }
    void setFsdDays(QSet<QString> days);
    // The first day of the month shown.
    QDate month() const { return month_; }
    std::optional<QString> lastNewest() const { return lastNewest_; }
    std::optional<QString> hoverDay() const { return hoverDay_; }
    bool collapsed() const { return collapsed_; }

    // Hit areas and cells of the last drawing; empty before the first.
    QRectF prevRect() const { return prevRect_; }
    QRectF nextRect() const { return nextRect_; }
    QRectF titleRect() const { return titleRect_; }
    QRectF foldRect() const { return foldRect_; }
    QRectF clearRect() const { return clearRect_; }
    const std::vector<std::pair<QRectF, QString>>& cells() const { return cells_; }

    // Cells before day 1 of the month shown.
    int lead() const { return lead(month_, days_); }

    static constexpr qreal headH = 28;
    static constexpr qreal dowH = 16;
    static constexpr qreal rowH = 26;
    static constexpr qreal side = 10;

    // The colour of a recording kind: Sentry red, Saved foreground, any other the accent.
    static QColor color(const QString& kind);
    // The model and the layout, as pure functions.
    static QString key(const QDate& date);            // "yyyy-MM-dd"
    static std::optional<QDate> parseKey(const QString& key);
    static QDate monthStart(const QDate& date);
    // The column of day 1 (Sunday 0), plus 7 or 14 when the one or two weeks before the
    // row of day 1 hold recordings.
    static int lead(const QDate& month, const std::map<QString, int>& days);
    static qreal heightFor(const QDate& month, const std::map<QString, int>& days, bool collapsed);
    // Cell i of the grid in a calendar `width` wide.
    static QRectF cellRect(int i, qreal width);
    // The hover text of a day: "Fri, Mar 1: 3 recordings (2 saved, 1 sentry), FSD used".
    QString dayText(const QString& key) const;
    // The month menu: months with recordings, newest first, a separator between years, the
    // month shown checked; picking one shows it. Opens under the calendar when not empty.
    void showMonthMenu();
    std::vector<PopItem> monthMenuItems();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void stepMonth(int months);
    void clickDay(const QString& key, Qt::KeyboardModifiers modifiers);

    std::set<QString> selected_;
    std::optional<QString> anchor_;
    QRectF clearRect_;
    std::map<QString, int> days_;
    DayCounts kinds_;
    QSet<QString> fsdDays_;
    QDate month_;
    std::optional<QString> lastNewest_;
    std::optional<QString> hoverDay_;
    bool collapsed_;
    QRectF prevRect_, nextRect_, titleRect_, foldRect_;
    std::vector<std::pair<QRectF, QString>> cells_;
};
