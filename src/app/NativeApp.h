#pragma once
#include "app/DevSwitches.h"
#include "app/EditSession.h"
#include "app/FolderOpener.h"
#include "app/KeyMap.h"
#include "app/MotionScan.h"
#include "app/RecordingScreen.h"
#include "app/RecordingsPanel.h"
#include "app/SnapTour.h"
#include "app/WindowChrome.h"
#include "app/WindowSheets.h"
#include "app/Workspace.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QKeyEvent;

// The application controller: it owns the one main window and the parts that run it, one per
// concern, each with its own state: the window's frame (`chrome`), the recordings list
// (`panel`), opening folders (`folders`), the recording on screen (`screen`), its edit
// (`edit`), its motion scan (`motion`), its annotation workspace (`workspace`), the sheets over
// the window (`sheets`) and the keyboard map (`keys`), and in developer builds the automation of the environment's switches
// (`devSwitches`) and the screenshot tour (`tour`). Parts reach each other through the controller. It runs the start-up, the menu,
// and the sequences that span parts (showing a built recording, the refresh tick), and offers
// the operations the rest of the program calls on the window. Exactly one exists while the
// application runs; only the main thread touches it.
class NativeApp : public QObject {
    Q_OBJECT
public:
    NativeApp();
    ~NativeApp() override;

    WindowChrome& chrome() { return chrome_; }
    RecordingsPanel& panel() { return panel_; }
    const RecordingsPanel& panel() const { return panel_; }
    FolderOpener& folders() { return folders_; }
    RecordingScreen& screen() { return screen_; }
    const RecordingScreen& screen() const { return screen_; }
    EditSession& edit() { return edit_; }
    MotionScan& motion() { return motion_; }
    Workspace& workspace() { return workspace_; }
    const Workspace& workspace() const { return workspace_; }
    WindowSheets& sheets() { return sheets_; }
    KeyMap& keys() { return keys_; }
    DevSwitches& devSwitches() { return devSwitches_; }
    SnapTour& tour() { return tour_; }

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

    // Menu (NativeAppMenu.cpp).
    void buildMenu();
    void menuOpenFolder() { folders_.chooseFolder(); }
    // The product site's support page; invalid when no address can be formed.
    static QUrl supportPage();
    void menuSupport();

    // Opening a recording: pauses what plays and builds the recording in the background; the
    // latest open is shown, older ones are dropped (RecordingScreen::load).
    void load(const EventRecord& event, std::optional<int> clip = std::nullopt,
              std::optional<Camera> camera = std::nullopt);
    // Shows a built recording: a new engine and wall, its edit, its trigger; playback starts
    // once every camera is ready.
    void show(EventTimeline built, const AssetMap& assets);
    // The 1/15 s refresh tick while a recording is shown, in its named steps; the only reader
    // of the engine for the window.
    void refresh();

    // The operations the rest of the program calls on the window, each run by its part.
    void togglePlay() { screen_.togglePlay(); }
    void setMainCamera(Camera camera) { edit_.setMainCamera(camera); }
    void pickMainCamera() { edit_.pickMainCamera(); }
    void setLoop(bool on) { edit_.setLoop(on); }
    void showSnap() { edit_.showSnap(); }
    void updateTlRow() { chrome_.updateTlRow(); }
    void openExport() { sheets_.openExport(); }
    void startMotion(const EventTimeline& timeline) { motion_.startMotion(timeline); }
    void applyMotion() { motion_.applyMotion(); }
    bool keyDown(QKeyEvent* event) { return keys_.keyDown(event); }
    bool keyUp(QKeyEvent* event) { return keys_.keyUp(event); }
    std::optional<QString> loadingDetail() const { return screen_.loadingDetail(); }
    void cancelDownload(int token) { screen_.cancelDownload(token); }
    void checkForUpdates() { sheets_.checkForUpdates(); }
    void openReleaseNotes() { sheets_.openReleaseNotes(); }
    void maybeShowWhatsNew() { sheets_.maybeShowWhatsNew(); }
    void startIntro(bool force, bool ask) { sheets_.startIntro(force, ask); }
    void menuUndo() { edit_.menuUndo(); }
    void menuRedo() { edit_.menuRedo(); }
    void placeForDemo(const QString& path) { devSwitches_.placeForDemo(path); }
    void runMotionDemo(const QString& path) { devSwitches_.runMotionDemo(path); }
    void runSnaps() { tour_.runSnaps(); }
    static void snap(QWidget* view, const QString& name) { SnapTour::snap(view, name); }
    void runPlaySweep() { tour_.runPlaySweep(); }

private:
    // Made in this order; the window goes first when the controller does.
    WindowChrome chrome_;
    RecordingsPanel panel_;
    FolderOpener folders_;
    RecordingScreen screen_;
    EditSession edit_;
    MotionScan motion_;
    Workspace workspace_;
    WindowSheets sheets_;
    KeyMap keys_;
    DevSwitches devSwitches_;
    SnapTour tour_;
};
