// The main window's keyboard map. It acts only while a recording is shown; every key it leaves
// goes on to the window's normal handling.
#include "app/NativeApp.h"

#include "kit/Theme.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "screens/LoadingView.h"

#include <QKeyEvent>
#include <QTimer>

// Turns key presses into playback, camera and edit commands, answering true for a press it has
// used up and false for one the caller may pass on. Pressing a digit starts a hold and stores the
// key in cutInKey; keyUp ends the hold only for that same key. The order of the tests matters: the
// arrows come before the auto-repeat check, so they alone keep acting while held down.
bool NativeApp::keyDown(QKeyEvent* event) {
    if (!engine) return false;
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;

    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int d = key == Qt::Key_Left ? -1 : 1;
        // Kept between 0 and 0.05 s before the end: from 9.5 in a 10 s recording, Right gives
        // min(10.5, 9.95) = 9.95.
        if (shift) engine->seek(std::max(0.0, std::min(engine->currentTime() + d, engine->totalSec() - 0.05)));
        else engine->step(d);
        return true;
    }
    // Repeats are swallowed, otherwise holding S would flip skimming on and off.
    if (event->isAutoRepeat()) return true;

    if (key >= Qt::Key_1 && key <= Qt::Key_6) {
        const int n = key - Qt::Key_0;
        const std::vector<Camera> order =
            grid ? grid->order() : std::vector<Camera>(Cameras::allCases.begin(), Cameras::allCases.end());
        // A digit beyond the camera count, such as 5 with four cameras, starts no hold but is
        // still used up.
        if (n <= int(order.size())) {
            cutInKey = key;
            startHold(order[size_t(n - 1)]);
        }
        return true;
    }
    const QString typed = event->text();
    switch (key) {
    case Qt::Key_S:
        setSkim(!skimOn);
        return true;
    case Qt::Key_G:
        setSnap(!Snap::on());
        return true;
    default:
        break;
    }
    if (typed == QLatin1String("?")) {
        menuShortcuts();
        return true;
    }
    if (key == Qt::Key_X && edit.editMode) {
        removeSel();
        return true;
    }
    if (key == Qt::Key_L && edit.editMode && edit.selRange) {
        setLoop(!looping);
        return true;
    }
    if (key == Qt::Key_M) {
        stepMark(shift ? -1 : 1);
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (cloudWaiting()) cancelDownload(loadToken);
        else setSel(std::nullopt);
        return true;
    }
    if (typed == QLatin1String("]") || key == Qt::Key_N) {
        jumpClip(1);
        return true;
    }
    if (typed == QLatin1String("[") || key == Qt::Key_P) {
        jumpClip(-1);
        return true;
    }
    if (key == Qt::Key_Space) {
        togglePlay();
        return true;
    }
    return false;
}

bool NativeApp::keyUp(QKeyEvent* event) {
    if (!cutInKey || event->key() != *cutInKey) return false;
    // The desktop repeats a held key as release and press pairs; only the real release counts.
    if (event->isAutoRepeat()) return true;
    cutInKey.reset();
    // Edit mode is read at release, and the engine may be gone by then.
    if (edit.editMode) endHold();
    else if (engine) engine->releaseCutIn();
    return true;
}

bool NativeApp::cloudWaiting() const { return loadingView && cloudTimer && cloudTimer->isActive(); }
