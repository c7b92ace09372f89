// The annotation workspace's part in the window, whose workspace is built later. Each does
// the least that keeps the window honest: nothing.
#include "app/NativeApp.h"

void NativeApp::holdWorkspace() {}
void NativeApp::resumeWorkspace() {}
void NativeApp::tickWorkspace() {}
void NativeApp::vellDemo(const QString&) {}
