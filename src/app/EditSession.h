#pragma once
#include "app/OwnedViews.h"
#include "core/Camera.h"
#include "core/MotionModel.h"
#include "edit/EditModel.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <optional>
#include <vector>

class Btn;
class KeptBar;
struct PopItem;
class NativeApp;
class QLabel;

// The cut editing of the recording on screen: edit mode and its chrome, the edit model (mode,
// selection, hold, base camera, history) over the timeline view, where the edit's switches and
// cuts live; the operations the keys, controls, timeline and tick reach; the camera choice,
// which in edit mode rewrites the edit; the selection loop and the snap switch; the zoom to the
// kept pieces; the timeline's menu; and the edit's controls (the header's undo, redo and "Edit
// video", the transport bar's camera controls, the selection tools, the kept-piece bar and the
// incident bar). Main thread only.
class EditSession : public QObject {
    Q_OBJECT
public:
    explicit EditSession(NativeApp& app);
    ~EditSession() override;

    static constexpr double snapFlashSeconds = 1.6;

    // The header's actions: Undo, Redo, "Edit video".
    Btn* undoBtn() const { return undoBtn_; }
    Btn* redoBtn() const { return redoBtn_; }
    Btn* editBtn() const { return editBtn_; }
    // The views only edit mode shows: "Main camera", the camera button and the screen's skim
    // switch.
    const std::vector<QWidget*>& editControls() const { return editControls_; }
    // In the transport bar: "Main camera", the camera button, "Reset edit" (shown while there is
    // an edit to reset).
    QLabel* mainCameraLabel() const { return mainCameraLabel_; }
    Btn* camBtn() const { return camBtn_; }
    Btn* resetBtn() const { return resetBtn_; }
    // Above the timeline while the edit has cuts, with its own "Reset edit".
    KeptBar* keptBar() const { return keptBar_; }
    // The selection tools (with the screen's jump button after the snap switch).
    Btn* snapBtn() const { return snapBtn_; }
    Btn* loopBtn() const { return loopBtn_; }
    Btn* removeBtn() const { return removeBtn_; }
    Btn* keepBtn() const { return keepBtn_; }
    Btn* clearBtn() const { return clearBtn_; }
    QWidget* incBar() const { return incBar_; }

    // The edit's state; its fields are the edit's own.
    EditModel& model() { return edit_; }
    const EditModel& model() const { return edit_; }
    bool editMode() const { return edit_.editMode; }
    const std::optional<TimeRange>& selRange() const { return edit_.selRange; }
    bool looping() const { return looping_; }
    // Snap-button flashes still running.
    int snapFlash() const { return snapFlash_; }
    // The pointer is over the timeline box.
    void setOverTimeline(bool inside);
    // Shown in edit mode instead of the edit's camera at the playhead (a pin's preview).
    void setViewOverride(std::optional<Camera> camera);

    // A recording was shown: its edit starts afresh from the one it saved, with nothing of the
    // previous recording's selection, loop, live cut or chrome left, and edit mode is offered.
    void beginRecording();
    // The refresh tick's rules of playing an edit, in order: the end of a live cut, the
    // selection loop, the removed pieces skipped and the engine kept on the edit's camera.
    void applyPlaybackRules();

    // Enters (true) or leaves edit mode. Leaving keeps the edit, the selection, the base camera
    // and a live cut's end; a camera held is let go without a cut.
    void setEdit(bool on);
    void setSel(std::optional<TimeRange> range);
    void removeSel();
    void keepSel();
    // Keeps only `range` (the part of it on the recording; nothing when none is), as keepSel
    // does with a selection.
    void keepOnly(TimeRange range);
    void restoreCut(int cut);
    void resetEdit();
    void undo();
    void redo();
    // The Edit menu's Undo and Redo: in edit mode only.
    void menuUndo();
    void menuRedo();
    void pushHistory();
    // The edit belongs to the recording on screen, also while a newer one is being opened.
    void saveEdit();
    void loadEdit();
    // A camera pressed (tile or number key): outside edit mode it becomes the camera shown; in
    // edit mode it is held as a cut-in until endHold(), or cut to at once during a live cut.
    void startHold(Camera camera);
    void endHold();
    // A press and release of the camera: in edit mode a camera switch at the playhead.
    void pressCamera(Camera camera);
    void commitPick(Camera camera, double t);
    void cutFromNow(Camera camera);
    // An incident made into an edit that keeps only it: a story follows the action from camera
    // to camera by itself; a live cut plays it from its start on the front camera and records
    // the cameras pressed meanwhile, until its end pauses playback (endLive). `n` is the
    // incident's number as the bar shows it.
    void buildStory(const MotionModel::Incident& incident, int n);
    void liveCut(const MotionModel::Incident& incident, int n);
    void endLive();
    std::optional<TimeRange> cutAt(double t) const;
    std::vector<TimeRange> keepRanges() const;
    // The stretches of camera files that play `ranges` of the recording on screen under the
    // edit's switches, or all from `camera`; empty without a recording or without anything to play.
    std::vector<Core::Piece> pieces(const std::vector<TimeRange>& ranges, std::optional<Camera> camera) const;

    // The selection loop; switching it on needs a selection, and plays it.
    void setLoop(bool on);
    void setSnap(bool on);
    void showSnap();
    // The camera menu under the camera button.
    void pickMainCamera();
    // Outside edit mode the camera shown big; in edit mode the edit's base camera, whose
    // switches move to it.
    void setMainCamera(Camera camera);

    // The edit's chrome after every change of the edit, the mode or the zoom: the undo, redo
    // and reset buttons, the camera button's title, then the kept-piece bar.
    void updateEditChrome();
    // The kept-piece bar's texts and zoom, the timeline box's height and its amber look while
    // zoomed to the kept pieces.
    void updateKeptBar();
    // The timeline box's height in edit mode: more with cuts, incidents and motion lanes.
    double tlBoxHeight() const;
    // Zooms the timeline to the kept pieces, 2 s either side.
    void fitToEdit();
    // The whole recording again, with (zoomWhole) or without (fullView) the kept-piece bar.
    void zoomWhole();
    void fullView();
    void zoomKept();
    // The timeline's menu for time `t`, at the screen point; none without a recording.
    void timelineMenu(double t, QPoint screen);
    // Its entries: play from `t`, select from it or act on the selection, restore the cut
    // under it, the whole recording, reset, and the clip of that minute in the file manager.
    std::vector<PopItem> timelineItems(double t);
    // Rebuilds the incident bar from the motion model's incidents.
    void renderInc();

private:
    void wireControls();
    // A chip of the incident bar picked: it is chosen and plays from its start.
    void pickIncident(int i);
    // A state of the history back on the timeline, saved; nothing without one.
    void putBack(const std::optional<EditState>& state);

    NativeApp& app_;
    OwnedViews made_;
    Btn* const undoBtn_;
    Btn* const redoBtn_;
    Btn* const editBtn_;
    QLabel* const mainCameraLabel_;
    Btn* const camBtn_;
    Btn* const resetBtn_;
    Btn* const snapBtn_;
    Btn* const loopBtn_;
    Btn* const removeBtn_;
    Btn* const keepBtn_;
    Btn* const clearBtn_;
    QWidget* const incBar_;
    QPointer<QWidget> incRow_;  // the incident bar's one row of views
    KeptBar* const keptBar_;
    Btn* const keptResetBtn_;
    const std::vector<QWidget*> editControls_;
    EditModel edit_;
    bool looping_ = false;
    bool overTimeline_ = false;
    int snapFlash_ = 0;
};
