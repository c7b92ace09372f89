// The recordings table's answers, its disclosures, what a pick does and the row menu.
#include "app/RecordingsPanel.h"

#include "app/NativeApp.h"
#include "browser/ClipProgress.h"
#include "browser/EventRow.h"
#include "browser/RecordingList.h"
#include "browser/RowCells.h"
#include "browser/RowMenu.h"
#include "platform/Desktop.h"

#include <QCursor>

namespace {
// Where that row is now: the list may have been rebuilt (a batch of clip lengths) while the
// menu was open.
std::optional<int> find(const std::vector<Row>& rows, const Row& row) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (r.id == row.id && r.header == row.header && r.child == row.child && r.angle == row.angle) return int(i);
    }
    return std::nullopt;
}

// The file is selected in the file manager, never opened.
void reveal(const Row& row) {
    if (const std::optional<QString> path = RowMenu::revealPath(row)) Desktop::reveal({*path});
}
}  // namespace

int RecordingsPanel::numberOfRows() const { return int(rows_.size()); }

bool RecordingsPanel::shouldSelectRow(int row) const { return RowCells::selectable(rows_[size_t(row)]); }

qreal RecordingsPanel::heightOfRow(int row) const { return RowCells::height(rows_[size_t(row)]); }

TableRow* RecordingsPanel::rowViewForRow(int row) { return RowCells::rowView(rows_[size_t(row)], fsdEvents_); }

QWidget* RecordingsPanel::viewForRow(int row) {
    const QPointer<RecordingsPanel> self(this);
    RowCells::Context context;
    context.expanded = expanded_;
    context.expandedClips = expandedClips_;
    context.onFav = [self](const QString& id, bool fav) {
        if (self) self->setFav(id, fav);
    };
    context.onToggleExpand = [self](const QString& id) {
        if (self) self->toggleExpand(id);
    };
    context.onToggleClip = [self](const QString& key) {
        if (self) self->toggleClip(key);
    };
    context.loadedID = app_.screen().loadedID();
    context.loadedCount = app_.screen().loadedCount();
    context.shownClip = shownClip_;
    context.progress = rowProgress_;
    return RowCells::cell(rows_[size_t(row)], context);
}

void RecordingsPanel::toggleExpand(const QString& id) {
    if (!expanded_.remove(id)) expanded_.insert(id);
    rebuildList(app_.screen().currentEventID());
}

void RecordingsPanel::expand(const QSet<QString>& recordings, const QSet<QString>& clips) {
    expanded_ = recordings;
    expandedClips_ += clips;
}

void RecordingsPanel::toggleClip(const QString& key) {
    if (!expandedClips_.remove(key)) expandedClips_.insert(key);
    rebuildList(app_.screen().currentEventID());
}

void RecordingsPanel::selectedRowPressed(int row) {
    if (row == table_->selectedRow() && rows_[size_t(row)].event && app_.screen().loadedID() != rows_[size_t(row)].id)
        selectionDidChange();
}

void RecordingsPanel::selectionDidChange() {
    const int index = table_->selectedRow();
    if (suppressSelect_ || index < 0) return;
    const Row row = rows_[size_t(index)];  // opening rebuilds the rows
    RecordingScreen& screen = app_.screen();
    // Only the recording on screen can be sought in; its clips are found on the timeline by
    // their start, since the build leaves out clips it cannot use.
    const RowCells::Pick pick = RowCells::pickFor(row, screen.currentEventID(), [&screen, &row](int clip) {
        return screen.loadedID() == row.id ? screen.slotForClip(clip) : std::nullopt;
    });
    switch (pick.kind) {
    case RowCells::Pick::Kind::nothing:
        return;
    case RowCells::Pick::Kind::seek:
        screen.seekToSlot(*pick.slot);
        if (pick.camera) app_.setMainCamera(*pick.camera);
        return;
    case RowCells::Pick::Kind::open:
        // A recording row starts at its own start point: a clip left pending by an earlier open
        // (one superseded, or whose clip the build left out) must not carry over to it.
        app_.load(*row.event, pick.setsPending ? pick.clip : std::nullopt,
                  pick.setsPending ? pick.camera : std::nullopt);
        return;
    }
}

void RecordingsPanel::clipMenu(int index) {
    if (index < 0 || index >= int(rows_.size())) return;
    const Row row = rows_[size_t(index)];
    const QPointer<RecordingsPanel> self(this);
    RowMenu::Actions actions;
    actions.open = [self, row] {
        if (!self) return;
        const std::optional<int> now = find(self->rows_, row);
        if (!now) return;
        if (*now == self->table_->selectedRow())
            self->selectedRowPressed(*now);
        else
            self->table_->selectRow(*now);
    };
    actions.setFav = [self, id = row.id](bool fav) {
        if (self) self->setFav(id, fav);
    };
    actions.reveal = [row] { reveal(row); };
    RowMenu::show(row, QCursor::pos(), actions);
}

void RecordingsPanel::revealClip(int index) {
    if (index >= 0 && index < int(rows_.size())) reveal(rows_[size_t(index)]);
}
