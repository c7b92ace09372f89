#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class NativeApp;
class PlaySweep;
class PrivateFolder;
class QTimer;
class QWidget;
class Sheet;

// The unattended screenshot tour of developer builds (ZENTREL_SNAP names the pictures' folder):
// a fixed timetable of menus, sheets and edit states over the hidden window, a PNG picture of
// each drawn from the views themselves, then the application quits. ZENTREL_TEST "carryover"
// adds a check of two recordings ("carry.txt"), "playsweep" replaces the tour by the play
// sweep ("sweep.txt"). The reports go into the user's private temporary folder
// (Paths::userTemp()). Steps do not wait for one another: a step whose subject is missing does
// nothing. Main thread only.
class SnapTour : public QObject {
    Q_OBJECT
public:
    explicit SnapTour(NativeApp& app);
    ~SnapTour() override;

    // Start-up's part: moves the window far off the screen, keeps every window of the
    // application see-through and deaf to the pointer (every 0.01 s, for the whole run), and
    // runs the tour.
    void start();
    // Schedules the timetable; returns at once.
    void runSnaps();
    // One step of the timetable: `at` seconds after runSnaps(), writing the picture or report
    // `output` when its subject is there (empty for none).
    struct Step {
        double at = 0;
        QString output;
        std::function<void()> run;
    };
    // The timetable for the ZENTREL_TEST value now set, in order; the last step quits.
    std::vector<Step> timetable();
    // Its parts: the tour, whose last step quits, and the carry-over check that "carryover"
    // runs beside it.
    std::vector<Step> tourSteps();
    std::vector<Step> carryOverSteps();

    // A PNG picture of `view` in the ZENTREL_SNAP folder under `name` + ".png"; nothing without
    // that folder, without a view or for a view 1 wide or narrower. Failures are ignored.
    static void snap(QWidget* view, const QString& name);
    // Starts the play sweep over the listed recordings.
    void runPlaySweep();

    // The "pick-test.txt" line: the timeline's camera switches, the playhead, the camera the
    // timeline shows there and the engine's main camera; none without a recording shown.
    std::optional<QString> pickLine() const;

private:
    // The picture of the sheet's panel when it is open, then the sheet closed.
    static void snapSheet(Sheet* sheet, const QString& name);
    // Opens the pop-up menu `open` makes and takes its picture 0.4 s later.
    void snapMenu(const std::function<void()>& open, const QString& name);
    void after(double seconds, std::function<void()> step);
    // The reports' folder, opened on first use; null when it cannot be made private.
    PrivateFolder* reports();

    NativeApp& app_;
    QPointer<QTimer> hider_;
    std::unique_ptr<PrivateFolder> reports_;
    std::unique_ptr<PlaySweep> sweep_;
};
