// The recordings list in the sidebar: tabs, calendar counts and rows rebuilt from the open
// folder's records, favourites, self-driving marks and the clip-length probe.
#include "app/NativeApp.h"

#include "browser/MiniCalendar.h"
#include "browser/RecordingList.h"
#include "kit/TabsFlow.h"

void NativeApp::rebuildList(const std::optional<QString>& keeping) {
    const QPointer<NativeApp> self(this);
    filter = RecordingList::repairedFilter(allEvents, filter);
    RecordingList::fillTabs(*tabsStack, RecordingList::tabs(allEvents, filter), [self](const QString& key) {
        if (self) self->setFilter(key);
    });

    calendar->setDays(RecordingList::dayCounts(allEvents, filter));
    calHeightC = calendar->wantedHeight();
    relayout();

    // Every record, whatever the filter: the days are the folder's. It may report at once,
    // against the rows still shown.
    fsdScan.onChange = [self](const QSet<QString>& days, const QSet<QString>& events) {
        if (self) self->fsdChanged(days, events);
    };
    fsdScan.start(allEvents);

    rows = RecordingList::rows(allEvents, filter, calendar->selected(), expanded, expandedClips);
    suppressSelect = true;
    table->reloadData();
    // A selection the recording is not listed for is cleared: the row now at its index is
    // another one, and a later pick of that row would change nothing and open nothing.
    const std::optional<QString> target = keeping ? keeping : currentEventID;
    const std::optional<int> row = target ? RecordingList::rowOf(rows, *target) : std::nullopt;
    table->selectRow(row.value_or(-1));
    suppressSelect = false;
}

void NativeApp::selectFirst() {
    if (const std::optional<int> row = RecordingList::firstSelectable(rows)) table->selectRow(*row);
}

bool NativeApp::isFav(const QString& id) { return RecordingList::isFav(id); }

void NativeApp::setFav(const QString& id, bool on) {
    RecordingList::storeFav(id, on);
    rebuildList(id);
}

void NativeApp::setFilter(const QString& key) {
    filter = key;
    rebuildList(std::nullopt);
}

void NativeApp::fsdChanged(const QSet<QString>& days, const QSet<QString>& events) {
    calendar->setFsdDays(days);
    const QSet<QString> before = fsdEvents;
    fsdEvents = events;
    RecordingList::flagFsd(rows, before, fsdEvents, *table);
}

void NativeApp::computeDurations() {
    // A batch of an older probe never arrives here (the probe drops it), so its indexes are
    // those of the records now listed.
    durations.onFlush = [this](const DurationProbe::Batch& batch) {
        DurationProbe::apply(allEvents, batch);
        rebuildList(currentEventID);
    };
    durations.start(allEvents);
}
