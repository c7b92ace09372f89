#pragma once
#include "browser/Row.h"
#include "core/EventRecord.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

class ClipTable;
class TabsFlow;

// The model behind the sidebar: the controller's list state (its records, newest first, the
// filter, the expansion sets and the calendar's day selection) turned into filter tabs,
// per-day counts for the calendar and the rows of the table; plus the list's texts and the
// favourites, which are user defaults ("fav:" + id). Main thread only, except the pure text
// and row functions, which touch no shared state.
class RecordingList {
public:
    // Per day key ("yyyy-MM-dd"), per kind, the number of recordings.
    using DayCounts = std::map<QString, std::map<QString, int>>;

    // The recording kinds that get tabs, in tab order.
    static const QStringList& kinds();

    static QString favKey(const QString& id) { return QStringLiteral("fav:") + id; }
    static bool isFav(const QString& id);
    // Stores the flag; clearing stores false, the key is never removed.
    static void storeFav(const QString& id, bool on);

    // Whether a record is listed under the filter: "all", "fav" or a kind.
    static bool passes(const EventRecord& record, const QString& filter);
    // The filter with a "fav" filter without favourites, or a kind no record has, made "all".
    static QString repairedFilter(const std::vector<EventRecord>& events, const QString& filter);

    struct Tab {
        QString key;    // "all", "fav" or a kind
        QString title;  // the label, with its count on the favourites and the selected tab
        QString tip;
        int count = 0;
        bool selected = false;
        qreal pad = 18;
        std::optional<QColor> keyColor;
    };
    // The tabs for a repaired filter; none when only one kind is present and nothing is a
    // favourite.
    static std::vector<Tab> tabs(const std::vector<EventRecord>& events, const QString& filter);
    // Replaces every button of `flow` by one tab-style button per tab; a click calls `onPick`
    // with the tab's key. Safe to call from a tab's own click.
    static void fillTabs(TabsFlow& flow, const std::vector<Tab>& tabs,
                         const std::function<void(const QString& key)>& onPick);

    // Counts of the records that pass the filter and have a date.
    static DayCounts dayCounts(const std::vector<EventRecord>& events, const QString& filter);

    // The table's rows: a header per day, a row per recording that passes the filter and lies
    // on a selected day (every day while `days` is empty), its clip rows when its id is in
    // `expanded` and the camera rows of every clip whose key is in `expandedClips`.
    static std::vector<Row> rows(const std::vector<EventRecord>& events, const QString& filter,
                                 const std::set<QString>& days, const QSet<QString>& expanded,
                                 const QSet<QString>& expandedClips);
    // The clips of a record the player will play, by index: those with a front camera file,
    // and once they are measured those longer than the player's skip into each clip. The row
    // counts and measures only these, so it says what opening the recording shows.
    static std::vector<size_t> clipsThatPlay(const EventRecord& record);
    // The recording row's two texts.
    static QString title(const EventRecord& record);
    static QString detail(const EventRecord& record);

    // Why the recording was saved, in words; empty without a trigger.
    static QString reasonLabel(const EventRecord& record);
    // Whole seconds, rounded half away from zero: "0:58", "11:40", "1:00:00". Anything not a
    // finite length of 0 or more reads 0:00.
    static QString durText(double seconds);
    // The cameras with a file in one clip, or in any clip when `clip` is absent; an index
    // outside the clips gives none.
    static std::set<Camera> camerasIn(const EventRecord& record, std::optional<int> clip);
    // "HH:mm:ss" shown as the user's locale writes a time of day (`TimeOfDay`, "12:30:05 PM");
    // any other text unchanged.
    static QString clockText(const QString& time);

    // The first row that is not a day header (what the list selects after an open).
    static std::optional<int> firstSelectable(const std::vector<Row>& rows);
    // The first row of that recording: its recording row.
    static std::optional<int> rowOf(const std::vector<Row>& rows, const QString& id);
    // Sets the self-driving mark of the live row views of recording rows whose id is in
    // exactly one of the two sets; rows without a view get it when their view is made.
    static void flagFsd(const std::vector<Row>& rows, const QSet<QString>& before,
                        const QSet<QString>& after, ClipTable& table);
};
