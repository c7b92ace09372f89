#pragma once
#include "app/KeyWindow.h"
#include "core/EventRecord.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BusySheet;
class Btn;
class CutBox;
class EmptyCard;
class QKeyEvent;
class QLabel;
class QTimer;
class Scrub;
class TabsFlow;
class TimelineView;
class UpdateSheet;
struct ScanResult;

// The application controller: it builds and owns the one main window and everything shown in
// it, and answers the window's menu, controls and drops. Its operations are spread over files
// by concern (start-up, menu, layout, folders). Exactly one exists while the application runs;
// only the main thread touches it.
class NativeApp : public QObject {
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
    void chooseFolder();
    // Remembers the folder, scans it in the background behind the busy sheet (shown only when
    // the scan takes longer than `busyDelay`) and takes in the recordings found.
    void openFolder(const QString& path);
    // A drop on the window: the first URL counts; a folder opens, a zip archive is unpacked and
    // its folder opened, any other file opens the folder that holds it.
    void dropped(const QList<QUrl>& urls);
    void watchDrives();
    // The one banner at the top of the window, with an action button and "Dismiss".
    void showNote(const QString& text, const QString& button, std::function<void()> action);
    // Ends the busy state: no pending timer, no sheet. Harmless at any time.
    void busyDone();

    // Operations of screens still to come (NativeAppStandIns.cpp).
    bool keyDown(QKeyEvent* event);
    bool keyUp(QKeyEvent* event);
    void startIntro(bool force, bool ask);
    void maybeShowWhatsNew();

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

    bool skimOn;  // user default "skim"

    QPointer<UpdateSheet> updateSheet;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scanned(const QString& path, const ScanResult& result);

    QWidget* brandRow_ = nullptr;
    QLabel* clipsLabel_ = nullptr;
    QWidget* selTools_ = nullptr;
    QList<QWidget*> aboutLinks_;  // the icon, title and edition label
};
