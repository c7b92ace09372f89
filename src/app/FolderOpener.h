#pragma once
#include "app/OwnedViews.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class BusySheet;
class CutBox;
class EmptyCard;
class FolderPicker;
class NativeApp;
class QTimer;
struct ScanResult;

// Every way the window is handed a footage folder: the folder picker, drops on the window,
// drives mounted while it runs and the start folder all end in openFolder(), which scans in the
// background behind the busy sheet and hands the recordings to the list. Owns the empty card
// and the drop card, and the window's one banner. Main thread only.
class FolderOpener : public QObject {
    Q_OBJECT
public:
    explicit FolderOpener(NativeApp& app);
    ~FolderOpener() override;

    static constexpr double busyDelay = 0.8;  // the busy sheet shows for scans longer than this

    // The card in the camera holder while no recording is shown, and the one over the window
    // while a file drag is over it.
    EmptyCard* emptyCard() const { return emptyCard_; }
    EmptyCard* dropCard() const { return dropCard_; }
    void showDropCard(bool over);

    // Opens the folder picker on the folder opened last; a pick opens that folder.
    void chooseFolder();
    // Remembers the folder, scans it in the background behind the busy sheet (shown only when
    // the scan takes longer than `busyDelay`) and takes in the recordings found. A newer open
    // supersedes a scan still running: its result is dropped.
    void openFolder(const QString& path);
    // A drop on the window: the first URL counts; a folder opens, a zip archive is unpacked and
    // its folder opened (one that cannot be says why on the status line), any other file opens
    // the folder that holds it.
    void dropped(const QList<QUrl>& urls);
    void watchDrives();
    // A drive mounted at `point`: its top-level "TeslaCam" folder opens at once while no
    // recording is shown, else the banner offers it.
    void driveMounted(const QString& point);
    // The one banner at the top of the window, with an action button and "Dismiss".
    void showNote(const QString& text, const QString& button, std::function<void()> action);
    // Ends the busy state: no pending timer, no sheet. Harmless at any time.
    void busyDone();

    // Some of the open folder's footage is only in the cloud.
    bool cloudFolder() const { return cloudFolder_; }
    // The folder picker last opened, the busy sheet and the banner while shown.
    FolderPicker* picker() const;
    BusySheet* busy() const;
    CutBox* noteBar() const;

private:
    void scanned(const QString& path, const ScanResult& result);

    NativeApp& app_;
    OwnedViews made_;
    EmptyCard* const emptyCard_;
    EmptyCard* const dropCard_;
    bool cloudFolder_ = false;
    QPointer<QTimer> busyTimer_;  // shows the busy sheet when the scan runs long
    QPointer<BusySheet> busy_;
    QPointer<FolderPicker> picker_;
    QPointer<CutBox> noteBar_;
    int folderToken_ = 0;  // generation of folder opens
};
