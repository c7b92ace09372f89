#pragma once
#include <functional>

// Runs the main event loop until `done` answers true or `seconds` pass; answers `done()`.
bool spinUntil(const std::function<bool()>& done, double seconds = 5.0);
// Runs the main event loop until everything posted to it before the call has run (queued
// calls and signals, notifications, the repaints that update() asks for); answers false when
// that took longer than `seconds`. Timers, however short, are not posted events.
bool spinPosted(double seconds = 5.0);
// Waits until no job of the global queues runs or waits (Queue::drain), then until what they
// posted to the main event loop has run.
bool spinIdle(double seconds = 5.0);
// Runs the main event loop for `seconds`: only for a check that nothing happens meanwhile.
void spinFor(double seconds);
