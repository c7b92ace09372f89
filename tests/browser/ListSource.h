/*
 * Feeds a ClipTable in tests from plain fields that a test can set directly. A change to the
 * events, filter or expansion sets shows only after rebuild(), which makes the rows anew, reloads
 * the table and restores the selection. Selections come back through selectionDidChange(), which
 * records the resulting pick and updates the current event.
 */
#pragma once
#include "browser/ClipProgress.h"
#include "browser/ClipTable.h"
#include "browser/EventRow.h"
#include "browser/RecordingList.h"
#include "browser/RowCells.h"

#include <QSet>
#include <vector>

// The list's side of the table as the controller answers it: rows from the list model, cells
// and row views from RowCells, selection as RowCells::pickFor decides. Records what it was
// asked to do.
struct ListSource : ClipTableSource {
    std::vector<EventRecord> events;
    std::vector<Row> rows;
    QString filter = "all";
    QSet<QString> expanded, expandedClips, fsdEvents;
    std::optional<QString> currentEventID, loadedID;
    int loadedCount = 0, shownClip = 0;
    std::optional<int> slots;  // clips on the engine's timeline; none without an engine
    // True while rebuild() runs: selection changes are then counted but lead to no pick.
    bool suppressSelect = false;
    ClipProgress progress;
    // Not owned. Must be set before rebuild() is called.
    ClipTable* table = nullptr;

    std::vector<RowCells::Pick> picks;  // what selections asked for
    std::optional<int> pendingClip;
    std::optional<Camera> pendingCam;
    int selectionChanges = 0;
    int rowViewsMade = 0;

    // Selects the row of keeping if given, else that of the current event. If the filter hides
    // that row, nothing is selected here.
    void rebuild(std::optional<QString> keeping = std::nullopt) {
        rows = RecordingList::rows(events, filter, {}, expanded, expandedClips);
        // Reloading and selecting again can report a selection change, which would otherwise be
        // recorded as a pick.
        suppressSelect = true;
        table->reloadData();
        const std::optional<QString> target = keeping ? keeping : currentEventID;
        if (target) {
            if (const auto row = RecordingList::rowOf(rows, *target)) table->selectRow(*row);
        }
        suppressSelect = false;
    }

    int numberOfRows() const override { return int(rows.size()); }
    bool shouldSelectRow(int row) const override { return RowCells::selectable(rows[size_t(row)]); }
    qreal heightOfRow(int row) const override { return RowCells::height(rows[size_t(row)]); }
    TableRow* rowViewForRow(int row) override {
        ++rowViewsMade;
        return RowCells::rowView(rows[size_t(row)], fsdEvents);
    }
    QWidget* viewForRow(int row) override {
        RowCells::Context context;
        context.expanded = expanded;
        context.expandedClips = expandedClips;
        context.onFav = [this](const QString& id, bool fav) {
            RecordingList::storeFav(id, fav);
            rebuild(id);
        };
        context.onToggleExpand = [this](const QString& id) {
            // QSet::remove returns true if the id was there, so one line closes an open event and
            // opens a closed one.
            if (!expanded.remove(id)) expanded.insert(id);
            rebuild();
        };
        context.onToggleClip = [this](const QString& key) {
            if (!expandedClips.remove(key)) expandedClips.insert(key);
            rebuild();
        };
        context.loadedID = loadedID;
        context.loadedCount = loadedCount;
        context.shownClip = shownClip;
        // The cell gets a pointer to progress and callbacks that capture this, so the source must
        // outlive the cells it makes.
        context.progress = &progress;
        return RowCells::cell(rows[size_t(row)], context);
    }
    void selectionDidChange() override {
        ++selectionChanges;
        if (suppressSelect || table->selectedRow() < 0) return;
        const Row& row = rows[size_t(table->selectedRow())];
        const RowCells::Pick pick = RowCells::pickFor(row, currentEventID, slots);
        if (pick.kind == RowCells::Pick::Kind::nothing) return;
        picks.push_back(pick);
        // A seek is recorded, but the current event and the pending clip stay as they were.
        if (pick.kind == RowCells::Pick::Kind::seek) return;
        if (pick.setsPending) {
            pendingClip = pick.clip;
            pendingCam = pick.camera;
        }
        // Set only now, because pickFor() has to compare the row with the event that was current
        // before.
        currentEventID = row.id;
    }
};
