#include "app/KeyMap.h"

#include "app/Build.h"
#include "app/NativeApp.h"
#include "exporter/SavedCard.h"
#include "kit/Theme.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/PlaybackEngine.h"
#include "screens/GlassBar.h"

#include <QKeyEvent>

bool KeyMap::keyDown(QKeyEvent* event) {
    RecordingScreen& screen = app_.screen();
    EditSession& edit = app_.edit();
    const auto& engine = screen.engine();
    if (!engine) return false;
    // Developer builds offer every key to the annotation workspace first.
    if (Build::dev && app_.workspace().keyDown(event)) return true;
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;

    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const int d = key == Qt::Key_Left ? -1 : 1;
        if (shift)
            engine->seek(std::max(0.0, std::min(engine->currentTime() + d, engine->totalSec() - 0.05)));
        else
            engine->step(d);
        return true;
    }
    if (event->isAutoRepeat()) return true;

    // A developer's test signal for the chevrons: "," left, "." right; the same key again ends it.
    if (Build::dev && screen.grid() && (key == Qt::Key_Comma || key == Qt::Key_Period)) {
        ChevronView& chevrons = *screen.grid()->chevrons;
        const int signal = key == Qt::Key_Comma ? -1 : 1;
        chevrons.setTestSignal(chevrons.testSignal() == signal ? 0 : signal);
        return true;
    }

    if (key >= Qt::Key_1 && key <= Qt::Key_6) {
        // The number the wall gives the camera on its chips and tooltips; all six by camera
        // order without a wall.
        const int n = key - Qt::Key_0;
        const std::optional<Camera> camera =
            screen.grid() ? screen.grid()->cameraNumbered(n) : std::optional<Camera>(Cameras::allCases[size_t(n - 1)]);
        if (camera) {
            cutInKey_ = key;
            edit.startHold(*camera);
        }
        return true;
    }
    const QString typed = event->text();
    switch (key) {
    case Qt::Key_S:
        screen.setSkim(!screen.skimOn());
        return true;
    case Qt::Key_G:
        edit.setSnap(!Snap::on());
        return true;
    default:
        break;
    }
    if (typed == QLatin1String("?")) {
        app_.sheets().menuShortcuts();
        return true;
    }
    if (key == Qt::Key_X && edit.editMode()) {
        edit.removeSel();
        return true;
    }
    if (key == Qt::Key_L && edit.editMode() && edit.selRange()) {
        edit.setLoop(!edit.looping());
        return true;
    }
    if (key == Qt::Key_M) {
        screen.stepMark(shift ? -1 : 1);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // The saved card goes first, then the glass bar, then a cloud wait, and only then the
        // selection.
        if (SavedCard::dismiss(app_.chrome().contentView())) return true;
        if (GlassBar::dismiss(app_.chrome().contentView())) return true;
        if (screen.cloudWaiting())
            screen.cancelDownload(screen.loadToken());
        else
            edit.setSel(std::nullopt);
        return true;
    }
    if (typed == QLatin1String("]") || key == Qt::Key_N) {
        screen.jumpClip(1);
        return true;
    }
    if (typed == QLatin1String("[") || key == Qt::Key_P) {
        screen.jumpClip(-1);
        return true;
    }
    if (key == Qt::Key_Space) {
        screen.togglePlay();
        return true;
    }
    return false;
}

bool KeyMap::keyUp(QKeyEvent* event) {
    if (!cutInKey_ || event->key() != *cutInKey_) return false;
    // The desktop repeats a held key as release and press pairs; only the real release counts.
    if (event->isAutoRepeat()) return true;
    cutInKey_.reset();
    EditSession& edit = app_.edit();
    if (edit.editMode())
        edit.endHold();
    else if (const auto& engine = app_.screen().engine())
        engine->releaseCutIn();
    return true;
}
