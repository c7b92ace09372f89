/*
 * Checks how event records become the rows, tabs and day counts of the recording list, and how
 * lengths, reasons and times are put into words. Most tests pass the standard footage, or altered
 * copies of it, to the static functions of RecordingList and compare whole lists of titles, so
 * order is tested along with content. Records are used both as scanned, where lengths are
 * estimates, and after measured() has filled in real durations. Favourites are the state that lies
 * outside the arguments: storeFav writes them to the defaults, and later calls for tabs and rows
 * see them.
 */
#include "BrowserFixture.h"

#include "browser/DurationProbe.h"
#include "browser/MiniCalendar.h"
#include "browser/RecordingList.h"
#include "kit/Btn.h"
#include "kit/TabsFlow.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "support/EventLoop.h"

#include <cmath>

namespace {
using List = RecordingList;

// Takes its events by value, so the shared standard footage stays unmeasured for the tests that
// expect estimates. An event that cannot be measured gets no batch entry.
std::vector<EventRecord> measured(std::vector<EventRecord> events) {
    DurationProbe::Batch batch;
    for (size_t i = 0; i < events.size(); ++i)
        if (auto entry = DurationProbe::measure(events[i], i)) batch.push_back(*entry);
    DurationProbe::apply(events, batch);
    return events;
}

// Day headers are marked with '#', so one string list shows both the order of the rows and which
// of them are headers.
QStringList titles(const std::vector<Row>& rows) {
    QStringList out;
    for (const Row& row : rows) out << (row.header ? u'#' + row.title : row.title);
    return out;
}

QString id(const QString& start) { return Footage::standardEvent(start).id; }
}  // namespace

// Rounding comes before the split into units, so a carry runs all the way up: 3599.5 becomes 3600
// seconds and reads "1:00:00", while 3599.4 stays at "59:59". NaN and negative lengths read as
// zero.
TEST(RecordingListText, LengthsRoundHalfAwayFromZero) {
    const std::vector<std::pair<double, QString>> cases = {
        {0, "0:00"},        {58.4, "0:58"},       {59.5, "1:00"},   {700, "11:40"},
        {3599.4, "59:59"},  {3599.5, "1:00:00"},  {3725, "1:02:05"}, {36000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(List::durText(seconds), text) << seconds;
    EXPECT_EQ(List::durText(std::nan("")), "0:00");
    EXPECT_EQ(List::durText(-3), "0:00");
}

// Known fragments within a reason choose a fixed phrase. Other reasons keep their own words,
// without "sentry_" and "aware_" and with spaces for underscores: "sentry_aware_panic_sentry_x"
// loses both occurrences of "sentry_" and becomes "panic x".
TEST(RecordingListText, ReasonsInWords) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"user_interaction_dashcam_icon_tapped", "dashcam pressed"},
        {"user_interaction_honk", "dashcam pressed"},
        {"sentry_alarm", "alarm triggered"},
        {"Alarm", "Alarm"},  // the tests are case-sensitive
        {"front_collision_warning", "collision detected"},
        {"vehicle_crash", "collision detected"},
        {"sentry_aware_object_detection", "activity nearby"},
        {"sentry_aware_accel_0.53", "bump detected"},
        {"sentry_locked_handle_pulled", "locked handle pulled"},
        {"sentry_aware_panic_sentry_x", "panic x"},
        {"manual_save_request", "manual save request"},
    };
    EventRecord record;
    record.kind = "Saved";
    record.trigger = EventRecord::Trigger{};
    for (const auto& [reason, label] : cases) {
        record.trigger->reason = reason;
        EXPECT_EQ(List::reasonLabel(record), label) << reason.toStdString();
    }
    // An empty reason and a missing trigger differ: the first falls back to the kind in lower
    // case, the second gives no label at all.
    record.trigger->reason.clear();
    EXPECT_EQ(List::reasonLabel(record), "saved");
    record.trigger.reset();
    EXPECT_EQ(List::reasonLabel(record), "");
}

TEST(RecordingListText, ClockTextShowsOnlyExactClockTimes) {
    // The test program runs in the C locale: 24-hour clock with seconds.
    EXPECT_EQ(List::clockText("12:30:05"), "12:30:05");
    // Text that is not an exact time comes back unchanged. The cases cover missing digits, values
    // out of range such as hour 25 and minute 60, a trailing space, and digits of another script.
    for (const char* other : {"", "12:30", "1:02:03", "25:00:00", "12:60:00", "12:30:05 ", "ab:cd:ef", "١٢:٣٠:٠٥"})
        EXPECT_EQ(List::clockText(QString::fromUtf8(other)), QString::fromUtf8(other)) << other;
}

TEST_F(BrowserTest, RowsOfAScannedFolder) {
    const auto& events = Footage::standard().events;
    ASSERT_EQ(events.size(), 5u);
    const QString today = Footage::standardEvent("recent").date;
    const std::vector<Row> rows = List::rows(events, "all", {}, {}, {});
    const QString recentTitle = List::title(Footage::standardEvent("recent"));
    // Days run from newest to oldest, and so do the recordings within a day. Five recordings on
    // four days make nine rows. The empty day set passed above means no restriction by day.
    EXPECT_EQ(titles(rows), (QStringList{u'#' + today, recentTitle, "#2024-03-01", "12:00:00 \u2013 12:02:00", "09:15:00",
                                         "#2024-02-27", "22:40:00", "#2024-02-10", "08:00:00 \u2013 08:01:00"}));
    // A recording that is not found yields a default row, so the comparisons below fail with
    // readable values.
    auto row = [&](const QString& start) {
        for (const Row& r : rows)
            if (!r.header && r.id == id(start)) return r;
        return Row();
    };
    // Before the lengths are known the list estimates a minute a clip.
    EXPECT_EQ(row("2024-03-01 12:00:00").detail, "Saved \u00B7 3 clips \u00B7 ~3 min");
    // A single clip is not counted in the text, and the kind "Clips" is not named, as the next
    // line shows.
    EXPECT_EQ(row("2024-03-01 09:15:00").detail, "Sentry \u00B7 ~1 min");
    EXPECT_EQ(row("2024-02-10 08:00:00").detail, "2 clips \u00B7 ~2 min");
    EXPECT_EQ(row("2024-03-01 12:00:00").reason, "dashcam pressed");
    EXPECT_EQ(row("2024-03-01 09:15:00").reason, "activity nearby");
    EXPECT_EQ(row("2024-02-27 22:40:00").reason, "bump detected");
    EXPECT_EQ(row("2024-02-10 08:00:00").reason, "");
    EXPECT_EQ(row("2024-03-01 12:00:00").clips, 3);
    // The set joins the cameras of all three clips; the middle clip alone has no back camera.
    EXPECT_EQ(row("2024-03-01 12:00:00").cams, (std::set<Camera>{Camera::front, Camera::back, Camera::leftRepeater}));
    EXPECT_EQ(row("2024-03-01 09:15:00").cams.size(), 6u);
    for (const Row& r : rows) {
        // Only recording rows carry an event; a header has a null pointer and must not be read
        // through it.
        EXPECT_EQ(r.event != nullptr, !r.header);
        EXPECT_FALSE(r.child);
        EXPECT_TRUE(r.all.empty());
    }

    // Measured, the lengths and the end of the footage replace the estimates.
    const std::vector<EventRecord> timed = measured(events);
    const std::vector<Row> after = List::rows(timed, "all", {}, {}, {});
    const EventRecord& saved = *std::find_if(timed.begin(), timed.end(), [](auto& e) { return e.id == id("2024-03-01 12:00:00"); });
    ASSERT_TRUE(saved.dur && saved.clipDurs);
    // Three clips of half a second each. The sum of 1.5 is rounded up to 0:02 in the text below,
    // and the single half second of the sentry recording to 0:01.
    EXPECT_NEAR(*saved.dur, 1.5, 0.01);
    EXPECT_EQ(saved.clipDurs->size(), 3u);
    EXPECT_EQ(List::detail(saved), "Saved \u00B7 3 clips \u00B7 0:02 of footage");
    EXPECT_EQ(List::title(saved), "12:00:00 \u2013 12:02:00");  // the last clip ends half a second in
    const EventRecord& sentry = *std::find_if(timed.begin(), timed.end(), [](auto& e) { return e.id == id("2024-03-01 09:15:00"); });
    EXPECT_EQ(List::detail(sentry), "Sentry \u00B7 0:01");
    // Measuring changes the texts but adds or removes no rows.
    EXPECT_EQ(after.size(), rows.size());
}

TEST_F(BrowserTest, TitleIsOneTimeWhenTheFootageEndsInTheMinuteItBegan) {
    // A measured copy, so the clips can be changed below without touching the standard footage.
    EventRecord loose = measured({Footage::standardEvent("2024-02-10 08:00:00")}).front();
    EXPECT_EQ(List::title(loose), "08:00:00 \u2013 08:01:00");
    loose.clips[1].ts = loose.clips[0].ts;  // both clips start at 08:00:00; the footage ends at 08:00:00.5
    EXPECT_EQ(List::title(loose), "08:00:00");
    loose.clips.resize(1);
    EXPECT_EQ(List::title(loose), "08:00:00");
    // Without clips the start can only come from the record itself. The duration is cleared too,
    // so the text falls back to the estimate, a minute for each of zero clips.
    loose.clips.clear();
    loose.dur.reset();
    EXPECT_EQ(List::title(loose), "08:00:00");
    EXPECT_EQ(List::detail(loose), "~0 min");
}

TEST_F(BrowserTest, ExpandedRecordingsShowTheirClipsAndCameras) {
    const auto& events = Footage::standard().events;
    const QString saved = id("2024-03-01 12:00:00"), sentry = id("2024-03-01 09:15:00");
    const std::vector<EventRecord> timed = measured(events);
    // The third argument holds days, the fourth expanded recordings and the fifth expanded clips.
    // The sentry clip key has no effect here, because the "Saved" filter leaves that recording
    // out.
    const std::vector<Row> rows = List::rows(timed, "Saved", {}, {saved}, {clipKey(saved, 1), clipKey(sentry, 0)});
    // An expanded clip lists the cameras found anywhere in the recording, so the cameras stay the
    // same from clip to clip. Clip 1 has no back file and shows "Back (none)".
    EXPECT_EQ(titles(rows), (QStringList{"#2024-03-01", "12:00:00 \u2013 12:02:00", "12:00:00", "12:01:00", "Front",
                                         "Back (none)", "L Repeater", "12:02:00"}));
    // Clip rows carry the zero-based index of their clip, and camera rows repeat the index of the
    // clip they belong to.
    EXPECT_EQ(rows[2].child, 0);
    EXPECT_EQ(rows[2].detail, "0:01");  // half a second rounds up
    EXPECT_EQ(rows[3].cams, (std::set<Camera>{Camera::front, Camera::leftRepeater}));
    EXPECT_EQ(rows[5].angle, Camera::back);
    EXPECT_EQ(rows[5].child, 1);
    EXPECT_EQ(rows[5].cams, rows[3].cams);
    EXPECT_FALSE(rows[3].fav);
    // Every row of the recording carries its one record, not a copy each: a long recording
    // expanded must not copy all its clips once per row.
    ASSERT_TRUE(rows[1].event);
    EXPECT_EQ(rows[1].event->clips.size(), 3u);
    for (size_t i = 2; i < rows.size(); ++i) EXPECT_EQ(rows[i].event.get(), rows[1].event.get()) << i;

    // A one-clip recording shows the camera rows of its clip directly; unmeasured clips have no length.
    const std::vector<Row> sentryRows = List::rows(events, "Sentry", {}, {}, {clipKey(sentry, 0)});
    EXPECT_EQ(titles(sentryRows), (QStringList{"#2024-03-01", "09:15:00", "Front", "Back", "L Pillar", "L Repeater",
                                               "R Pillar", "R Repeater", "#2024-02-27", "22:40:00"}));
    EXPECT_EQ(sentryRows[7].angle, Camera::rightRepeater);
}

TEST_F(BrowserTest, TabsFollowKindsAndFavourites) {
    const auto& events = Footage::standard().events;
    // Only the selected tab has its count in the title, which keeps the row short; the others give
    // theirs in the tip. The star tab is the exception and shows its count even when not selected.
    std::vector<List::Tab> tabs = List::tabs(events, "all");
    ASSERT_EQ(tabs.size(), 5u);
    QStringList keys, names;
    for (const auto& tab : tabs) keys << tab.key, names << tab.title;
    EXPECT_EQ(keys, (QStringList{"all", "Sentry", "Saved", "Recent", "Clips"}));
    EXPECT_EQ(names, (QStringList{"All 5", "Sentry", "Saved", "Recent", "Clips"}));
    EXPECT_EQ(tabs[1].tip, "Sentry: 2");
    EXPECT_EQ(tabs[1].keyColor, Theme::rec);
    EXPECT_EQ(tabs[2].keyColor, Theme::fg);
    EXPECT_FALSE(tabs[3].keyColor);
    EXPECT_EQ(tabs[0].pad, 18);
    EXPECT_TRUE(tabs[0].selected);

    // The first favourite brings in the star tab right after "All", so every kind moves one place
    // along and the padding drops from 18 to 14.
    List::storeFav(id("2024-02-27 22:40:00"), true);
    tabs = List::tabs(events, "Sentry");
    names.clear();
    for (const auto& tab : tabs) names << tab.title;
    EXPECT_EQ(names, (QStringList{"All", "\u2605 1", "Sentry 2", "Saved", "Recent", "Clips"}));
    EXPECT_EQ(tabs[1].tip, "Favorites: 1");
    EXPECT_EQ(tabs[1].pad, 14);
    EXPECT_TRUE(tabs[2].selected);
    EXPECT_EQ(List::rows(events, "fav", {}, {}, {}).size(), 2u);  // its day and itself
    // Index 6 counts headers as well: today and its recording, 1 March and its two, 27 February,
    // and then the favourite.
    EXPECT_TRUE(List::rows(events, "all", {}, {}, {})[6].fav);

    // Clearing the last favourite stores false, and a "fav" filter falls back to all.
    EXPECT_EQ(List::repairedFilter(events, "fav"), "fav");
    List::storeFav(id("2024-02-27 22:40:00"), false);
    EXPECT_EQ(Defaults::standard().boolean("fav:" + id("2024-02-27 22:40:00")), false);
    // A filter without recordings would leave an empty list, so it is replaced by "all". "Clips"
    // survives with the full footage but not with the recent recording alone.
    EXPECT_EQ(List::repairedFilter(events, "fav"), "all");
    EXPECT_EQ(List::repairedFilter(events, "Clips"), "Clips");
    EXPECT_EQ(List::repairedFilter({Footage::standardEvent("recent")}, "Clips"), "all");
}

// With one kind and no favourite there is nothing to choose between, so the tab list is empty. One
// favourite brings back all three tabs.
TEST_F(BrowserTest, OnlyRecentRecordingsAndNoFavouriteShowNoTabs) {
    const std::vector<EventRecord> recent{Footage::standardEvent("recent")};
    EXPECT_TRUE(List::tabs(recent, "all").empty());
    List::storeFav(recent[0].id, true);
    std::vector<List::Tab> tabs = List::tabs(recent, "all");
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].title, "All 1");
    EXPECT_EQ(tabs[1].title, "\u2605 1");
    EXPECT_EQ(tabs[2].title, "Recent");
    for (const auto& tab : tabs) EXPECT_EQ(tab.pad, 14);
}

TEST_F(BrowserTest, TabButtonsPickTheirKeyAndCanBeReplacedFromTheirOwnClick) {
    const auto& events = Footage::standard().events;
    auto window = hostWindow({300, 120});
    auto* flow = new TabsFlow(window.get());
    flow->setGeometry(8, 8, 276, 100);
    flow->show();
    QStringList picked;
    // The callback names itself to hand itself on to the new buttons, which is why it is a
    // std::function captured by reference. It runs inside the click of a button that it replaces,
    // so that button has to outlast its own handler.
    std::function<void(const QString&)> pick = [&](const QString& key) {
        picked << key;
        List::fillTabs(*flow, List::tabs(events, key), pick);
    };
    List::fillTabs(*flow, List::tabs(events, "all"), pick);
    QList<Btn*> buttons = flow->findChildren<Btn*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_EQ(buttons[2]->title(), "Saved");
    EXPECT_EQ(buttons[2]->style(), Btn::Style::tab);
    EXPECT_EQ(buttons[2]->keyColor(), Theme::fg);
    EXPECT_EQ(buttons[2]->tip, "Saved: 1");
    EXPECT_TRUE(buttons[0]->selected());
    QTest::mouseClick(buttons[2], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(picked, QStringList{"Saved"});
    // Posted events run before the buttons are counted again, so that only the new five remain.
    // The pointers fetched before the click are not used from here on.
    spinPosted();
    buttons = flow->findChildren<Btn*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_EQ(buttons[0]->title(), "All");
    EXPECT_EQ(buttons[2]->title(), "Saved 1");
    EXPECT_TRUE(buttons[2]->selected());
    EXPECT_FALSE(buttons[0]->selected());
    // A wrapped second row: five tabs do not fit on one row of 276.
    EXPECT_GT(flow->contentHeight(), 30);
}

TEST_F(BrowserTest, CalendarCountsFollowTheFilterAndDaysFilterTheRows) {
    const auto& events = Footage::standard().events;
    // Counts are kept by day and then by kind. Under a filter, days without a match are absent
    // altogether and not listed with zero: four days for "all", two for "Sentry".
    const List::DayCounts all = List::dayCounts(events, "all");
    EXPECT_EQ(all.at("2024-03-01"), (std::map<QString, int>{{"Saved", 1}, {"Sentry", 1}}));
    EXPECT_EQ(all.at("2024-02-10"), (std::map<QString, int>{{"Clips", 1}}));
    EXPECT_EQ(all.size(), 4u);
    const List::DayCounts sentry = List::dayCounts(events, "Sentry");
    EXPECT_EQ(sentry.size(), 2u);
    EXPECT_EQ(sentry.at("2024-03-01"), (std::map<QString, int>{{"Sentry", 1}}));

    EXPECT_EQ(titles(List::rows(events, "all", {"2024-03-01", "2024-02-10"}, {}, {})),
              (QStringList{"#2024-03-01", "12:00:00 \u2013 12:02:00", "09:15:00", "#2024-02-10", "08:00:00 \u2013 08:01:00"}));
    // A tab under which a selected day has nothing: the calendar drops the day, and all days list again.
    MiniCalendar calendar;
    calendar.setDays(all);
    calendar.select({"2024-02-10"});
    calendar.setDays(List::dayCounts(events, "Sentry"));
    EXPECT_TRUE(calendar.selected().empty());
    // The emptied selection is passed on as the day filter, which gives two headers and two
    // recordings.
    EXPECT_EQ(List::rows(events, "Sentry", calendar.selected(), {}, {}).size(), 4u);
}

// A clip index asks for the cameras of that clip, no index for those of the whole recording. Valid
// indexes here are 0 to 2, and anything outside gives an empty set. File keys that match no
// camera, such as "fisheye", are skipped.
TEST(RecordingListRows, CamerasInAClipOrAnyClip) {
    const EventRecord& saved = Footage::standardEvent("2024-03-01 12:00:00");
    EXPECT_EQ(List::camerasIn(saved, 1), (std::set<Camera>{Camera::front, Camera::leftRepeater}));
    EXPECT_EQ(List::camerasIn(saved, std::nullopt).size(), 3u);
    EXPECT_TRUE(List::camerasIn(saved, 3).empty());
    EXPECT_TRUE(List::camerasIn(saved, -1).empty());
    EventRecord odd = saved;
    odd.clips[0].files = {{"front", "/a"}, {"fisheye", "/b"}};
    EXPECT_EQ(List::camerasIn(odd, 0), std::set<Camera>{Camera::front});
}

// The row says what opening the recording plays: a clip without a front camera file is left
// out by the player, and so is one measured no longer than the player's skip into it.
TEST(RecordingListText, OnlyTheClipsThatPlayAreCountedAndMeasured) {
    // The time text is made in local time, as is the start below, so the expected titles do not
    // depend on the time zone.
    auto clip = [](double ts, std::map<QString, QString> files) {
        ClipRecord c;
        c.ts = ts;
        c.time = QDateTime::fromMSecsSinceEpoch(qint64(ts)).toString("HH:mm:ss");
        c.files = std::move(files);
        return c;
    };
    const double t0 = QDateTime(QDate(2024, 5, 1), QTime(10, 0)).toMSecsSinceEpoch();
    const std::map<QString, QString> all{{"front", "/f"}, {"back", "/b"}}, noFront{{"back", "/b"}};
    // The lengths run parallel to the clips and keep an entry even for a clip that is left out.
    // Without them the record counts as unmeasured.
    struct Case {
        std::vector<std::map<QString, QString>> files;
        std::optional<std::vector<double>> lengths;
        const char* title;
        const char* detail;
    };
    // In the second case the one playable clip ends at 10:00:10, still in its first minute, so the
    // title is a single time. In the fourth, the 0.04 second clip is dropped from count and sum,
    // giving 2 clips and 2:00, yet the last clip still starts at 10:02 and the title ends at
    // 10:03:00.
    for (const Case& c : {Case{{all, noFront}, std::nullopt, "10:00:00", "Saved \u00B7 ~1 min"},
                          Case{{all, noFront}, std::vector<double>{10, 0}, "10:00:00", "Saved \u00B7 0:10"},
                          Case{{all, all, noFront}, std::vector<double>{60, 30, 0}, "10:00:00 \u2013 10:01:30",
                               "Saved \u00B7 2 clips \u00B7 1:30 of footage"},
                          Case{{all, all, all}, std::vector<double>{60, 0.04, 60}, "10:00:00 \u2013 10:03:00",
                               "Saved \u00B7 2 clips \u00B7 2:00 of footage"},
                          Case{{noFront, noFront}, std::nullopt, "10:00:00", "Saved \u00B7 ~0 min"}}) {
        EventRecord record;
        record.kind = "Saved";
        record.time = "10:00:00";
        // Clips start 60000 ms apart whatever their length, so the end in the title comes from the
        // last playing clip's start plus its length, not from the sum.
        for (size_t i = 0; i < c.files.size(); ++i) record.clips.push_back(clip(t0 + 60000.0 * double(i), c.files[i]));
        if (c.lengths) {
            record.clipDurs = c.lengths;
            record.dur = 0;
            // Only lengths above 0.05 seconds are added, so the total agrees with the clips the
            // list counts.
            for (double d : *c.lengths) *record.dur += d > 0.05 ? d : 0;
        }
        EXPECT_EQ(List::title(record), QString::fromUtf8(c.title)) << c.detail;
        EXPECT_EQ(List::detail(record), QString::fromUtf8(c.detail));
    }
}

TEST(RecordingListRows, FirstSelectableRowAndTheRowOfARecording) {
    const auto& events = Footage::standard().events;
    const QString saved = id("2024-03-01 12:00:00");
    const std::vector<Row> rows = List::rows(events, "all", {}, {saved}, {});
    // Row 0 is a day header, which cannot be selected.
    EXPECT_EQ(List::firstSelectable(rows), 1);
    EXPECT_EQ(List::rowOf(rows, saved), 3);  // the recording row, ahead of its clip rows
    // Clip rows share the id of their recording, so a search by id has to stop at the first match.
    EXPECT_EQ(rows[4].id, saved);
    EXPECT_FALSE(List::rowOf(rows, "nothing"));
    // An empty list gives no row, and neither does an unknown id, so callers must check before
    // using the index.
    EXPECT_FALSE(List::firstSelectable({}));
}
