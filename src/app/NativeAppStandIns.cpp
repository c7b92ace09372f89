// Operations whose screens are built later. Each does the least that keeps the window honest;
// the screen that comes replaces it.
#include "app/NativeApp.h"

// The keyboard map: until it exists every key goes on to the window's normal handling.
bool NativeApp::keyDown(QKeyEvent*) { return false; }
bool NativeApp::keyUp(QKeyEvent*) { return false; }

// The welcome intro.
void NativeApp::startIntro(bool, bool) {}

// The what's-new sheet. "lastSeenVersion" is left alone, so its decision is still to be taken.
void NativeApp::maybeShowWhatsNew() {}

// The about, settings, release-notes and shortcuts sheets.
void NativeApp::showAbout() {}
void NativeApp::openSettings() {}
void NativeApp::openReleaseNotes() {}
void NativeApp::menuShortcuts() {}

// The in-app folder picker; folders come by drop, drive or the start folder meanwhile.
void NativeApp::chooseFolder() {}

// The in-window edit: no recording can be shown yet, so there is nothing to undo.
void NativeApp::menuUndo() {}
void NativeApp::menuRedo() {}
