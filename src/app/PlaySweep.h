#pragma once
#include "core/EventRecord.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class NativeApp;
class PlaybackEngine;
class PrivateFolder;

// The self-test that opens every listed recording in turn and checks that it plays: 7 s to open,
// then 1.5 s and 2.5 s of playing measured; one line per recording appended to "sweep.txt" in
// `reports`, "DONE" at the end. The application keeps running afterwards. Main thread only.
class PlaySweep : public QObject {
    Q_OBJECT
public:
    // `reports` may be null (nothing is written) and must outlive the sweep.
    PlaySweep(NativeApp& app, PrivateFolder* reports);

    // Takes a copy of the list and begins; runs once.
    void start();

    // "PASS" when it plays, advanced between 2.0 and 3.2 s over the last 2.5 s and between 0.5
    // and 3.0 s over the 1.5 s before, else "FAIL".
    static QString verdict(bool playing, double t0, double t1, double t2);

private:
    void next();
    void measure(const EventRecord& event);
    // 2.5 s after t1: the second reading, the report's line, and the next recording.
    void finish(const EventRecord& event, const std::weak_ptr<PlaybackEngine>& engine, double t0, double t1);

    NativeApp& app_;
    PrivateFolder* const reports_;
    std::vector<EventRecord> events_;
    size_t index_ = 0;
};
