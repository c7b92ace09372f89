// The annotation workspace's part in the window: it stops following a recording being
// replaced, picks up the one shown, and follows the playhead every tick.
#include "app/NativeApp.h"

#include "annotate/VellController.h"

void NativeApp::holdWorkspace() { VellController::shared().hold(); }

void NativeApp::resumeWorkspace() { VellController::shared().resume(); }

void NativeApp::tickWorkspace() {
    VellController& workspace = VellController::shared();
    workspace.setApp(workspaceApp());
    workspace.tick();
}

VellController::App NativeApp::workspaceApp() {
    const QPointer<NativeApp> self(this);
    VellController::App window;
    window.currentEventID = [self] { return self ? self->screen_.loadedID() : std::nullopt; };
    window.engine = [self] { return self ? self->screen_.engine() : nullptr; };
    window.scrub = [self]() -> Scrub* { return self ? self->screen_.scrub() : nullptr; };
    window.togglePlay = [self] {
        if (self) self->screen_.togglePlay();
    };
    window.editMode = [self] { return self && self->edit_.editMode(); };
    return window;
}
