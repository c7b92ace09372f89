#pragma once
#include "annotate/BurnSource.h"
#include "annotate/VellCanvas.h"
#include "annotate/VellDoc.h"
#include "core/Camera.h"
#include "core/TurnFinder.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CamGrid;
class PlaybackEngine;
class QKeyEvent;
class QTimer;
class Scrub;

// The annotation workspace's one controller. It follows the recording the main window shows:
// opens that recording's document (support/vell-test/<key>.json) and saves it, finds the
// recording's turn-signal manoeuvres and driving track in the background (TurnFinder, from the
// clip under the playhead outward, 2 s after the document opens), measures the editor height
// from the camera shown big, feeds the wall's chevrons and path, lays its canvas over the wall,
// grabs the picture zoom insets magnify, and hands exports their burn-in inputs. Main thread
// only, except the turn searches and frame grabs it runs and `burnSource`.
class VellController : public QObject {
    Q_OBJECT
public:
    // Every workspace feature is on; the window, the wall and the folder picker read it.
    static constexpr bool enabled = true;
    // How long after a document opens its turn search starts.
    static constexpr double searchDelay = 2;

    // What the workspace reads of the main window; each function holds the window weakly and
    // answers nothing once it is gone.
    struct App {
        std::function<std::optional<QString>()> currentEventID = {};
        std::function<std::shared_ptr<PlaybackEngine>()> engine = {};
        std::function<Scrub*()> scrub = {};
        std::function<void()> togglePlay = {};
    };
    // An item's replay: it ends at `until` (recording seconds) once playback has `started`.
    struct Replay {
        std::int64_t id = 0;
        double until = 0;
        bool started = false;
    };

    // Made on first use, kept for the whole run; installs the wall's layout hook and the
    // editor height.
    static VellController& shared();

    // A recording id as its document's key: every character but letters, marks and digits of any
    // script becomes "-", and only the last 120 characters are kept. So a key never holds "/" or
    // "." and its file stays in the documents' folder.
    static QString clean(const QString& id);

    // Assigned by the main window before every tick.
    void setApp(App app) { app_ = std::move(app); }

    // The refresh tick's step: notices another recording (and opens its document), measures the
    // editor height, installs and refreshes the wall's chevron and path feeds, drops the pending
    // item and the selection while playing, ends a replay, grabs a frame and updates.
    void tick();
    // A recording starts loading: the turn search still running stops at its next clip.
    void hold();
    // The loaded recording is shown: the next tick opens its document, even the same one again.
    void resume();

    // Opens the document of recording `id`: from its file (the default document when missing
    // or unreadable), without chevron items, with the remembered watermark ("vellMark") and
    // shape ("vellShape"); then schedules the turn search when there is an engine.
    void open(const QString& id);
    // Writes the document (a file there that is not a readable document is moved aside first)
    // and remembers its watermark and shape for every recording. Failures change nothing.
    void save();
    // Records the document as one undo step and saves it, when it changed since the last one.
    void commit();

    // At the end of every layout of a wall: lays the canvas over its big picture, above the
    // chevrons; a change of the camera shown big drops the pending item and the selection and
    // grabs that camera's picture.
    void layout(CamGrid& grid);
    // Offered every key of the main window first in developer builds; true when the workspace
    // handled it. It has no keys of its own yet.
    bool keyDown(QKeyEvent*) { return false; }
    // Refreshes what shows the document: the scrub bar and the canvas.
    void update();
    // Grabs the picture of the camera shown big at the playhead when a zoom inset shows (or is
    // previewed) and the last grab is not of this moment; one at a time, off the main thread.
    void fetchFrame();
    // Measures the editor height from the camera shown big, once per camera and recording.
    void measure();
    // The 30 Hz redraw while playing with items.
    void startSmooth();
    // Ends a replay at its end (pause, back to its item's start, the item selected), or drops
    // it when playback stopped.
    void watchReplay();
    // Seeks the engine to `t`, kept within 0 and 0.05 s before the end.
    void seek(double t);
    // Jumps to the first turn more than 1.5 s ahead, else to the first turn.
    void nextTurn();
    // Shows the turns, the items' starts and the selected item's span on the scrub bar.
    void scrubber();

    // What an export of `files` burns in, asked from the export's thread (it blocks while it
    // asks the main thread for a copy and then searches the clips; on the main thread it
    // searches there). Nothing without an engine, or when the recording on screen is not
    // `recordingID` or its document is not open, so one recording's annotations never reach
    // another's export.
    std::optional<BurnSource> burnSource(const QStringList& files, const QString& recordingID);
    // Main thread: the copies an export's search starts from, as burnSource takes them.
    std::optional<BurnSource::Request> burnRequest(const QStringList& files, const QString& recordingID) const;

    // The playhead (0 without an engine), the length (at least 1), whether playback runs.
    double now() const;
    double total() const;
    bool playing() const;
    // The slot under the playhead; none without an engine.
    std::optional<Slot> slot() const;
    // Whether the item belongs to the camera shown big.
    bool here(const VellItem& item) const;

    const VellDoc& doc() const { return doc_; }
    const QString& key() const { return key_; }
    const std::vector<Turn>& turns() const { return turns_; }
    const std::vector<TurnFinder::P>& drive() const { return *drive_; }
    const QImage& frame() const { return frame_; }
    bool framing() const { return framing_; }
    VellCanvas* canvas() const { return canvas_; }
    bool smoothing() const { return smooth_ != nullptr; }

    std::optional<std::int64_t> selected() const { return selected_; }
    void setSelected(std::optional<std::int64_t> id) { selected_ = id; }
    const std::optional<VellItem>& ask() const { return ask_; }
    void setAsk(std::optional<VellItem> item) { ask_ = std::move(item); }
    std::optional<VellKind> preview() const { return preview_; }
    void setPreview(std::optional<VellKind> kind) { preview_ = kind; }
    bool sharing() const { return sharing_; }
    void setSharing(bool on) { sharing_ = on; }
    std::optional<Replay> replaying() const { return replaying_; }
    void setReplaying(std::optional<Replay> replay) { replaying_ = replay; }

private:
    VellController();
    void search(const QString& key, std::int64_t generation);
    std::shared_ptr<PlaybackEngine> engine() const;
    const VellItem* item(std::optional<std::int64_t> id) const;
    void installFeeds();

    App app_;
    // The open recording's document and what undo and redo work from.
    VellDoc doc_;
    VellDoc saved_;
    std::vector<VellDoc> past_;
    std::vector<VellDoc> future_;
    QString key_;            // the open document's key; empty: none
    bool foreign_ = false;   // its file held something else, moved aside before the first save
    bool held_ = false;

    std::vector<Turn> turns_;
    std::shared_ptr<const std::vector<TurnFinder::P>> drive_;
    // Advanced when the search in flight is no longer wanted; read by the search's thread.
    std::atomic<std::int64_t> wanted_{0};

    std::optional<std::int64_t> selected_;
    std::optional<VellItem> ask_;
    std::optional<VellKind> preview_;
    bool sharing_ = false;
    std::optional<Replay> replaying_;

    // The picture zoom insets magnify: the file and time within it of the last grab.
    QImage frame_;
    QString frameFile_;
    double frameAt_ = -1;
    bool framing_ = false;

    QPointer<CamGrid> grid_;     // the wall laid out last
    QPointer<VellCanvas> canvas_;
    Camera lastCam_ = Camera::front;
    QHash<int, double> shapes_;  // editor height per camera (raw value) of the open recording
    QTimer* smooth_ = nullptr;
    QPointer<Scrub> ranged_;     // the scrub bar whose range callback is ours
};
