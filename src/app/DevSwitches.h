#pragma once
#include "core/Camera.h"
#include "core/MotionModel.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class NativeApp;

// The developer automation that environment variables ask for at launch (developer builds
// only; start-up decides): the demo placement of the window, the motion demo, the demo of a day
// with its recording and camera switches, and the timed hooks that put the window into a state
// a few seconds after launch. Every hook runs once, on the main thread, and does nothing when
// its target is missing or this part has gone.
class DevSwitches : public QObject {
    Q_OBJECT
public:
    explicit DevSwitches(NativeApp& app);

    // ZENTREL_DEMO_FRAME and ZENTREL_DEMO_MOTION at once, ZENTREL_DEMO_DAY after 6 s.
    void startDemos();
    // ZENTREL_EDIT, ZENTREL_SHEET, ZENTREL_TEST (cut, cutexport, motion, menu, folder) and
    // ZENTREL_DEBUG, each at its time.
    void scheduleHooks();

    // Puts the window 60 from the left and 70 below the top of the first screen, at the size
    // ZENTREL_DEMO_SIZE gives, and writes its content rectangle to `path` as "x,y,w,h" (whole
    // numbers, y from the screen's top). Nothing without a screen; a failed write is ignored.
    void placeForDemo(const QString& path);
    // Polls the open recording's motion marks at once and every 0.5 s; at the first poll with
    // marks writes "N marks" to `path` and plays the first two (as the mark buttons do), after 240 without writes "none".
    void runMotionDemo(const QString& path);
    // Selects `day` in the calendar, opens the ZENTREL_DEMO_EVENT recording and, after it had
    // 6 s to open, enters edit mode (ZENTREL_DEMO_EDIT) and presses the ZENTREL_DEMO_CUTS cameras.
    void demoDay(const QString& day);

    // The window size of ZENTREL_DEMO_SIZE: exactly two numbers between commas ("1600,,900"
    // counts), else 1300 x 820.
    static QSize demoSize(const std::optional<QString>& value);
    // A camera pressed and released `seconds` after the demo chain's wait.
    struct Press {
        double seconds = 0;
        Camera camera = Camera::front;
    };
    // The pieces of ZENTREL_DEMO_CUTS ("4:Back,9:L Pillar"): seconds and a camera's exact label
    // joined by the first ":"; others are left out.
    static std::vector<Press> demoCuts(const QString& value);

private:
    void pollMotion(const QString& path);
    // Runs `step` after `seconds` while this part exists.
    void after(double seconds, std::function<void()> step);

    NativeApp& app_;
    int polls_ = 0;  // the motion demo's polls so far
};
