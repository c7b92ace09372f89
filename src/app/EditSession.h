#pragma once
#include "app/OwnedViews.h"
#include "core/Camera.h"
#include "edit/EditModel.h"

#include <QObject>
#include <QPoint>
#include <optional>
#include <vector>

class Btn;
class NativeApp;
class QLabel;

// The cut editing of the recording on screen: the edit model (mode, selection, hold, base
// camera, history) over the timeline view, where the edit's switches and cuts live; the
// operations the keys, controls and tick reach; the camera choice, which in edit mode rewrites
// the edit; the selection loop and the snap switch; and the edit's controls (the header's
// undo, redo and "Edit video", the transport bar's camera controls, the selection tools and the
// incident bar). The edit mode screen itself is still to come: its operations are kept here,
// doing nothing yet. Main thread only.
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
    // In the transport bar, shown only in edit mode: "Main camera", the camera button, "Reset edit".
    const std::vector<QWidget*>& editControls() const { return editControls_; }
    Btn* camBtn() const { return camBtn_; }
    Btn* resetBtn() const { return resetBtn_; }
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

    // A recording was shown: its edit starts afresh from the one it saved, and edit mode is offered.
    void beginRecording();
    // The refresh tick's rules of playing an edit, in order: the end of a live cut, the
    // selection loop, the removed pieces skipped and the engine kept on the edit's camera.
    void applyPlaybackRules();

    void setSel(std::optional<TimeRange> range);
    void removeSel();
    void keepSel();
    void restoreCut(int cut);
    void resetEdit();
    void undo();
    void redo();
    // The Edit menu's Undo and Redo: in edit mode only.
    void menuUndo();
    void menuRedo();
    void pushHistory();
    // The edit belongs to the recording on screen; while another one opens there is none to save to.
    void saveEdit();
    void loadEdit();
    // A camera pressed (tile or number key): outside edit mode it becomes the camera shown; in
    // edit mode it is held as a cut-in until endHold(), or cut to at once during a live cut.
    void startHold(Camera camera);
    void endHold();
    void commitPick(Camera camera, double t);
    void cutFromNow(Camera camera);
    void endLive();
    std::optional<TimeRange> cutAt(double t) const;
    std::vector<TimeRange> keepRanges() const;

    // The selection loop; switching it on needs a selection, and plays it.
    void setLoop(bool on);
    void setSnap(bool on);
    void showSnap();
    // The camera menu under the camera button.
    void pickMainCamera();
    // Outside edit mode the camera shown big; in edit mode the edit's base camera, whose
    // switches move to it.
    void setMainCamera(Camera camera);

    // Still to come with the edit mode screen: entering and leaving it, its chrome, the zoom to
    // the kept pieces, the kept-piece bar, the timeline's menu and the incident bar.
    void setEdit(bool on);
    void updateEditChrome();
    void fitToEdit();
    void updateKeptBar();
    void timelineMenu(double t, QPoint screen);
    void renderInc();

private:
    void wireControls();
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
    const std::vector<QWidget*> editControls_;
    EditModel edit_;
    bool looping_ = false;
    bool overTimeline_ = false;
    int snapFlash_ = 0;
};
