#pragma once
#include "app/OwnedViews.h"

#include <QObject>
#include <QPointer>

class Btn;
class NativeApp;
class UpdateSheet;

// The sheets and screens laid over the main window: the update result, and still to come the
// about, settings, shortcuts, release-notes and what's-new sheets, the welcome intro and the
// export dialog with its "Save video" button in the header. Each sheet stays in its field while
// it is up; a newer one of its kind replaces it. Main thread only.
class WindowSheets : public QObject {
    Q_OBJECT
public:
    explicit WindowSheets(NativeApp& app);
    ~WindowSheets() override;

    // The header's "Save video", hidden until a recording is shown.
    Btn* exportBtn() const { return exportBtn_; }
    void showExportButton();

    // Runs the update check and shows its result on the window.
    void checkForUpdates();
    UpdateSheet* updateSheet() const;

    // Offers the welcome intro: shown when `force`, else when the settings and the first run
    // call for it; `ask` asks for the vehicle first. "Replay intro" and "Change vehicle..."
    // force it, the second asking.
    void startIntro(bool force, bool ask);
    void replayIntro();
    void changeVehicle();
    // Decides by itself, once after launch, whether to show what is new in this version.
    void maybeShowWhatsNew();
    void showAbout();
    void openSettings();
    void openReleaseNotes();
    void menuShortcuts();
    // Pauses playback and opens the export dialog for the recording on screen and its edit.
    void openExport();

private:
    NativeApp& app_;
    OwnedViews made_;
    Btn* const exportBtn_;
    QPointer<UpdateSheet> updateSheet_;
};
