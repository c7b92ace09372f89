#pragma once
#include "annotate/VellCanvas.h"
#include "annotate/VellControls.h"
#include "annotate/VellDoc.h"
#include "annotate/VellGrab.h"
#include "annotate/VellHistory.h"
#include "annotate/VellHost.h"
#include "annotate/VellRender.h"
#include "core/BurnIn.h"
#include "core/Camera.h"
#include "core/TurnFinder.h"
#include "kit/Bar.h"
#include "kit/Btn.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CamGrid;
class PlaybackEngine;
class QKeyEvent;
class QPainter;
class QTimer;
class Scrub;
class VellLanes;

// The annotation workspace's controller over the recording its host shows: keeps that
// recording's document and its history (VellHistory), measures the editor height from the
// camera shown big, lays its canvas over the wall, has the picture zoom insets magnify grabbed
// (VellGrab), and copies the recording's burn-in for exports. It edits the document with undo and
// redo (VellEditing.cpp), answers the canvas's presses (VellGestures.cpp), paints the canvas
// (VellPaint.cpp), shows one strip of controls at a time over it (VellStrips.cpp,
// VellShare.cpp), exports one camera's annotated clip and runs the developer demo
// (VellDemo.cpp). Main thread only, except the frame grabs and exports it runs.
class VellController : public QObject {
    Q_OBJECT
public:
    // An item's replay: it ends at `until` (recording seconds) once playback has `started`
    // (its engine plays after the seek to its start).
    struct Replay {
        std::int64_t id = 0;
        double until = 0;
        bool started = false;
    };
    // A stretch of the recording, seconds.
    using Range = std::pair<double, double>;
    // What the developer demo needs of the window: the view its ZENTREL_SHOT picture shows, and
    // the end of the application.
    struct DemoHooks {
        QPointer<QWidget> window;
        std::function<void()> quit;
    };
    // The demo's first step comes this long after launch, or ZENTREL_VELL_DELAY seconds.
    static constexpr double demoDelay = 25;
    // Seconds a new item lasts while "vellLasts" holds none.
    static constexpr double defaultLasts = 2;

    // Reads the recording on screen through `host`, which outlives it.
    explicit VellController(VellHost& host);
    ~VellController() override;

    // The refresh tick's step while a recording is shown: measures the editor height, drops the
    // pending item and the selection while playing, ends a replay, grabs a frame and updates.
    void tick();
    // A recording starts loading: no export gets this one's burn-in until a document opens.
    void hold();

    // Opens the document of recording `id`, the one shown (VellHistory::open); the selection,
    // the pending item and the share strip go.
    void open(const QString& id);
    // Records the document as one undo step and saves it, when it changed since the last one.
    void commit();

    // At the end of every layout of a wall: lays the canvas over the picture of the camera shown
    // big (in four-up its cell; hidden when that camera is not among the four), above the
    // chevrons; a change of the camera shown big drops the pending item and the selection and
    // grabs that camera's picture.
    void layout(CamGrid& grid);
    // Shows the strip the state asks for (rebuilt only when its key changes), places it, and
    // refreshes the scrub bar, the lanes and the canvas.
    void update();
    // Puts the strip on screen where it belongs: the share strip at the bottom centre, others
    // below the pending or selected item's box, else at the picture's top-left corner.
    void place();
    // The key of the strip the state asks for; empty for none. Equal keys mean the same strip.
    QString stripKey() const;
    // Grabs the picture of the camera shown big at the playhead when a zoom inset shows (or is
    // previewed) and the last grab is not of this moment; one at a time, off the main thread.
    void fetchFrame();
    // Measures the editor height from the camera shown big, once per camera and recording.
    void measure();
    // The 30 Hz redraw while playing with items.
    void startSmooth();
    // Marks a replay started once playback runs, ends it at its end (pause, back to its item's
    // start, the item selected), or drops it when playback stopped.
    void watchReplay();
    // Seeks the engine to `t`, kept within 0 and 0.05 s before the end.
    void seek(double t);
    // Jumps to the first turn more than 1.5 s ahead, else to the first turn.
    void nextTurn();
    // Shows the turns, the items' starts and the selected item's span on the scrub bar.
    void scrubber();

    // What an export of recording `recordingID` burns in: its clips and a copy of its document
    // as it is now. Nothing without an engine, or when the recording on screen is not
    // `recordingID` or its document is not open, so one recording's annotations never reach
    // another's export.
    std::shared_ptr<const BurnIn> burnIn(const QString& recordingID) const;

    // The playhead (0 without an engine), the length (at least 1), whether playback runs.
    double now() const;
    double total() const;
    bool playing() const;
    // The slot under the playhead; none without an engine.
    std::optional<Slot> slot() const;
    // That slot's stretch of the recording; (0, total) without one.
    Range span() const;
    // Whether the item belongs to the camera shown big.
    bool here(const VellItem& item) const;

    // Canvas drawing (VellPaint.cpp): the items of the camera shown big at the playhead, the
    // pending item's outline or previewed kind, and the selection's handles, or with the share
    // strip open the crop's shade and the watermark.
    void paint(QPainter& p, const VellCanvas& canvas);
    // Whether the canvas shows anything now.
    bool drawing() const;

    // Editing (VellEditing.cpp). Items are found by id at the moment an operation runs.
    // The pending item as an item of `kind`, not yet added; none without a pending item.
    std::optional<VellItem> made(VellKind kind) const;
    // The kinds the pending item may become: the arrow only when it was dragged out far enough.
    std::vector<VellKind> choices() const;
    // Makes the item last `seconds` (a tenth at least 0.3 s, not past the end), remembered for
    // new items; no undo step.
    void stay(std::int64_t id, double seconds);
    // Adds a copy of the selected item 40 units down and right, selected; false without one.
    bool duplicate();
    // Changes the item in place; no undo step.
    void change(std::int64_t id, const std::function<void(VellItem&)>& mutation);
    // Removes every item with the id and drops the selection; one undo step.
    void remove(std::int64_t id);
    // Back to the document of the last step or forward again; false when there is none.
    bool undo();
    bool redo();
    // Shows the item: its camera big, the playhead inside its span, then selects it.
    void reveal(std::int64_t id);
    // Leaves what is being edited: an unfinished gesture is undone, the pending item, the
    // selection and the share strip go, and a label left without text is removed.
    void escape();
    // The workspace's own keys ("t", Escape, Delete); true when one was taken.
    bool keyDown(QKeyEvent* event);
    // Ctrl+Z, Ctrl+Shift+Z and Ctrl+D for the canvas; true when the workspace took the key.
    bool keyEquivalent(QKeyEvent* event);

    // Canvas presses in editor space (VellGestures.cpp): move an item, its points or its inset,
    // slide the crop, or a plain click that plays or pauses.
    void down(QPointF p);
    void drag(QPointF p);
    void up();
    bool gesturing() const { return dragging_.has_value(); }
    // Whether the item can be seen and edited now: paused, on the camera shown big, not
    // hidden, the playhead within 0.02 s of its span.
    bool eligible(const VellItem& item) const;

    // Strips (VellStrips.cpp, VellShare.cpp).
    // A strip's plain button: padded 20, as wide as its title, 30 high.
    Btn* button(const QString& title, Btn::Style style, std::function<void()> click) const;
    VellStrip* askStrip();
    VellStrip* itemStrip(const VellItem& item);
    VellStrip* shareStrip();
    // Plays the item's moment once, from half a second before it to half a second after.
    void replay(std::int64_t id);
    // Lets the user pick a logo image for the watermark.
    void chooseLogo();
    // Takes the logo file's bytes when they read as an image; false otherwise.
    bool setLogo(const QString& path);

    // The annotated clip export (VellShare.cpp, VellExport.h).
    // The stretch an export covers: the clip under the playhead when `wholeClip`, else the
    // playhead's neighbourhood grown over the turns and items near it, 2 s either side.
    Range exportRange() const;
    // That range from the playhead `now` and the spans of interest, in a recording `total` long:
    // the spans that touch it within a second join it, in three passes; alone it is 10 s around
    // the playhead.
    static Range rangeAround(double now, double total, const std::vector<Range>& spans);
    // Exports the camera shown big over `range` into "Test Exports"; nothing while one runs or
    // without an engine.
    void exportClip(Range range);
    // Where annotated clips go.
    static QString exportFolder();

    // The developer build's scripted run (VellDemo.cpp).
    void demo(const QString& mode, DemoHooks hooks);

    // The lanes view the window shows in developer builds; made on first use.
    VellLanes* lanes();

    const VellDoc& doc() const { return history_.doc(); }
    const VellDoc& saved() const { return history_.saved(); }
    size_t undoSteps() const { return history_.undoSteps(); }
    size_t redoSteps() const { return history_.redoSteps(); }
    const QString& key() const { return history_.key(); }
    // The editor space's height: the camera shown big scaled to 1448 wide, measured once per
    // camera and recording; 938 until then.
    double editorHeight() const { return editorHeight_; }
    const QImage& frame() const { return grab_.frame(); }
    bool framing() const { return grab_.busy(); }
    VellCanvas* canvas() const { return canvas_; }
    bool smoothing() const { return smooth_ != nullptr; }

    // Selects the item with `id`, or nothing; shown at the next update().
    void select(std::optional<std::int64_t> id) { selected_ = id; }
    std::optional<std::int64_t> selected() const { return selected_; }
    // Offers `item` as the pending item, its strip asking what it becomes; shown at the next
    // update().
    void offer(VellItem item) { ask_ = std::move(item); }
    const std::optional<VellItem>& ask() const { return ask_; }
    std::optional<VellKind> preview() const { return preview_; }
    // Opens or closes the share strip; shown at the next update().
    void share(bool open) { sharing_ = open; }
    bool sharing() const { return sharing_; }
    std::optional<Replay> replaying() const { return replaying_; }
    bool wholeClip() const { return wholeClip_; }
    bool exporting() const { return exporting_; }
    const QString& message() const { return message_; }
    const std::optional<QString>& exported() const { return exported_; }
    VellStrip* strip() const { return strip_; }
    // The export's progress bar, made again when a wall took it along.
    Bar* progress();

private:
    // A canvas gesture in progress.
    struct Drag {
        enum class Kind { maybe, box, move, corner, inset, crop } kind;
        QPointF point = {};     // the press (maybe) or the last pointer point (move, inset)
        bool dismissed = false; // maybe: the press dropped a pending item or a selection
        int corner = 0;         // corner: 0 the first point, 1 the second
        double x0 = 0, c0 = 0;  // crop: the press's x and cropX then
    };

    // After an undo or redo: the strip is built afresh when the document `moved`.
    bool travelled(bool moved);
    std::shared_ptr<PlaybackEngine> engine() const;
    const VellItem* item(std::optional<std::int64_t> id) const;
    VellItem* item(std::optional<std::int64_t> id);
    // The selected item while it is eligible; the item strip's.
    const VellItem* focused() const;
    // Redraws what shows the document's items live: the canvas and the lanes.
    void redraw();
    // What the canvas shows of an item at the playhead: drawn, at what opacity, with its handles.
    struct CanvasLook {
        bool drawn = false;
        double opacity = 0;
        bool handles = false;
        bool operator==(const CanvasLook&) const = default;
    };
    CanvasLook canvasLook(const VellItem& item) const;
    // Takes the strip off screen (the progress bar is kept for the next one).
    void dropStrip();
    // The logo image of the watermark, decoded once per change of its bytes.
    const QImage& logo();
    // A share-strip choice: applied, the outcome line cleared, saved as part of `saved`.
    void chosen(const std::function<void()>& apply);
    // The outcome of an annotated export into `path`.
    void finishExport(const QString& path, const std::optional<QString>& error);
    // The small menu at the Export button for the file just written.
    void offerShare(const QString& path);

    VellHost& host_;
    VellHistory history_;  // the open recording's document
    bool held_ = false;    // a recording loads: no burn-in until a document opens

    std::optional<std::int64_t> selected_;
    std::optional<VellItem> ask_;
    std::optional<VellKind> preview_;
    bool sharing_ = false;
    std::optional<Replay> replaying_;
    std::optional<Drag> dragging_;

    // The strip on screen, and the key it was built for.
    QPointer<VellStrip> strip_;
    QString shown_;
    QPointer<VellLanes> lanes_;
    // The annotated export: running, its outcome line, the file it wrote, its progress bar
    // (kept across the strips that show it) and the share strip's Export button.
    bool exporting_ = false;
    bool wholeClip_ = false;
    QString message_;
    std::optional<QString> exported_;
    QPointer<Bar> progress_;
    QPointer<Btn> exportButton_;
    std::optional<std::pair<std::optional<QByteArray>, QImage>> logoCache_;

    VellGrab grab_;  // the picture zoom insets magnify

    QPointer<CamGrid> grid_;     // the wall laid out last
    QPointer<VellCanvas> canvas_;
    Camera lastCam_ = Camera::front;
    QHash<int, double> shapes_;  // editor height per camera (raw value) of the open recording
    double editorHeight_ = VellRender::defaultHeight;  // of the camera shown big
    QTimer* smooth_ = nullptr;
    QPointer<Scrub> ranged_;     // the scrub bar whose range callback is ours
};
