#pragma once
#include "core/Core.h"
#include "edit/EditState.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

struct EventTimeline;

// The cut editor's state of the open recording, without widgets: the edit mode and selection
// fields, the base camera and the undo history, and the rules that derive kept pieces from
// cuts. The edit's lists themselves live in the timeline view; operations that need them take
// the current state and answer the state to put back. Main thread only.
class EditModel {
public:
    static constexpr int historyLimit = 50;

    struct Held {
        Camera cam;
        double t;  // playhead time when the hold began
    };

    bool editMode = false;
    std::optional<TimeRange> selRange;      // mirrored in the timeline's selection
    std::optional<Held> held;               // a camera held for a cut
    std::optional<double> liveEnd;          // end of a live cut in progress
    Camera mainBase = Camera::front;        // the camera the edit stays on
    std::optional<Camera> viewOverride;     // shown instead of the edit's camera (pin preview)
    int selInc = -1;                        // selected motion incident, -1 for none

    const std::vector<EditState>& history() const { return history_; }    // oldest first
    const std::vector<EditState>& redoStack() const { return redoStack_; }

    // Back to a fresh recording's state: front base camera, no preview, hold or selection, and
    // empty undo and redo stacks. The caller puts `EditState{}` into the timeline.
    void reset();

    // Records `current` as one undo state before a change; empties the redo stack and keeps at
    // most `historyLimit` states.
    void pushHistory(const EditState& current);
    // The state to show after one step back (forward), with `current` moved onto the other
    // stack; nullopt, changing nothing, when there is nothing to undo (redo).
    std::optional<EditState> undo(const EditState& current);
    std::optional<EditState> redo(const EditState& current);
    // The Edit menu's Undo and Redo: as above, in edit mode only.
    std::optional<EditState> menuUndo(const EditState& current);
    std::optional<EditState> menuRedo(const EditState& current);

    // The stored edit of recording `id` under "edit:" + id in the user defaults: written when
    // it differs from the default, removed otherwise. Nothing happens without an id. What is
    // written is the edit stored at the time (another copy of the program may have saved one)
    // with this model's changes since it last read or saved that recording's edit: cuts made or
    // restored, switches set or dropped.
    void saveEdit(const std::optional<QString>& id, const EditState& current);
    // The stored edit read over `current`; nullopt, changing nothing, when there is no stored
    // dictionary (or no id). Bad pairs are skipped and badly shaped lists ignored; once a
    // dictionary was found `mainBase` becomes the first switch's camera.
    std::optional<EditState> loadEdit(const std::optional<QString>& id, const EditState& current);
    static QString editKey(const QString& id);

    // The derived values take the recording's length, or nullopt while no recording is loaded
    // (then there is nothing to keep).

    // The complement of `cuts` within [0, total], in time order. A piece is kept only when it
    // is longer than `minGap`; overlapping or touching cuts leave nothing between them.
    static std::vector<TimeRange> keepRanges(const std::vector<TimeRange>& cuts, std::optional<double> total,
                                             double minGap = 0);
    static double keptLength(const std::vector<TimeRange>& cuts, std::optional<double> total);
    // Start of the first kept piece, 0 when nothing is kept.
    static double firstKeep(const std::vector<TimeRange>& cuts, std::optional<double> total);
    // The first cut, in list order, with start <= t < end.
    static std::optional<TimeRange> cutAt(const std::vector<TimeRange>& cuts, double t);
    // The cuts that keep exactly `range`; an end within 0.05 s of the recording's end stays
    // uncut.
    static std::vector<TimeRange> cutsAround(TimeRange range, std::optional<double> total);
    // The part of `range` that lies on a recording `total` long; nullopt when none of it does.
    static std::optional<TimeRange> within(TimeRange range, double total);
    // Sorted by start, with overlapping and touching (within 1 microsecond) cuts joined.
    static std::vector<TimeRange> mergeCuts(std::vector<TimeRange> cuts);

    // The stretches of camera files that play `ranges` of `timeline`, in the given order: each
    // range split at the edit's switches (unless one `camera` is given for the whole) and at the
    // clip boundaries, each part taken from its clip's file of the camera (the front file where
    // the clip has none). Parts under 0.04 s are left out, so nothing playable gives no pieces.
    static std::vector<Core::Piece> pieces(const EventTimeline& timeline, const std::vector<EditState::Switch>& switches,
                                           const std::vector<TimeRange>& ranges, std::optional<Camera> camera);
    // The file of the clip at `t` that shows `camera`, else that clip's front file.
    static std::optional<QString> clipFileAt(const EventTimeline& timeline, double t, Camera camera);
    // The camera on screen longest within [a, b] under `switches`; on a tie the first in camera
    // order, and front when none shows there.
    static Camera dominant(const std::vector<EditState::Switch>& switches, double a, double b);

private:
    std::optional<EditState> step(std::vector<EditState>& from, std::vector<EditState>& to, const EditState& current);

    std::vector<EditState> history_;
    std::vector<EditState> redoStack_;
    // The recording's edit as this model last read or saved it, and whose it is.
    std::optional<std::pair<QString, EditState>> stored_;
};
