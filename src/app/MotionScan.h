#pragma once
#include "app/OwnedViews.h"
#include "core/MotionModel.h"

#include <QObject>

class Btn;
class NativeApp;
struct EventTimeline;

// The motion scan of the recording on screen, its motion model (what the incident bar and the
// stories read), and the buttons that step through its marks. The scan itself is still to come:
// until then no recording gets motion marks, and the mark buttons stay hidden. Main thread only.
class MotionScan : public QObject {
    Q_OBJECT
public:
    explicit MotionScan(NativeApp& app);
    ~MotionScan() override;

    // In the transport bar: the previous and next motion mark.
    Btn* pmBtn() const { return pmBtn_; }
    Btn* nmBtn() const { return nmBtn_; }
    // The readings, marks and incidents of the recording on screen.
    MotionModel& model() { return model_; }
    const MotionModel& model() const { return model_; }

    // Still to come: scanning the recording just shown for motion, clip by clip in the
    // background, and pushing the marks found to the timeline, the scrub bar, the tiles and the
    // mark buttons.
    void startMotion(const EventTimeline& timeline);
    void applyMotion();

private:
    NativeApp& app_;
    OwnedViews made_;
    Btn* const pmBtn_;
    Btn* const nmBtn_;
    MotionModel model_;
};
