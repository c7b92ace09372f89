#pragma once
#include "app/KeyWindow.h"
#include "browser/ClipTable.h"
#include "browser/DurationProbe.h"
#include "browser/Row.h"
#include "core/Camera.h"
#include "core/EventLoader.h"
#include "core/EventRecord.h"
#include "core/EventTimeline.h"
#include "core/FSDDays.h"
#include "core/TelemetryStore.h"
#include "edit/EditModel.h"
#include "edit/TimelineView.h"
#include "media/Asset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BusySheet;
class Btn;
class CamGrid;
class ClipProgress;
class CutBox;
class EmptyCard;
class FolderPicker;
class LoadingView;
class MiniCalendar;
class PlaybackEngine;
class QKeyEvent;
class QLabel;
class QScrollArea;
class QTimer;
class Scrub;
class TabsFlow;
class UpdateSheet;
struct ScanResult;

// The application controller: it builds and owns the one main window and everything shown in
// it, and answers the window's menu, controls and drops; it is the recordings table's source.
// Its operations are spread over files by concern (start-up, menu, layout, folders, list).
// Exactly one exists while the application runs; only the main thread touches it.
class NativeApp : public QObject, public ClipTableSource {
    Q_OBJECT
public:
    NativeApp();
    ~NativeApp() override;

    // Start-up (NativeAppStartup.cpp).
    // Builds and shows the window, then opens the start folder. Runs once.
    void applicationDidFinishLaunching();
    // ZENTREL_FOLDER as it stands; else the last opened folder while it exists; else the first
    // of `volumes` that holds a top-level "TeslaCam" folder (that folder).
    static std::optional<QString> startFolder(const QStringList& volumes);
    static std::optional<QString> startFolder();
    // The name the welcome greets the user with: the stored "name", else the first name in the
    // account's full name.
    static QString firstName();
    // The first name within a full name: "mary-jane smith2" gives "Mary", "MJ Smith" "MJ".
    static QString firstNameOf(const QString& fullName);
    // The ZENTREL_DEBUG line about the empty card.
    QString debugLine() const;
    // The timed developer hooks that ZENTREL_EDIT, ZENTREL_SHEET, ZENTREL_TEST and
    // ZENTREL_DEBUG ask for, each once, a few seconds after launch.
    void scheduleDevHooks();

    // Menu (NativeAppMenu.cpp).
    void buildMenu();
    void showAbout();
    void openSettings();
    void openReleaseNotes();
    void checkForUpdates();
    void menuOpenFolder();
    void menuUndo();
    void menuRedo();
    void replayIntro();
    void changeVehicle();
    void menuShortcuts();
    void menuSupport();
    // The product site's support page; invalid when no address can be formed.
    static QUrl supportPage();

    // Layout (NativeAppLayout.cpp).
    void buildLayout();
    // Places every view for the content view's current size; runs on every resize and when a
    // view that sizes itself changes. Call it after changing one of the heights below.
    void relayout();

    // Footage folders (NativeAppFolder.cpp).
    // Opens the folder picker on the folder opened last; a pick opens that folder.
    void chooseFolder();
    // Remembers the folder, scans it in the background behind the busy sheet (shown only when
    // the scan takes longer than `busyDelay`) and takes in the recordings found. A newer open
    // supersedes a scan still running: its result is dropped.
    void openFolder(const QString& path);
    // A drop on the window: the first URL counts; a folder opens, a zip archive is unpacked and
    // its folder opened, any other file opens the folder that holds it.
    void dropped(const QList<QUrl>& urls);
    void watchDrives();
    // A drive mounted at `point`: its top-level "TeslaCam" folder opens at once while no
    // recording is shown, else the banner offers it.
    void driveMounted(const QString& point);
    // The one banner at the top of the window, with an action button and "Dismiss".
    void showNote(const QString& text, const QString& button, std::function<void()> action);
    // Ends the busy state: no pending timer, no sheet. Harmless at any time.
    void busyDone();

    // The recordings list (NativeAppList.cpp): filter tabs, calendar counts and rows from
    // `allEvents`, favourites, self-driving marks and clip lengths.
    // Rebuilds tabs, calendar and rows, reloads the table and selects the recording row of
    // `keeping` (else of `currentEventID`) without opening anything.
    void rebuildList(const std::optional<QString>& keeping);
    // Selects the first row that is not a day header, which opens its recording.
    void selectFirst();
    static bool isFav(const QString& id);
    void setFav(const QString& id, bool on);
    void setFilter(const QString& key);
    // What the self-driving-days scan reports.
    void fsdChanged(const QSet<QString>& days, const QSet<QString>& events);
    // Measures the clips of the records without a length in the background; each batch of
    // lengths rebuilds the list.
    void computeDurations();

    // The recordings table (NativeAppTable.cpp).
    void toggleExpand(const QString& id);
    void toggleClip(const QString& key);
    // The clip now playing in the shown recording, for its row's progress line.
    void followClip(int clip);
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

    // The row menu (NativeAppRowMenu.cpp).
    // Shows the row's menu at the pointer; none for a day header.
    void clipMenu(int row);
    // Selects one footage file of the row's recording in the file manager.
    void revealClip(int row);

    // Opening a recording (NativeAppOpen.cpp). Callers set `currentEventID` (and, for a clip or
    // camera row, `pendingClip` and `pendingCam`) first.
    // Pauses what plays, gathers the recording's clips (with the footage that carries on after
    // a saved or sentry event), waits for cloud placeholders, and builds the timeline off the
    // main thread; the build of the latest open is shown, older ones are dropped. A failed or
    // cancelled open gives the window back to the recording that was on screen.
    void load(const EventRecord& event);
    // The loading view's detail line: the clips the latest folder scan found, while that is news.
    std::optional<QString> loadingDetail() const;
    // Ends the cloud wait of the open with this token; any other token does nothing.
    void cancelDownload(int token);

    // Showing a built recording (NativeAppShow.cpp).
    // A new engine and camera wall replace the old ones; playback starts once every camera is
    // ready, and the loading view goes once every camera shows a picture (or 2.5 s later).
    void show(EventTimeline built, const AssetMap& assets);
    // Fades the hidden chrome in over `arrive` seconds.
    void revealChrome();
    // The views hidden while the first recording opens.
    std::vector<QWidget*> chromeParts() const;
    // The slot of the shown recording that holds clip `clip` of its record (a clip row), found by
    // the clip's start: clips the build dropped shift the slots. Nullopt when it was dropped.
    std::optional<int> slotForClip(int clip) const;
    // Hides `tlInfo` while it is empty and puts the timeline row 46 below the box's top.
    void updateTlRow();
    static constexpr double arrive = 0.7;
    static constexpr double paintWait = 2.5;  // longest wait for the cameras' first pictures

    // The 1/15 s refresh tick (NativeAppTick.cpp): pushes the engine's time and state to the
    // window and applies the rules of playing an edit. Main thread; run by `uiTimer`.
    void refresh();
    // Every eighth tick: the driver-assist spans known so far go to the timeline's band.
    void refreshBand();
    static constexpr double tickInterval = 1.0 / 15;

    // Transport and camera commands (NativeAppTransport.cpp). Each acts on the shown recording
    // and does nothing without one, unless it says otherwise.
    void nudge(double seconds);
    // Also ends a hover skim first; retitles the play button even without a recording.
    void togglePlay();
    void jumpClip(int clips);
    // The next (dir > 0) or previous motion mark, played from 2 s before it.
    void stepMark(int dir);
    void jumpTo(const TimelineView::Pin& mark);
    void jumpToMoment();
    void setLoop(bool on);
    void setSkim(bool on);
    void setSnap(bool on);
    void showSnap();
    void pickRate();
    void setRate(float rate);
    void pickMainCamera();
    void setMainCamera(Camera camera);
    void setFour(bool on);
    static constexpr std::array<float, 4> rates{0.5f, 1, 2, 4};
    static QString rateTitle(float rate);
    static constexpr double snapFlashSeconds = 1.6;

    // The keyboard map (NativeAppKeys.cpp): true when the key was handled.
    bool keyDown(QKeyEvent* event);
    bool keyUp(QKeyEvent* event);

    // Control callbacks with logic of their own (NativeAppWiring.cpp).
    // A hover over the timeline at `t` skims there while paused, with its time tooltip.
    void hoverSkim(double t, bool shift);
    // The pointer left the timeline: the picture goes back to where the hover skim began.
    void endHoverSkim();
    // Plays motion pin `pin` from 2 s before it with its camera.
    void playPin(int pin);

    // The edit operations the keys, controls and tick use (NativeAppEdit.cpp), over `edit` and
    // the timeline, where the open recording's edit lives.
    void setSel(std::optional<TimeRange> range);
    void removeSel();
    void keepSel();
    void restoreCut(int cut);
    void resetEdit();
    void undo();
    void redo();
    void pushHistory();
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

    // Operations of screens still to come (NativeAppStandIns.cpp).
    void startIntro(bool force, bool ask);
    void maybeShowWhatsNew();
    void setEdit(bool on);
    void updateEditChrome();
    void fitToEdit();
    void updateKeptBar();
    void timelineMenu(double t, QPoint screen);
    void renderInc();
    void openExport();
    void startMotion(const EventTimeline& timeline);

    static constexpr double busyDelay = 0.8;

    // The window and its chrome.
    std::unique_ptr<KeyWindow> window;
    QWidget* holder;          // holds the camera wall, and the empty card while none is shown
    EmptyCard* emptyCard;
    EmptyCard* dropCard;      // shown while a file drag is over the window
    QWidget* barStack;        // the transport bar
    Scrub* scrub;
    Btn* playBtn = nullptr;
    Btn* rateBtn = nullptr;
    QLabel* timeLabel;
    QLabel* status;           // the status line
    TabsFlow* tabsStack;      // the filter tabs
    TimelineView* timeline;
    QLabel* tlInfo;
    CutBox* tlBox;            // the panel around the timeline
    QWidget* incBar;          // the incident bar
    QWidget* headRView = nullptr;  // the header's action buttons
    CutBox* sideView = nullptr;    // the sidebar
    Btn* exportBtn = nullptr;
    Btn* momentBtn = nullptr;
    Btn* jumpBtn = nullptr;
    Btn* editBtn = nullptr;
    Btn* undoBtn = nullptr;
    Btn* redoBtn = nullptr;
    Btn* resetBtn = nullptr;
    Btn* camBtn = nullptr;
    Btn* removeBtn = nullptr;
    Btn* keepBtn = nullptr;
    Btn* clearBtn = nullptr;
    Btn* pmBtn = nullptr;
    Btn* nmBtn = nullptr;
    Btn* skimBtn = nullptr;
    Btn* snapBtn = nullptr;
    Btn* loopBtn = nullptr;
    std::vector<QWidget*> editControls;  // shown only in edit mode
    QPointer<CutBox> noteBar;            // the banner while shown
    // The adjustable heights of the layout (see MainLayout::Sizes).
    double calHeightC = 0;
    double tlHeight = 0;
    double tlTop = 10;
    double keptH = 0;
    double incH = 0;

    // The open folder.
    std::vector<EventRecord> allEvents;  // newest first
    bool cloudFolder = false;            // some of its footage is only in the cloud
    QPointer<QTimer> busyTimer;          // shows the busy sheet when the scan runs long
    QPointer<BusySheet> busy;            // the busy sheet while shown
    QPointer<FolderPicker> picker;       // the folder picker last opened
    int folderToken = 0;                 // generation of folder opens

    // The recordings list.
    ClipTable* table;
    MiniCalendar* calendar;
    QScrollArea* listScroll = nullptr;  // around the table
    std::vector<Row> rows;              // what the table shows
    QString filter = QStringLiteral("all");  // "all", "fav" or a recording kind
    QSet<QString> expanded;             // recordings showing their clip rows
    QSet<QString> expandedClips;        // clip keys showing their camera rows
    bool suppressSelect = false;        // the list is reselecting its own row
    FSDDays fsdScan;
    QSet<QString> fsdEvents;            // recordings on which self-driving was used
    DurationProbe durations;            // its generation is the list's duration token

    bool skimOn;  // user default "skim"

    QPointer<UpdateSheet> updateSheet;

    // The recording on screen and the one being opened. Main thread only.
    std::shared_ptr<PlaybackEngine> engine;  // replaced, never reused, for every recording shown
    QPointer<CamGrid> grid;                  // the camera wall over `engine`'s players
    std::optional<EventRecord> currentEvent;    // being opened, then shown
    std::optional<QString> currentEventID;      // set by the caller of load()
    std::optional<QString> loadedID;            // on screen; none while an open runs
    int loadedCount = 0;                        // slots of the recording on screen
    int shownClip = 0;                          // slot under the playhead
    ClipProgress* rowProgress;                  // the clip marker in the shown recording's row
    std::optional<int> pendingClip;             // clip row to start at (a clip index of the record)
    std::optional<Camera> pendingCam;           // camera row to show
    QString afterNote;                          // carried footage, said after the start message
    int loadToken = 0;                          // generation of opens
    QPointer<QTimer> uiTimer;                   // the refresh tick
    QPointer<QTimer> cloudTimer;                // the cloud download poll
    QPointer<LoadingView> loadingView;          // over the window while the first recording opens
    TelemetryStore tele;                        // driving data and driver-assist spans of the clips
    std::optional<double> trigT;                // trigger moment on the shown timeline
    float rate = 1;
    bool fourUp = true;                         // the user wants the four-camera wall
    EditModel edit;                             // edit mode, selection, hold, base camera, history
    bool looping = false;
    bool overTimeline = false;
    int snapFlash = 0;                          // snap-button flashes still running
    std::optional<double> skimOrigin;           // playhead when a skim began
    std::optional<int> cutInKey;                // the number key holding a camera
    // Kept by the tick.
    int tick = 0;
    int fsdHave = -1;                           // clips with known driver-assist spans at the last band
    double bufSince = 0;                        // host time the displayed camera began waiting; 0 = not

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scanned(const QString& path, const ScanResult& result);
    void wireControls();
    void startBuild(std::vector<EventLoader::Clip> clips, int token);
    void cloudPoll(int token, const QStringList& placeholders, qint64 totalBytes,
                   const std::vector<EventLoader::Clip>& clips);
    // An open that ended without showing anything: the recording on screen, if any, is the
    // current one again and ticks.
    void openFailed();
    void startPlayback(PlaybackEngine* made, std::optional<QString> error);
    void whenPainted(PlaybackEngine* made, double since, std::function<void()> done);
    void startTick();
    // Asks for the driver-assist spans of every clip of the shown recording.
    void ensureSpans();
    // The cloud download poll of an open is running.
    bool cloudWaiting() const;
    // ZENTREL_SLOW: seconds to hold back the start of playback; 0 unless a positive number.
    static double slowStart();

    std::optional<EventRecord> shownEvent_;  // the record of the recording on screen
    bool playable_ = false;                  // its engine answered ready without an error
    Btn* backBtn_ = nullptr;                 // "-5s"
    Btn* forwardBtn_ = nullptr;              // "+5s"

    QWidget* brandRow_ = nullptr;
    QLabel* clipsLabel_ = nullptr;
    QWidget* selTools_ = nullptr;
    QList<QWidget*> aboutLinks_;  // the icon, title and edition label
};
