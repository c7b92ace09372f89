// The controller's parts, and the sequences that run across them: opening and showing a
// recording, and the refresh tick.
#include "app/NativeApp.h"

#include "player/PlaybackEngine.h"

NativeApp::NativeApp()
    : chrome_(*this),
      panel_(*this),
      folders_(*this),
      screen_(*this),
      edit_(*this),
      motion_(*this),
      workspace_(*this),
      sheets_(*this),
      keys_(*this),
      devSwitches_(*this),
      tour_(*this) {}

NativeApp::~NativeApp() {
    // The window, and every view placed in it, goes while each part is still whole.
    chrome_.closeWindow();
}

void NativeApp::load(const EventRecord& event, std::optional<int> clip, std::optional<Camera> camera) {
    workspace_.load();
    screen_.load(event, clip, camera);
}

void NativeApp::show(EventTimeline built, const AssetMap& assets) {
    screen_.installPlayer(std::move(built), assets);
    workspace_.show();
    motion_.startMotion(screen_.engine()->timeline());
    chrome_.showBar();
    sheets_.showExportButton();
    edit_.beginRecording();
    screen_.markTrigger();
    screen_.startCameras();
    // The list around the recording now on screen, its marker at the first clip.
    panel_.followClip(0);
    panel_.rebuildList(screen_.currentEventID());
}

void NativeApp::refresh() {
    if (!screen_.engine()) return;
    screen_.endFinishedSkim();
    edit_.applyPlaybackRules();
    screen_.showPlayhead();
    screen_.countTick();
    screen_.showTime();
    screen_.showPlayButton();
    panel_.followClip(screen_.skimSlot());
    screen_.markCameras();
    workspace_.refresh();
    screen_.showOverlays();
    screen_.showBuffering();
    screen_.showStatusNotes();
    screen_.showClipInfo();
    screen_.showBalance();
    screen_.lookUpPlace(screen_.showCard());
}
