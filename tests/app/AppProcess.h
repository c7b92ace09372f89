#pragma once
#include <QStringList>

// Runs the program with `args` for a moment: true when it started the application (it is
// still running after a second and printed nothing) rather than running a test mode.
// The process is ended afterwards.
bool startsTheApplication(const QStringList& args);
