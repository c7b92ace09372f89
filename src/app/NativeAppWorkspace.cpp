// The annotation workspace's part in the window: held while a recording loads, resumed when it
// is shown, and ticked with the refresh, each time told how to reach the recording on screen.
#include "app/NativeApp.h"

#include "annotate/VellController.h"

#include <QPointer>

namespace {
VellController& workspaceOf(NativeApp& app) {
    QPointer<NativeApp> self(&app);
    VellController& vell = VellController::shared();
    vell.setApp({.currentEventID = [self] { return self ? self->screen().currentEventID() : std::nullopt; },
                 .engine = [self] { return self ? self->screen().engine() : nullptr; },
                 .scrub = [self]() -> Scrub* { return self ? self->screen().scrub() : nullptr; },
                 .togglePlay = [self] {
                     if (self) self->togglePlay();
                 }});
    return vell;
}
}  // namespace

void NativeApp::holdWorkspace() { workspaceOf(*this).hold(); }
void NativeApp::resumeWorkspace() { workspaceOf(*this).resume(); }
void NativeApp::tickWorkspace() { workspaceOf(*this).tick(); }
