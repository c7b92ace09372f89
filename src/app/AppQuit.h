#pragma once

class QCoreApplication;

// How the program ends. Quit, the window closed and a request to end from outside (SIGTERM at
// logout, SIGINT, SIGHUP: QuitSignals) all end the event loop the ordinary way, and quitting
// tells every export under way to stop at its next picture (Core::stopExports), so the
// background work waited for on the way out ends promptly and leaves nothing half-made.
namespace AppQuit {

// Once, on the main thread, before the event loop runs.
void prepare(QCoreApplication& application);

}  // namespace AppQuit
