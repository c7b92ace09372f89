#pragma once
#include "app/OwnedViews.h"
#include "screens/UpdateCheck.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class AboutSheet;
class Btn;
class ExportSheet;
class NativeApp;
class ReleaseNotesSheet;
class SettingsSheet;
class ShortcutsSheet;
class UpdateSheet;
class WelcomeFlow;
class WhatsNewSheet;

// The sheets and screens laid over the main window: the welcome (the vehicle picker and the
// intro), the update result, what's new, the release notes, the settings, the shortcuts, the
// about sheet and the export dialog with its "Save video" button in the header. Each sheet stays
// in its field from the moment it is shown; a newer one of its kind replaces it (the old one
// goes). Main thread only.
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
    // The update sheet for `result`, replacing the one shown.
    void showUpdate(const UpdateCheck::Result& result);

    // Offers the welcome over the window's content (WelcomeFlow::start): shown when `force`,
    // else when the settings and the first run call for it; `ask` asks for the vehicle first.
    // "Replay intro" and "Change vehicle..." force it, the second asking; both do nothing while
    // the welcome is on screen. The recording on screen pauses beneath it until it has gone.
    void startIntro(bool force, bool ask);
    void replayIntro();
    void changeVehicle();
    // The welcome's view on screen, the vehicle picker or the intro; null when none is.
    QWidget* welcomeView() const;
    // Decides by itself, once after launch, whether to show what is new in this version
    // (WhatsNewSheet::due); its "Release notes" opens the release notes. Never over the intro:
    // while it plays the decision waits until it has ended. The vehicle picker alone does not
    // hold it back.
    void maybeShowWhatsNew();
    void showAbout();
    // The settings; their "Credits" shows the about sheet and "Adjust..." the glass bar.
    void openSettings();
    void openReleaseNotes();
    // Help > Shortcuts and "?".
    void menuShortcuts();
    // Pauses playback and opens the export dialog for the recording on screen and its edit;
    // nothing without one. With ZENTREL_SHEET "2" or ZENTREL_TEST "cutexport" the dialog starts
    // its export by itself 2 s later.
    void openExport();

    // The sheet of each kind shown last, while it exists.
    UpdateSheet* updateSheet() const;
    WhatsNewSheet* whatsNewSheet() const;
    ReleaseNotesSheet* notesSheet() const;
    SettingsSheet* settings() const;
    AboutSheet* aboutSheet() const;
    ShortcutsSheet* shortcuts() const;
    ExportSheet* sheet() const;

private:
    // The window's content view, which every sheet hangs from; null once the window has gone.
    QWidget* host() const;
    // Opens the release notes while this part exists.
    std::function<void()> toReleaseNotes();
    // Whether the welcome is on screen: the vehicle picker or the intro.
    bool introShown() const { return welcomeView() != nullptr; }
    // Whether the intro plays; the picker before it does not count.
    bool introPlaying() const;
    // The welcome over the content view, made on first use; null once the window has gone.
    WelcomeFlow* welcome();
    // Takes the what's-new decision that waited for the intro to end.
    void introEnded();

    NativeApp& app_;
    OwnedViews made_;
    Btn* const exportBtn_;
    QPointer<UpdateSheet> updateSheet_;
    QPointer<WhatsNewSheet> whatsNewSheet_;
    QPointer<ReleaseNotesSheet> notesSheet_;
    QPointer<SettingsSheet> settings_;
    QPointer<AboutSheet> aboutSheet_;
    QPointer<ShortcutsSheet> shortcuts_;
    std::unique_ptr<WelcomeFlow> welcome_;
    bool whatsNewWaits_ = false;  // the launch's what's-new decision waits for the intro's end
    QPointer<ExportSheet> sheet_;
};
