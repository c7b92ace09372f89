#pragma once
#include <functional>

// Runs the main event loop until `done` answers true or `seconds` pass; answers `done()`.
bool spinUntil(const std::function<bool()>& done, double seconds = 5.0);
// Runs the main event loop for `seconds`.
void spinFor(double seconds);
