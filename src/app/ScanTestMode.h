#pragma once
#include <QStringList>

// `--scan-test FOLDER`: scans the folder on this thread and prints one line per recording,
// newest first: kind, date, time, clip count and "clips". False, printing nothing, when the
// flag is absent or has no value after it; the caller then goes on to its next check.
bool runScanTestMode(const QStringList& args);
