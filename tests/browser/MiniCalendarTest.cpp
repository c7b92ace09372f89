/*
 * Feeds a month calendar with recording counts per day and kind, then checks its layout,
 * selection, menu, tooltips and drawn pixels. Hit areas such as cells() and the arrow rectangles
 * come from a drawing, so the Calendar fixture grabs the widget before it looks up a day and again
 * after a click. Counters on onChange and onResize show how often an action reports, and that some
 * report nothing. The layout functions are static and are tested without a widget.
 */
#include "BrowserFixture.h"

#include "browser/MiniCalendar.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"

namespace {
using Counts = MiniCalendar::DayCounts;

// Gives each day a count of one, for layout checks where only the presence of recordings matters.
std::map<QString, int> dayMap(std::initializer_list<QString> keys) {
    std::map<QString, int> days;
    for (const QString& k : keys) days[k] = 1;
    return days;
}

// March 2024 begins on a Friday; February 27 shows in its first row.
Counts marchCounts() {
    // Five days in three months, the newest March 20. March 1 has two kinds that add up to 3
    // recordings.
    return {{"2024-03-01", {{"Saved", 2}, {"Sentry", 1}}},
            {"2024-03-05", {{"Recent", 1}}},
            {"2024-03-20", {{"Clips", 1}}},
            {"2024-02-27", {{"Sentry", 1}}},
            {"2023-12-30", {{"Saved", 1}}}};
}

class Calendar : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        window = hostWindow({292, 320});
        calendar = new MiniCalendar(window.get());
        calendar->onChange = [this] { ++changes; };
        calendar->onResize = [this] { ++resizes; };
        // The days go in before the geometry is set, because wantedHeight() is 0 while there are
        // none.
        calendar->setDays(marchCounts());
        calendar->setGeometry(8, 8, 276, int(calendar->wantedHeight()));
        calendar->show();
        calendar->grab();  // a drawing lays out the hit areas
    }
    // Draws first, so that the cells match the current month. A day that is not shown records a
    // failure and gives the point (0, 0).
    QPoint at(const QString& key) {
        calendar->grab();
        for (const auto& [rect, k] : calendar->cells())
            if (k == key) return rect.center().toPoint();
        ADD_FAILURE() << "no cell " << key.toStdString();
        return {};
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(calendar, Qt::LeftButton, mods, p);
        calendar->grab();
    }
    std::set<QString> selected() const { return calendar->selected(); }

    std::unique_ptr<QWidget> window;
    // The window owns it as its parent. A test may delete it early, since Qt then takes it out of
    // the window's children.
    MiniCalendar* calendar = nullptr;
    int changes = 0;
    int resizes = 0;
};
}  // namespace

TEST(MiniCalendarLayout, HeightFollowsTheMonthAndTheWeeksBeforeIt) {
    const QDate feb2015(2015, 2, 1), mar2025(2025, 3, 1);  // a Sunday; a Saturday
    // Without any recordings the calendar takes no height at all.
    EXPECT_EQ(MiniCalendar::heightFor(feb2015, {}, false), 0);
    EXPECT_EQ(MiniCalendar::lead(feb2015, dayMap({"2015-02-10"})), 0);
    // 28 days from a Sunday fill exactly 4 rows: 44 above the grid, 4 * 26 = 104 for the rows and
    // 8 below make 156.
    EXPECT_EQ(MiniCalendar::heightFor(feb2015, dayMap({"2015-02-10"}), false), 156);
    EXPECT_EQ(MiniCalendar::lead(mar2025, dayMap({"2025-03-05"})), 6);
    // Six cells come before Saturday the 1st, so 6 + 31 = 37 cells need 6 rows: 44 + 156 + 8 =
    // 208.
    EXPECT_EQ(MiniCalendar::heightFor(mar2025, dayMap({"2025-03-05"}), false), 208);
    // Recordings in the week just before day 1's row add one row; in the week before that, two.
    EXPECT_EQ(MiniCalendar::lead(mar2025, dayMap({"2025-03-05", "2025-02-20"})), 13);
    EXPECT_EQ(MiniCalendar::heightFor(mar2025, dayMap({"2025-03-05", "2025-02-20"}), false), 234);
    // February 10 is in the week of February 9, two before the first row: lead is 6 + 14 = 20, and
    // 51 cells need 8 rows. The empty week between is shown as well.
    EXPECT_EQ(MiniCalendar::lead(mar2025, dayMap({"2025-02-10"})), 20);
    EXPECT_EQ(MiniCalendar::heightFor(mar2025, dayMap({"2025-02-10"}), false), 260);
    EXPECT_EQ(MiniCalendar::lead(mar2025, dayMap({"2025-02-08"})), 6);  // three weeks back counts for nothing
    // Folded, the height is 32 however many rows the month would need.
    EXPECT_EQ(MiniCalendar::heightFor(mar2025, dayMap({"2025-02-10"}), true), 32);
    std::map<QString, int> zero{{"2025-02-20", 0}};
    // A day that is listed with a count of 0 adds no row.
    EXPECT_EQ(MiniCalendar::lead(mar2025, zero), 6);

    // Ten pixels are left free on each side and seven columns share the rest. Index 8 is the
    // second column of the second row, so its x is 10 + colW and its y is 44 + 26 = 70.
    const qreal colW = (276 - 20) / 7.0;
    EXPECT_EQ(MiniCalendar::cellRect(0, 276), QRectF(10, 44, colW, 26));
    EXPECT_EQ(MiniCalendar::cellRect(8, 276), QRectF(10 + colW, 70, colW, 26));
    EXPECT_EQ(MiniCalendar::color("Sentry"), Theme::rec);
    EXPECT_EQ(MiniCalendar::color("Saved"), Theme::fg);
    EXPECT_EQ(MiniCalendar::color("Recent"), Theme::accent);
    EXPECT_EQ(MiniCalendar::color("Clips"), Theme::accent);
}

TEST_F(BrowserTest, CalendarFollowsTheNewestDayOnlyWhenItChanges) {
    MiniCalendar calendar;
    calendar.setDays(marchCounts());
    EXPECT_EQ(calendar.month(), QDate(2024, 3, 1));
    EXPECT_EQ(calendar.lastNewest(), "2024-03-20");
    EXPECT_EQ(calendar.days().at("2024-03-01"), 3);
    EXPECT_FALSE(calendar.isHidden());
    calendar.showMonthMenu();  // nothing to check but that it opens and closes
    std::vector<PopItem> items = calendar.monthMenuItems();
    // The menu lists the newest month first, so index 1 is February.
    items[1].action();  // to February
    EXPECT_EQ(calendar.month(), QDate(2024, 2, 1));
    calendar.setDays(marchCounts());
    EXPECT_EQ(calendar.month(), QDate(2024, 2, 1));  // the newest day is the same: stays
    Counts newer = marchCounts();
    newer["2024-04-02"] = {{"Recent", 1}};
    calendar.setDays(newer);
    EXPECT_EQ(calendar.month(), QDate(2024, 4, 1));

    int changes = 0;
    calendar.onChange = [&] { ++changes; };
    calendar.select({"2024-03-01", "2024-03-05"});
    // An empty folder hides the calendar and clears the selection, the anchor and lastNewest
    // without calling onChange.
    calendar.setDays({});
    EXPECT_TRUE(calendar.isHidden());
    EXPECT_EQ(calendar.wantedHeight(), 0);
    EXPECT_TRUE(calendar.selected().empty());
    EXPECT_FALSE(calendar.anchor());
    EXPECT_FALSE(calendar.lastNewest());
    EXPECT_EQ(changes, 1);  // only the select
    calendar.setDays(marchCounts());
    EXPECT_EQ(calendar.month(), QDate(2024, 3, 1));  // jumps again after an empty folder
}

TEST_F(BrowserTest, CalendarSelectKeepsOnlyDaysWithRecordings) {
    MiniCalendar calendar;
    int changes = 0;
    calendar.onChange = [&] { ++changes; };
    calendar.setDays(marchCounts());
    calendar.select({"2024-01-01", "2024-01-02"});
    EXPECT_TRUE(calendar.selected().empty());
    // The anchor is the first day asked for, even though neither day has recordings and none is
    // kept.
    EXPECT_EQ(calendar.anchor(), "2024-01-01");
    EXPECT_EQ(changes, 1);
    calendar.select({"2024-03-05", "2024-03-06"});
    EXPECT_EQ(calendar.selected(), std::set<QString>{"2024-03-05"});
    calendar.select({});
    EXPECT_TRUE(calendar.selected().empty());
    EXPECT_FALSE(calendar.anchor());
    EXPECT_EQ(changes, 3);
    calendar.select({"2024-03-05"});
    calendar.setDays({{"2024-03-01", {{"Saved", 1}}}});  // the selected day is gone
    EXPECT_TRUE(calendar.selected().empty());
    EXPECT_FALSE(calendar.anchor());
    // Still 4: setDays() drops a selected day that is gone without calling onChange. The caller
    // has to read the selection again itself.
    EXPECT_EQ(changes, 4);
    calendar.clearSelection();
    // clearSelection() reports even when nothing was selected.
    EXPECT_EQ(changes, 5);
}

TEST_F(Calendar, DayClicksSelectToggleAndSpan) {
    click(at("2024-03-05"));
    EXPECT_EQ(selected(), std::set<QString>{"2024-03-05"});
    EXPECT_EQ(calendar->anchor(), "2024-03-05");
    // A plain click on the only selected day takes it back, and the anchor with it.
    click(at("2024-03-05"));
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(calendar->anchor());
    EXPECT_EQ(changes, 2);

    click(at("2024-03-01"));
    click(at("2024-03-20"), Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::set<QString>{"2024-03-01", "2024-03-20"}));
    click(at("2024-03-01"), Qt::ControlModifier);
    EXPECT_EQ(selected(), std::set<QString>{"2024-03-20"});
    EXPECT_EQ(calendar->anchor(), "2024-03-01");  // the last Ctrl-click is the anchor, in or out
    // The range runs from the anchor, March 1, to March 5 and replaces the selection, so March 20
    // drops out. The anchor stays, though it was not selected just before, and the next
    // Shift-click measures from it again.
    click(at("2024-03-05"), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::set<QString>{"2024-03-01", "2024-03-05"}));
    EXPECT_EQ(calendar->anchor(), "2024-03-01");
    // A day of the previous month in the first row can be picked too.
    click(at("2024-02-27"), Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::set<QString>{"2024-02-27", "2024-03-01"}));
    // Two changes from the first part and one for each of the five clicks since.
    EXPECT_EQ(changes, 7);

    // Days without recordings, the weekday row and empty grid do nothing.
    click(at("2024-03-10"));
    click(QPoint(100, 36));
    click(QPoint(200, int(calendar->height()) - 2));
    EXPECT_EQ(changes, 7);

    // Shift without an anchor acts as a plain click.
    calendar->clearSelection();
    click(at("2024-03-20"), Qt::ShiftModifier);
    EXPECT_EQ(selected(), std::set<QString>{"2024-03-20"});

    // A Shift range spans every recording day between, in any month.
    calendar->monthMenuItems().back().action();  // December 2023
    EXPECT_EQ(calendar->month(), QDate(2023, 12, 1));
    // The anchor is March 20 from the click above, so the range back to December 30 takes in all
    // five recording days.
    click(at("2023-12-30"), Qt::ShiftModifier);
    EXPECT_EQ(selected().size(), 5u);
}

TEST_F(Calendar, ArrowsFoldAndShowAll) {
    click(calendar->prevRect().center().toPoint());
    EXPECT_EQ(calendar->month(), QDate(2024, 2, 1));
    EXPECT_EQ(resizes, 1);
    // Alt moves by a year, to a month that has no recordings at all.
    click(calendar->nextRect().center().toPoint(), Qt::AltModifier);
    EXPECT_EQ(calendar->month(), QDate(2025, 2, 1));
    EXPECT_EQ(resizes, 2);
    click(calendar->prevRect().center().toPoint(), Qt::AltModifier);
    click(calendar->nextRect().center().toPoint());
    EXPECT_EQ(calendar->month(), QDate(2024, 3, 1));

    // "Show all" appears with a selection and clears it.
    EXPECT_TRUE(calendar->clearRect().isEmpty());
    click(at("2024-03-01"));
    // The rectangle is empty while the button is not drawn, so it has to be filled before its
    // centre is clicked.
    ASSERT_FALSE(calendar->clearRect().isEmpty());
    click(calendar->clearRect().center().toPoint());
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(changes, 2);

    // Where the title leaves no room for it, it is neither drawn nor clickable.
    click(at("2024-03-01"));
    calendar->resize(190, calendar->height());
    // The rectangle is worked out while drawing, so the narrower width shows only after a grab.
    calendar->grab();
    EXPECT_TRUE(calendar->clearRect().isEmpty());
    calendar->resize(276, calendar->height());

    const int before = resizes;
    click(calendar->foldRect().center().toPoint());
    EXPECT_TRUE(calendar->collapsed());
    EXPECT_EQ(Defaults::standard().boolean("calCollapsed"), true);
    EXPECT_EQ(calendar->wantedHeight(), 32);
    EXPECT_EQ(resizes, before + 1);
    // Folding empties the list of cells, so a click where a day used to be finds nothing.
    EXPECT_TRUE(calendar->cells().empty());
    const int changed = changes;
    click(QPoint(60, 60));  // where a day was
    EXPECT_EQ(changes, changed);
    // A new calendar starts folded.
    EXPECT_TRUE(MiniCalendar().collapsed());
    click(calendar->foldRect().center().toPoint());
    EXPECT_FALSE(calendar->collapsed());
    EXPECT_EQ(Defaults::standard().boolean("calCollapsed"), false);
}

TEST_F(Calendar, MonthMenuListsMonthsWithRecordings) {
    std::vector<PopItem> items = calendar->monthMenuItems();
    // Three months and one separator, which stands where the year changes.
    ASSERT_EQ(items.size(), 4u);
    // The number counts days, not recordings: March has 3 days with 5 recordings between them.
    EXPECT_EQ(items[0].title, "March 2024  \u00B7  3 days");
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[1].title, "February 2024  \u00B7  1 day");
    EXPECT_FALSE(items[1].checked);
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].title, "December 2023  \u00B7  1 day");
    items[3].action();
    EXPECT_EQ(calendar->month(), QDate(2023, 12, 1));
    EXPECT_EQ(resizes, 1);

    click(calendar->titleRect().center().toPoint());
    ASSERT_TRUE(PopMenu::current());
    PopMenu::current()->close();
    // The menu's action does nothing once the calendar is gone.
    std::vector<PopItem> late = calendar->monthMenuItems();
    delete calendar;
    late[0].action();
}

TEST_F(Calendar, HoverSetsTheDayAndItsTooltip) {
    calendar->setFsdDays({"2024-03-01"});
    // The total is the sum of the kinds, 2 + 1 = 3. The singular is used for one, and the FSD note
    // appears only on days given to setFsdDays().
    EXPECT_EQ(calendar->dayText("2024-03-01"), "Fri, Mar 1: 3 recordings (2 saved, 1 sentry), FSD used");
    EXPECT_EQ(calendar->dayText("2024-03-05"), "Tue, Mar 5: 1 recording (1 recent)");
    QTest::mouseMove(calendar, at("2024-03-01"));
    EXPECT_EQ(calendar->hoverDay(), "2024-03-01");
    EXPECT_EQ(calendar->toolTip(), calendar->dayText("2024-03-01"));
    QTest::mouseMove(calendar, at("2024-03-10"));
    // A day without recordings still becomes the hovered day, but has no tooltip.
    EXPECT_EQ(calendar->hoverDay(), "2024-03-10");
    EXPECT_EQ(calendar->toolTip(), "");
    QTest::mouseMove(calendar, calendar->prevRect().center().toPoint());
    EXPECT_FALSE(calendar->hoverDay());
    EXPECT_EQ(calendar->toolTip(), "");  // leaving a day clears, the next move sets the arrow's
    // One pixel further, so that the calendar gets a second move while still on the arrow.
    QTest::mouseMove(calendar, calendar->prevRect().center().toPoint() + QPoint(1, 0));
    EXPECT_EQ(calendar->toolTip(), "Previous month. Hold Alt for a year.");
    QTest::mouseMove(calendar, calendar->foldRect().center().toPoint());
    EXPECT_EQ(calendar->toolTip(), "Hide the calendar");
}

TEST_F(Calendar, TilesShowRecordingsSelectionAndMarks) {
    calendar->setFsdDays({"2024-03-05"});
    // Selecting one day fades the others, which the 0.4 below accounts for.
    click(at("2024-03-01"));
    const QImage picture = shot(calendar);
    auto cellOf = [&](const QString& key) {
        for (const auto& [rect, k] : calendar->cells())
            if (k == key) return rect;
        return QRectF();
    };
    // Shrinks the cell to the tile drawn inside it, which leaves a gap to its neighbours.
    const QRectF selectedTile = cellOf("2024-03-01").adjusted(2, 1.5, -2, -1.5);
    const QRectF faded = cellOf("2024-03-20").adjusted(2, 1.5, -2, -1.5);
    const QRectF empty = cellOf("2024-03-10");
    const QRectF marked = cellOf("2024-03-05").adjusted(2, 1.5, -2, -1.5);
    QColor accentTile = Theme::accent;
    accentTile.setAlphaF(0.3f);
    // Ordinary alpha blending per channel: a top value of 1 over 0 at alpha 0.4 gives 0.4.
    auto over = [](QColor top, QColor under, qreal alpha) {
        return QColor::fromRgbF(top.redF() * alpha + under.redF() * (1 - alpha), top.greenF() * alpha + under.greenF() * (1 - alpha),
                                top.blueF() * alpha + under.blueF() * (1 - alpha));
    };
    EXPECT_TRUE(near(picture.pixelColor(QPoint(int(selectedTile.left() + 6), int(selectedTile.center().y()))),
                     over(Theme::accent, Theme::bg, 0.3), 4));
    EXPECT_TRUE(near(picture.pixelColor(QPoint(int(faded.left() + 6), int(faded.center().y()))), over(Theme::raise, Theme::bg, 0.4), 4));
    // A day without recordings has no tile, so the plain background shows.
    EXPECT_TRUE(near(picture.pixelColor(QPoint(int(empty.left() + 4), int(empty.center().y()))), Theme::bg));
    // The self-driving mark in the top-right corner of a (faded) tile.
    EXPECT_TRUE(near(picture.pixelColor(QPoint(int(marked.right() - 2), int(marked.top() + 1))),
                     over(Theme::rgb(0xE9B949), Theme::bg, 0.4), 6));
}
