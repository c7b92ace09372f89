#pragma once
#include <functional>

class NativeApp;
struct EventRecord;

// Runs the event loop, sleeping while it has nothing to do, until `done` or `seconds` pass.
void runUntil(const std::function<bool()>& done, double seconds);
// Opens the recording in the window and waits until it plays; false when it does not within a
// minute.
bool openPlaying(NativeApp& app, const EventRecord& event);
