// The recordings list: tabs, calendar counts and rows rebuilt from the open folder's records,
// favourites, self-driving marks and the clip-length probe.
#include "app/RecordingsPanel.h"

#include "app/NativeApp.h"
#include "browser/ClipProgress.h"
#include "browser/MiniCalendar.h"
#include "browser/RecordingList.h"
#include "kit/TabsFlow.h"
#include "kit/ThinScroller.h"

#include <QScrollArea>
#include <QScrollBar>

RecordingsPanel::RecordingsPanel(NativeApp& app)
    : app_(app),
      tabsStack_(made_(new TabsFlow)),
      calendar_(made_(new MiniCalendar)),
      table_(made_(new ClipTable)),
      listScroll_(made_(new QScrollArea)),
      rowProgress_(made_(new ClipProgress)) {
    tabsStack_->spacing = 2;
    // Hidden until it has days.
    calendar_->hide();
    calendar_->onResize = [this] { app_.chrome().setCalHeightC(calendar_->wantedHeight()); };
    calendar_->onChange = [this] {
        rebuildList(std::nullopt);
        listScroll_->verticalScrollBar()->setValue(0);
    };
    listScroll_->setFrameShape(QFrame::NoFrame);
    listScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll_->setVerticalScrollBar(new ThinScroller);
    listScroll_->setWidgetResizable(true);
    listScroll_->setWidget(table_);
    // Neither the scroll area nor the table draws a background: the panel shows through.
    listScroll_->viewport()->setAutoFillBackground(false);
    table_->setAutoFillBackground(false);
    table_->setSource(this);
    table_->onContext = [this](int row) { clipMenu(row); };
    fsdScan_.onChange = [this](const QSet<QString>& days, const QSet<QString>& events) { fsdChanged(days, events); };
    durations_.onFlush = [this](const DurationProbe::Batch& batch) { durationsMeasured(batch); };
}

RecordingsPanel::~RecordingsPanel() { made_.deleteAll(); }

void RecordingsPanel::setAllEvents(std::vector<EventRecord> events) {
    allEvents_ = std::move(events);
    rebuildList(std::nullopt);
    computeDurations();
}

void RecordingsPanel::rebuildList(const std::optional<QString>& keeping) {
    filter_ = RecordingList::repairedFilter(allEvents_, filter_);
    RecordingList::fillTabs(*tabsStack_, RecordingList::tabs(allEvents_, filter_),
                            [self = QPointer<RecordingsPanel>(this)](const QString& key) {
                                if (self) self->setFilter(key);
                            });

    calendar_->setDays(RecordingList::dayCounts(allEvents_, filter_));
    app_.chrome().setCalHeightC(calendar_->wantedHeight());

    // Every record, whatever the filter: the days are the folder's. It may report at once,
    // against the rows still shown.
    fsdScan_.start(allEvents_);

    rows_ = RecordingList::rows(allEvents_, filter_, calendar_->selected(), expanded_, expandedClips_);
    suppressSelect_ = true;
    table_->reloadData();
    // A selection the recording is not listed for is cleared: the row now at its index is
    // another one, and a later pick of that row would change nothing and open nothing.
    const std::optional<QString> target = keeping ? keeping : app_.screen().currentEventID();
    const std::optional<int> row = target ? RecordingList::rowOf(rows_, *target) : std::nullopt;
    table_->selectRow(row.value_or(-1));
    suppressSelect_ = false;
}

void RecordingsPanel::selectFirst() {
    if (const std::optional<int> row = RecordingList::firstSelectable(rows_)) table_->selectRow(*row);
}

bool RecordingsPanel::isFav(const QString& id) { return RecordingList::isFav(id); }

void RecordingsPanel::setFav(const QString& id, bool on) {
    RecordingList::storeFav(id, on);
    rebuildList(id);
}

void RecordingsPanel::setFilter(const QString& key) {
    filter_ = key;
    rebuildList(std::nullopt);
}

void RecordingsPanel::fsdChanged(const QSet<QString>& days, const QSet<QString>& events) {
    calendar_->setFsdDays(days);
    const QSet<QString> before = fsdEvents_;
    fsdEvents_ = events;
    RecordingList::flagFsd(rows_, before, fsdEvents_, *table_);
}

void RecordingsPanel::computeDurations() { durations_.start(allEvents_); }

void RecordingsPanel::durationsMeasured(const DurationProbe::Batch& batch) {
    // A batch of an older probe never arrives here (the probe drops it), so its indexes are
    // those of the records now listed.
    DurationProbe::apply(allEvents_, batch);
    rebuildList(app_.screen().currentEventID());
}

void RecordingsPanel::followClip(int clip) {
    if (clip == shownClip_) return;
    shownClip_ = clip;
    rowProgress_->setAt(clip);
    rowProgress_->write();
}
