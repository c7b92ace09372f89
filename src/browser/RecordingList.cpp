/*
 * Turns loaded recordings into what the browser displays: filter tabs, counts per day, a flat list
 * of rows and the wording on them. passes() is the one filter test behind both the day counts and
 * the rows, so the calendar and the list agree on what is shown. rows() flattens the tree of days,
 * recordings, clips and cameras, opening only the levels named in the two expanded sets. Titles
 * and details rest on clipsThatPlay, so clips that are skipped in playback do not add to them.
 * Favourites are read from the stored defaults at each call, so results can change while the
 * recordings stay the same.
 */
#include "browser/RecordingList.h"

#include "browser/ClipTable.h"
#include "browser/EventRow.h"
#include "browser/MiniCalendar.h"
#include "core/EventLoader.h"
#include "kit/Btn.h"
#include "kit/TabsFlow.h"
#include "platform/Defaults.h"
#include "platform/TimeOfDay.h"

#include <QDateTime>
#include <QHash>
#include <QTime>
#include <cmath>

namespace {
const QString middleDot = QStringLiteral(" \u00B7 ");

// "HH:mm:ss" exactly, as a time of day.
std::optional<QTime> parseClock(const QString& text) {
    // The shape is checked by hand before Qt parses it. isDigit() also accepts digits of other
    // scripts, hence the second test against '9'. "24:00:00" has the right shape but is no valid
    // time and is turned away below.
    if (text.size() != 8 || text[2] != u':' || text[5] != u':') return std::nullopt;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!text[i].isDigit() || text[i].unicode() > u'9') return std::nullopt;
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!time.isValid()) return std::nullopt;
    return time;
}

// The end of the footage as "HH:mm:ss" of the last clip that plays, once the clips are
// measured; else that clip's time.
QString endTime(const EventRecord& record, const std::vector<size_t>& plays) {
    if (plays.empty()) return record.time;
    const size_t last = plays.back();
    if (record.dur && record.clipDurs && last < record.clipDurs->size()) {
        // `ts` is in milliseconds and the measured lengths are in seconds. A last clip that starts
        // at 10:02:00 and runs 59.6 s gives 10:02:59, since the fraction is dropped.
        const double ms = record.clips[last].ts + (*record.clipDurs)[last] * 1000;
        return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(ms))).toString(QStringLiteral("HH:mm:ss"));
    }
    const QString time = record.clips[last].time;
    // Not measured yet: the start of the last playing clip stands in for the end, or the
    // recording's own time if the clip has none.
    return time.isEmpty() ? record.time : time;
}

using Shared = std::shared_ptr<const EventRecord>;

Row cameraRow(const Shared& record, int clip, Camera camera, const std::set<Camera>& have) {
    Row row;
    // `have` holds the cameras of this clip only, so a camera that other clips recorded is still
    // listed, marked as having no file here.
    row.title = Cameras::label(camera) + (have.count(camera) ? QString() : QStringLiteral(" (none)"));
    row.event = record;
    row.id = record->id;
    row.child = clip;
    row.cams = have;
    row.angle = camera;
    return row;
}

// `any`: the cameras with a file in any clip of the recording.
void appendCameraRows(std::vector<Row>& rows, const Shared& record, int clip, const std::set<Camera>& any,
                      const QSet<QString>& expandedClips) {
    if (!expandedClips.contains(clipKey(record->id, clip))) return;
    const std::set<Camera> have = RecordingList::camerasIn(*record, clip);
    // Going by the cameras of the whole recording gives each of its opened clips the same rows in
    // the same order, even where a clip lacks a file.
    for (Camera camera : Cameras::allCases)
        if (any.count(camera)) rows.push_back(cameraRow(record, clip, camera, have));
}

Row clipRow(const Shared& shared, int clip) {
    const EventRecord& record = *shared;
    Row row;
    row.title = RecordingList::clockText(record.clips[size_t(clip)].time);
    // The lengths may be absent, shorter than the clip list or zero; the row then has no detail
    // text.
    if (record.clipDurs && clip < int(record.clipDurs->size()) && (*record.clipDurs)[size_t(clip)] > 0)
        row.detail = RecordingList::durText((*record.clipDurs)[size_t(clip)]);
    row.event = shared;
    row.id = record.id;
    row.child = clip;
    row.cams = RecordingList::camerasIn(record, clip);
    return row;
}
}  // namespace

// This order is the order of the tabs, and a kind missing from the list gets no tab of its own.
const QStringList& RecordingList::kinds() {
    static const QStringList list{QStringLiteral("Sentry"), QStringLiteral("Saved"), QStringLiteral("Recent"),
                                  QStringLiteral("Clips")};
    return list;
}

bool RecordingList::isFav(const QString& id) { return Defaults::standard().boolean(favKey(id)).value_or(false); }

void RecordingList::storeFav(const QString& id, bool on) { Defaults::standard().set(favKey(id), on); }

bool RecordingList::passes(const EventRecord& record, const QString& filter) {
    if (filter == u"all") return true;
    if (filter == u"fav") return isFav(record.id);
    // Any filter other than "all" and "fav" is taken as the name of a kind and must match exactly.
    return record.kind == filter;
}

// Keeps a filter only while some recording still matches it. After the last favourite is removed,
// "fav" becomes "all", so the list is not left empty under a tab that has gone.
QString RecordingList::repairedFilter(const std::vector<EventRecord>& events, const QString& filter) {
    if (filter == u"all") return filter;
    for (const EventRecord& record : events)
        if (filter == u"fav" ? isFav(record.id) : record.kind == filter) return filter;
    return QStringLiteral("all");
}

std::vector<RecordingList::Tab> RecordingList::tabs(const std::vector<EventRecord>& events, const QString& filter) {
    std::map<QString, int> byKind;
    int favs = 0;
    for (const EventRecord& record : events) {
        ++byKind[record.kind];
        if (isFav(record.id)) ++favs;
    }
    QStringList present;
    for (const QString& kind : kinds())
        if (byKind.count(kind)) present << kind;
    // With a single kind and no favourites the tabs would all show the same list, so there are
    // none. Three Sentry recordings give no tabs; star one of them and All, the star and Sentry
    // appear.
    if (present.size() <= 1 && favs == 0) return {};

    std::vector<Tab> tabs;
    auto add = [&](const QString& key, const QString& label, int count) {
        Tab tab;
        tab.key = key;
        tab.count = count;
        tab.selected = key == filter;
        // Only the favourites and the selected tab carry their number in the title; the others
        // show it in the tip.
        const bool counted = key == u"fav" || tab.selected;
        tab.title = counted ? label + u' ' + QString::number(count) : label;
        tab.pad = favs == 0 ? 18 : 14;
        if (key == u"Saved" || key == u"Sentry") tab.keyColor = MiniCalendar::color(key);
        tab.tip = (key == u"fav" ? QStringLiteral("Favorites") : label) + QStringLiteral(": ") + QString::number(count);
        tabs.push_back(tab);
    };
    add(QStringLiteral("all"), QStringLiteral("All"), int(events.size()));
    if (favs > 0) add(QStringLiteral("fav"), QStringLiteral("\u2605"), favs);
    for (const QString& kind : present) add(kind, kind, byKind[kind]);
    return tabs;
}

void RecordingList::fillTabs(TabsFlow& flow, const std::vector<Tab>& tabs,
                             const std::function<void(const QString&)>& onPick) {
    for (QWidget* old : flow.arrangedSubviews()) {
        // The click that asked for new tabs may still be running in one of these.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    for (const Tab& tab : tabs) {
        // The button outlives this call, so the callback and the key are copied into the lambda; a
        // reference to `tab` would dangle once the caller's vector is gone.
        auto* button = new Btn(tab.title, Btn::Style::tab, [onPick, key = tab.key] { onPick(key); });
        button->setSelected(tab.selected);
        button->setPad(tab.pad);
        button->setKeyColor(tab.keyColor);
        button->tip = tab.tip;
        flow.addArrangedSubview(button);
    }
    flow.relayout();
}

// Takes no account of selected days, so choosing one day does not empty the others in the
// calendar. Recordings without a date have no day to count under and are left out.
RecordingList::DayCounts RecordingList::dayCounts(const std::vector<EventRecord>& events, const QString& filter) {
    DayCounts counts;
    for (const EventRecord& record : events)
        if (!record.date.isEmpty() && passes(record, filter)) ++counts[record.date][record.kind];
    return counts;
}

std::vector<Row> RecordingList::rows(const std::vector<EventRecord>& events, const QString& filter,
                                     const std::set<QString>& days, const QSet<QString>& expanded,
                                     const QSet<QString>& expandedClips) {
    std::vector<Row> rows;
    QString lastDay;
    for (const EventRecord& record : events) {
        if (!passes(record, filter)) continue;
        // An empty set of days means no restriction, not an empty list.
        if (!days.empty() && !days.count(record.date)) continue;
        // A header is added when the date differs from that of the last recording let through, so
        // days with nothing to show get none. This relies on recordings of one day standing next
        // to each other; a day that came up again later would get a second header.
        if (record.date != lastDay) {
            Row header;
            header.header = true;
            header.title = record.date;
            rows.push_back(header);
            lastDay = record.date;
        }
        // One copy of the record is shared by its own row and its clip and camera rows, so the
        // rows stay valid after `events` changes or goes away.
        const auto shared = std::make_shared<const EventRecord>(record);
        Row row;
        row.title = title(record);
        row.detail = detail(record);
        row.reason = reasonLabel(record);
        row.event = shared;
        row.id = record.id;
        row.fav = isFav(record.id);
        row.clips = int(record.clips.size());
        row.cams = camerasIn(record, std::nullopt);
        // Copied before the row is moved into the list, since row.cams cannot be relied on after
        // that.
        const std::set<Camera> any = row.cams;
        rows.push_back(std::move(row));
        // A recording with one clip has no clip level: its cameras come straight below it, under
        // clip index 0. With no clips at all the set of cameras is empty and nothing is added.
        if (record.clips.size() < 2) {
            appendCameraRows(rows, shared, 0, any, expandedClips);
        } else if (expanded.contains(record.id)) {
            for (int m = 0; m < int(record.clips.size()); ++m) {
                rows.push_back(clipRow(shared, m));
                appendCameraRows(rows, shared, m, any, expandedClips);
            }
        }
    }
    return rows;
}

// Returns indexes into record.clips in rising order, so back() is the last clip that plays. A clip
// needs a front camera file, and if its length is known, more than the skip threshold. A clip not
// yet measured counts as playing.
std::vector<size_t> RecordingList::clipsThatPlay(const EventRecord& record) {
    const double skip = EventLoader::skip().seconds();
    std::vector<size_t> plays;
    for (size_t i = 0; i < record.clips.size(); ++i) {
        if (!record.clips[i].files.count(Cameras::key(Camera::front))) continue;
        // The negated comparison also drops a length that is not a number, which `<= skip` would
        // let through.
        if (record.clipDurs && i < record.clipDurs->size() && !((*record.clipDurs)[i] > skip)) continue;
        plays.push_back(i);
    }
    return plays;
}

QString RecordingList::title(const EventRecord& record) {
    const std::vector<size_t> plays = clipsThatPlay(record);
    const QString start = record.time;
    const QString end = endTime(record, plays);
    // The raw times are compared before formatting. With fewer than two playing clips, or an end
    // equal to the start, the title is a single time instead of a range.
    if (plays.size() < 2 || end == start) return clockText(start);
    return clockText(start) + QStringLiteral(" \u2013 ") + clockText(end);
}

QString RecordingList::detail(const EventRecord& record) {
    const int clips = int(clipsThatPlay(record).size());
    // Until the length is measured it is estimated at one minute per playing clip. Three Sentry
    // clips read "Sentry · 3 clips · ~3 min", and once measured at 605 seconds "Sentry · 3 clips ·
    // 10:05 of footage".
    const QString base = record.dur ? durText(*record.dur) + (clips >= 2 ? QStringLiteral(" of footage") : QString())
                                    : u'~' + QString::number(clips) + QStringLiteral(" min");
    const QString kind = record.kind == u"Clips" ? QString() : record.kind + middleDot;
    if (clips < 2) return kind + base;
    return kind + QString::number(clips) + QStringLiteral(" clips") + middleDot + base;
}

// The tests run from specific to general, and the first match wins. The two known sentry reasons
// must come before the plain "sentry" prefix, which would otherwise show them as stripped raw
// text.
QString RecordingList::reasonLabel(const EventRecord& record) {
    if (!record.trigger) return {};
    // A copy, because remove() and replace() below change the string in place.
    QString reason = record.trigger->reason;
    if (reason.startsWith(u"user_interaction")) return QStringLiteral("dashcam pressed");
    if (reason.contains(u"alarm")) return QStringLiteral("alarm triggered");
    for (const char* word : {"collision", "crash", "accident", "impact"})
        if (reason.contains(QLatin1String(word))) return QStringLiteral("collision detected");
    if (reason == u"sentry_aware_object_detection") return QStringLiteral("activity nearby");
    if (reason.startsWith(u"sentry_aware_accel")) return QStringLiteral("bump detected");
    if (reason.startsWith(u"sentry"))
        return reason.remove(QStringLiteral("sentry_aware_")).remove(QStringLiteral("sentry_")).replace(u'_', u' ');
    if (reason.isEmpty()) return record.kind.toLower();
    return reason.replace(u'_', u' ');
}

QString RecordingList::durText(double seconds) {
    // Rounding to whole seconds before splitting avoids a "0:60": 59.6 becomes 60 and reads
    // "1:00". 3725 reads "1:02:05". Negative, infinite or undefined lengths read "0:00".
    const long long n = std::isfinite(seconds) && seconds > 0 ? std::llround(seconds) : 0;
    if (n < 3600) return QString::asprintf("%lld:%02lld", n / 60, n % 60);
    return QString::asprintf("%lld:%02lld:%02lld", n / 3600, n % 3600 / 60, n % 60);
}

// Without a clip index this is the union over all clips. An index out of range gives an empty set,
// which rows() relies on for recordings without clips, and file keys that name no known camera are
// passed over.
std::set<Camera> RecordingList::camerasIn(const EventRecord& record, std::optional<int> clip) {
    std::set<Camera> cameras;
    auto addFiles = [&](const ClipRecord& c) {
        for (const auto& [key, path] : c.files)
            if (const auto camera = Cameras::from(key)) cameras.insert(*camera);
    };
    if (!clip) {
        for (const ClipRecord& c : record.clips) addFiles(c);
    } else if (*clip >= 0 && *clip < int(record.clips.size())) {
        addFiles(record.clips[size_t(*clip)]);
    }
    return cameras;
}

QString RecordingList::clockText(const QString& time) {
    const auto parsed = parseClock(time);
    // Text that is no clock time is returned as it is and stays out of the memo, which is what
    // keeps the memo within the number of seconds in a day.
    if (!parsed) return time;
    // Writing a time through a format costs microseconds and every rebuild of a big list asks
    // for thousands; a day has at most 86,400 of them. One memo per thread keeps this pure.
    thread_local QHash<QString, QString> written;
    const auto known = written.constFind(time);
    if (known != written.constEnd()) return *known;
    return *written.insert(time, TimeOfDay::text(*parsed));
}

std::optional<int> RecordingList::firstSelectable(const std::vector<Row>& rows) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].header) return int(i);
    return std::nullopt;
}

// Clip and camera rows carry the id of their recording too. rows() puts the recording's own row
// ahead of them, so the first match is that one.
std::optional<int> RecordingList::rowOf(const std::vector<Row>& rows, const QString& id) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].header && rows[i].id == id) return int(i);
    return std::nullopt;
}

void RecordingList::flagFsd(const std::vector<Row>& rows, const QSet<QString>& before, const QSet<QString>& after,
                            ClipTable& table) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // Only recordings whose membership differs between the two sets are touched, so the table
        // need not be rebuilt when the scan reports new results.
        if (!row.isRecording() || before.contains(row.id) == after.contains(row.id)) continue;
        // The cast gives null when there is no view for the row or it is of another type, and the
        // row is then passed over.
        if (auto* view = dynamic_cast<EventRow*>(table.rowView(int(i)))) view->setFsd(after.contains(row.id));
    }
}
