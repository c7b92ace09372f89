// The annotation workspace's part in the window: it stops following a recording being
// replaced, picks up the one shown, and follows the playhead every tick; and its scripted demo.
#include "app/NativeApp.h"

#include "annotate/VellController.h"

void NativeApp::holdWorkspace() { VellController::shared().hold(); }

void NativeApp::resumeWorkspace() { VellController::shared().resume(); }

void NativeApp::tickWorkspace() {
    const QPointer<NativeApp> self(this);
    VellController::App window;
    window.currentEventID = [self] { return self ? self->screen_.loadedID() : std::nullopt; };
    window.engine = [self] { return self ? self->screen_.engine() : nullptr; };
    window.scrub = [self]() -> Scrub* { return self ? self->screen_.scrub() : nullptr; };
    window.togglePlay = [self] {
        if (self) self->screen_.togglePlay();
    };
    VellController& workspace = VellController::shared();
    workspace.setApp(std::move(window));
    workspace.tick();
}

// The workspace has no scripted demo yet: ZENTREL_VELL does nothing.
void NativeApp::vellDemo(const QString&) {}
