// The annotation workspace's part in the window: it stops following a recording being replaced,
// picks up the one shown, and follows the playhead every tick.
#include "app/NativeApp.h"

#include "annotate/VellController.h"

void NativeApp::holdWorkspace() { VellController::shared().hold(); }
void NativeApp::resumeWorkspace() { VellController::shared().resume(); }
void NativeApp::tickWorkspace() {
    VellController& vell = VellController::shared();
    vell.setApp(workspaceApp());
    vell.tick();
}

VellController::App NativeApp::workspaceApp() {
    QPointer<NativeApp> self(this);
    return {.currentEventID = [self] { return self ? self->screen().currentEventID() : std::nullopt; },
            .engine = [self] { return self ? self->screen().engine() : nullptr; },
            .scrub = [self] { return self ? self->screen().scrub() : nullptr; },
            .togglePlay = [self] { if (self) self->togglePlay(); },
            .editMode = [self] { return self && self->edit().editMode(); }};
}
