// Operations whose screens are built later. Each does the least that keeps the window honest;
// the screen that comes replaces it.
#include "app/NativeApp.h"

// The welcome intro.
void NativeApp::startIntro(bool, bool) {}

// The what's-new sheet. "lastSeenVersion" is left alone, so its decision is still to be taken.
void NativeApp::maybeShowWhatsNew() {}

// The about, settings, release-notes and shortcuts sheets.
void NativeApp::showAbout() {}
void NativeApp::openSettings() {}
void NativeApp::openReleaseNotes() {}
void NativeApp::menuShortcuts() {}

// The edit mode screen: entering it, its chrome, the kept-piece bar and the timeline's zoom,
// its context menu and the incident bar. Until it comes the window stays in watching mode.
void NativeApp::setEdit(bool) {}
void NativeApp::updateEditChrome() {}
void NativeApp::fitToEdit() {}
void NativeApp::updateKeptBar() {}
void NativeApp::timelineMenu(double, QPoint) {}
void NativeApp::renderInc() {}

// The export dialog.
void NativeApp::openExport() {}

// The motion scan of the shown recording: no motion marks meanwhile.
void NativeApp::startMotion(const EventTimeline&) {}
