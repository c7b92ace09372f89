#pragma once
#include <QStringList>

// The command-line modes that run one service without a window and print its result to
// standard output. Each takes the whole argument list and answers whether it ran; one whose
// flag or values are missing answers false so the next check follows.
class TestModes {
public:
    // `--telemetry FILE`: "not readable", or "frames F records N" and the first three rows
    // of the telemetry dump.
    static bool telemetry(const QStringList& args);
    // `--export-test FILE START LENGTH`: renders that piece of the file under the name
    // "exporttest" into the export folder and prints "OK" and the written path, or "FAIL" and
    // the error's domain, code and message. A START or LENGTH that is not a number is 0.05 or
    // 3.0. Keeps the event loop running while the render works on a pool thread.
    static bool exportTest(const QStringList& args);
    // `--scan-test FOLDER`: scans the folder on this thread and prints one line per recording,
    // newest first: kind, date, time, clip count and "clips".
    static bool scan(const QStringList& args);
    // `--update-test FEED-URL VERSION`: "CURRENT", "NEWER version url notes", "FAILED", or
    // "TIMEOUT" when no answer came within 12 s. Skipped when the feed does not read as a URL.
    static bool update(const QStringList& args);
};
