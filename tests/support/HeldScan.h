#pragma once
#include <QString>
#include <functional>
#include <memory>

// Holds the folder scan inside its check of every clip file that `passes` turns away, until
// released, by standing in for the cloud service the scan asks about each file: so a test can
// watch a scan that is still running, with its counters where it wants them. Installed for its
// lifetime; released and removed at the end. Answers "downloaded" for everything.
class HeldScan {
public:
    // By default every file is held.
    explicit HeldScan(std::function<bool(const QString& path)> passes = {});
    ~HeldScan();

    // The scan is held at a file.
    bool reached() const;
    void release();

private:
    struct Gate;
    std::shared_ptr<Gate> gate_;
};

// Writes `count` empty files with front-camera clip names, one minute apart from `firstMinute`
// minutes past 08:00 on 2024-03-01, into `folder`.
void writeClipNames(const QString& folder, int count, int firstMinute = 0);
