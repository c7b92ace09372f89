// The controller's answers to the recordings table, its disclosures and what a pick does.
#include "app/NativeApp.h"

#include "browser/ClipProgress.h"
#include "browser/EventRow.h"
#include "browser/RecordingList.h"
#include "browser/RowCells.h"
#include "player/PlaybackEngine.h"

int NativeApp::numberOfRows() const { return int(rows.size()); }

bool NativeApp::shouldSelectRow(int row) const { return RowCells::selectable(rows[size_t(row)]); }

qreal NativeApp::heightOfRow(int row) const { return RowCells::height(rows[size_t(row)]); }

TableRow* NativeApp::rowViewForRow(int row) { return RowCells::rowView(rows[size_t(row)], fsdEvents); }

QWidget* NativeApp::viewForRow(int row) {
    const QPointer<NativeApp> self(this);
    RowCells::Context context;
    context.expanded = expanded;
    context.expandedClips = expandedClips;
    context.onFav = [self](const QString& id, bool fav) {
        if (self) self->setFav(id, fav);
    };
    context.onToggleExpand = [self](const QString& id) {
        if (self) self->toggleExpand(id);
    };
    context.onToggleClip = [self](const QString& key) {
        if (self) self->toggleClip(key);
    };
    context.loadedID = loadedID;
    context.loadedCount = loadedCount;
    context.shownClip = shownClip;
    context.progress = rowProgress;
    return RowCells::cell(rows[size_t(row)], context);
}

void NativeApp::toggleExpand(const QString& id) {
    if (!expanded.remove(id)) expanded.insert(id);
    rebuildList(currentEventID);
}

void NativeApp::toggleClip(const QString& key) {
    if (!expandedClips.remove(key)) expandedClips.insert(key);
    rebuildList(currentEventID);
}

void NativeApp::followClip(int clip) {
    if (clip == shownClip) return;
    shownClip = clip;
    rowProgress->setAt(clip);
    rowProgress->write();
}

void NativeApp::selectedRowPressed(int row) {
    if (row == table->selectedRow() && rows[size_t(row)].event && loadedID != rows[size_t(row)].id)
        selectionDidChange();
}

void NativeApp::selectionDidChange() {
    const int index = table->selectedRow();
    if (suppressSelect || index < 0) return;
    const Row row = rows[size_t(index)];  // opening rebuilds the rows
    // Only the recording on screen can be sought in; its clips are found on the timeline by
    // their start, since the build leaves out clips it cannot use.
    const RowCells::Pick pick = RowCells::pickFor(row, currentEventID, [this, &row](int clip) {
        return engine && loadedID == row.id ? slotForClip(clip) : std::nullopt;
    });
    switch (pick.kind) {
    case RowCells::Pick::Kind::nothing:
        return;
    case RowCells::Pick::Kind::seek:
        engine->seek(engine->timeline().slots[size_t(*pick.slot)].startSec());
        if (pick.camera) setMainCamera(*pick.camera);
        return;
    case RowCells::Pick::Kind::open:
        // A recording row starts at its own start point: a clip left pending by an earlier open
        // (one superseded, or whose clip the build left out) must not carry over to it.
        pendingClip = pick.setsPending ? pick.clip : std::nullopt;
        pendingCam = pick.setsPending ? pick.camera : std::nullopt;
        currentEventID = row.id;
        load(*row.event);
        return;
    }
}
