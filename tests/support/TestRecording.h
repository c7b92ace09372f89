#pragma once
#include "core/EventLoader.h"
#include "media/VideoFrame.h"

#include "ClipWriter.h"

#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// A recording generated for the test program: clips of the six cameras whose pictures carry
// their frame numbers (the footage barcode), loaded as the main window loads one.
struct TestRecording {
    struct Plan {
        int slots = 3;
        double seconds = 2;        // each camera file
        int width = 320;
        int height = 208;
        int fps = 36;
        int bFrames = 0;           // B-pictures between references (x264's edit-listed output)
        std::set<std::pair<int, Camera>> missing = {};  // (slot, camera) pairs without a file
        std::vector<double> driveStarts = {};  // per slot, seconds into the drive; empty: a minute per slot
        // Changes one file's description before it is written (size, damage).
        std::function<void(int slot, Camera camera, ClipPlan& clip)> vary = {};
    };

    // Three 2 s clips, the back camera missing from the middle one. Made once per program.
    static const TestRecording& standard();
    explicit TestRecording(const Plan& plan);

    QString folder;
    EventTimeline timeline;
    AssetMap assets;

    // The frame number camera `camera` shows at timeline time `t`; -1 where it shows black.
    int expectedFrame(Camera camera, double t) const;
};

// The frame number a picture carries; -1 for black (no picture) or an unreadable one.
int frameNumber(const std::shared_ptr<const VideoFrame>& frame);
