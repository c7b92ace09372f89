#pragma once
#include "app/OwnedViews.h"
#include "browser/ClipTable.h"
#include "browser/DurationProbe.h"
#include "browser/Row.h"
#include "core/EventRecord.h"
#include "core/FSDDays.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

class ClipProgress;
class MiniCalendar;
class NativeApp;
class QScrollArea;
class TabsFlow;

// The recordings list in the sidebar: the open folder's records, the filter tabs, the month
// calendar, the rows of the table (its source), the favourites, the self-driving marks, the clip
// lengths measured in the background, the row menu and the clip marker in the shown
// recording's row. A pick opens a recording, or moves within the one on screen, through the
// controller. Main thread only.
class RecordingsPanel : public QObject, public ClipTableSource {
    Q_OBJECT
public:
    explicit RecordingsPanel(NativeApp& app);
    ~RecordingsPanel() override;

    // The views the sidebar places.
    TabsFlow* tabsStack() const { return tabsStack_; }
    MiniCalendar* calendar() const { return calendar_; }
    QScrollArea* listScroll() const { return listScroll_; }
    ClipTable* table() const { return table_; }
    // The clip marker in the shown recording's row.
    ClipProgress* rowProgress() const { return rowProgress_; }

    // The recordings of the open folder, newest first.
    const std::vector<EventRecord>& allEvents() const { return allEvents_; }
    // A scanned folder's records replace the list's: the list is rebuilt, keeping no row, and
    // the clips without a length are measured.
    void setAllEvents(std::vector<EventRecord> events);
    // "all", "fav" or a recording kind.
    const QString& filter() const { return filter_; }
    // What the table shows.
    const std::vector<Row>& rows() const { return rows_; }
    // Recordings on which self-driving was used.
    const QSet<QString>& fsdEvents() const { return fsdEvents_; }
    // The clip the marker shows.
    int shownClip() const { return shownClip_; }

    // Rebuilds tabs, calendar and rows, reloads the table and selects the recording row of
    // `keeping` (else of the current recording) without opening anything.
    void rebuildList(const std::optional<QString>& keeping);
    // Selects the first row that is not a day header, which opens its recording.
    void selectFirst();
    static bool isFav(const QString& id);
    void setFav(const QString& id, bool on);
    void setFilter(const QString& key);
    // What the self-driving-days scan reports.
    void fsdChanged(const QSet<QString>& days, const QSet<QString>& events);
    // Measures the clips of the records without a length in the background; each batch of
    // lengths goes to durationsMeasured().
    void computeDurations();
    // A batch of the current probe: its lengths go into the records and the list is rebuilt.
    void durationsMeasured(const DurationProbe::Batch& batch);
    void toggleExpand(const QString& id);
    // Shows the clip rows of exactly `recordings`, and the camera rows of `clips` besides those
    // already shown; the caller rebuilds the list.
    void expand(const QSet<QString>& recordings, const QSet<QString>& clips);
    void toggleClip(const QString& key);
    // The clip now playing in the shown recording, for its row's marker.
    void followClip(int clip);

    // The row menu at the pointer; none for a day header.
    void clipMenu(int row);
    // Selects one footage file of the row's recording in the file manager.
    void revealClip(int row);

    // The table's source.
    int numberOfRows() const override;
    bool shouldSelectRow(int row) const override;
    qreal heightOfRow(int row) const override;
    TableRow* rowViewForRow(int row) override;
    QWidget* viewForRow(int row) override;
    // Opens the picked recording, or seeks within the one shown for one of its clip rows.
    void selectionDidChange() override;
    // Picks the selected row again when its recording is not the one shown: the list may have
    // selected it by itself (a favourite marked), or its open failed.
    void selectedRowPressed(int row) override;

private:
    NativeApp& app_;
    OwnedViews made_;
    TabsFlow* const tabsStack_;
    MiniCalendar* const calendar_;
    ClipTable* const table_;
    QScrollArea* const listScroll_;  // around the table
    ClipProgress* const rowProgress_;
    std::vector<EventRecord> allEvents_;
    QString filter_ = QStringLiteral("all");
    std::vector<Row> rows_;
    QSet<QString> expanded_;       // recordings showing their clip rows
    QSet<QString> expandedClips_;  // clip keys showing their camera rows
    bool suppressSelect_ = false;  // the list is reselecting its own row
    FSDDays fsdScan_;
    QSet<QString> fsdEvents_;
    DurationProbe durations_;  // its generation is the list's duration token
    int shownClip_ = 0;
};
