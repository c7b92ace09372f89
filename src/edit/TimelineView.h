#pragma once
#include "edit/EditState.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// The timeline of the recording being edited: ruler, camera-switch strip, removed and kept
// pieces, selection, motion lanes and pins, self-driving band, trigger, skimmer and playhead.
// It is where the open recording's edit lives (`switches`, `cuts`): the owner keeps no copy.
// It holds no edit logic; pointer actions become callbacks. Every setter below redraws.
// Coordinates are the widget's own (y downward), in points. Main thread only.
class TimelineView : public QWidget {
    Q_OBJECT
public:
    using Switch = EditState::Switch;
    struct Pin {  // a motion mark and the camera that saw it
        double t = 0;
        Camera cam = Camera::front;
    };
    struct Score {  // one motion reading: time and robust score
        double t = 0;
        double z = 0;
    };
    struct Reading {  // self-driving scan progress, in clips
        int done = 0;
        int total = 0;
    };

    // Layout, in points.
    static constexpr double left = 112;   // x of the visible window's start; lane labels sit left of it
    static constexpr double right = 12;
    static constexpr double rulerY = 4;
    static constexpr double editY = 56;
    static constexpr double editH = 44;
    static constexpr double fsdH = 16;
    static constexpr double motionH = 30;
    static constexpr double rulerBottom = 54;  // presses above it scrub, below it select
    static constexpr double snapPoints = 9;

    explicit TimelineView(QWidget* parent = nullptr);

    double total() const { return total_; }
    void setTotal(double v);
    double viewA() const { return viewA_; }
    void setViewA(double v);
    // End of the visible window; not above 0 means up to `total`.
    double viewB() const { return viewB_; }
    void setViewB(double v);
    double playhead() const { return playhead_; }
    void setPlayhead(double v);
    std::optional<double> skimmer() const { return skimmer_; }
    void setSkimmer(std::optional<double> v);
    const std::vector<Switch>& switches() const { return switches_; }
    void setSwitches(std::vector<Switch> v);
    const std::vector<TimeRange>& cuts() const { return cuts_; }
    void setCuts(std::vector<TimeRange> v);
    std::optional<TimeRange> sel() const { return sel_; }
    void setSel(std::optional<TimeRange> v);
    const std::vector<TimeRange>& fsd() const { return fsd_; }
    void setFsd(std::vector<TimeRange> v);
    bool fsdDone() const { return fsdDone_; }
    void setFsdDone(bool v);
    std::optional<Reading> fsdReading() const { return fsdReading_; }
    void setFsdReading(std::optional<Reading> v);
    std::optional<double> trig() const { return trig_; }
    void setTrig(std::optional<double> v);
    const std::map<Camera, std::vector<Score>>& motion() const { return motion_; }
    void setMotion(std::map<Camera, std::vector<Score>> v);
    const std::vector<Pin>& pins() const { return pins_; }
    void setPins(std::vector<Pin> v);
    // Start times of the recording's clips.
    const std::vector<double>& bounds() const { return bounds_; }
    void setBounds(std::vector<double> v);
    bool hasMotion() const { return hasMotion_; }
    void setHasMotion(bool v);  // also changes the size hint

    // The edit's two lists together, as the undo history keeps them.
    EditState editState() const { return {switches_, cuts_}; }
    void setEditState(EditState state);

    // Read when next drawn or hovered; setting them does not redraw.
    QString trigTag = QStringLiteral("Saved");  // word beside the trigger flag ("Sentry" or "Saved")
    QString trigLabel;                          // the trigger's tooltip text

    // A press is being tracked; the owner leaves `playhead` to the view meanwhile.
    bool dragging() const { return dragging_; }

    std::function<void()> onBegin;                   // a scrub begins, or an edit-area click is released
    std::function<void(double t)> onMove;            // the playhead moves under a scrub
    std::function<void(double t)> onEnd;             // a scrub or an edit-area click is released
    std::function<void(double t, bool shift)> onHover;
    std::function<void()> onLeave;
    std::function<void(int pin)> onPin;
    std::function<void()> onTrig;
    std::function<void(double t, QPoint screen)> onContext;
    std::function<void(std::optional<TimeRange> range)> onSelect;  // completed, or cleared by a click
    std::function<void(double t)> onSelectDrag;
    std::function<void(double t)> onSelectDone;      // after a completed selection, with its start
    std::function<void(int cut)> onRestoreCut;       // a double click inside removed piece `cut`

    // Geometry of the visible window.
    double visibleEnd() const;
    double span() const;         // visible end - viewA, at least 0.5 s
    double usableWidth() const;  // width - both margins
    double xOf(double t) const;  // not clamped: times outside the window map outside the lane
    double timeOf(double x) const;  // clamped to the visible window
    // x values of the visible part of a range, or nullopt when none of it is visible.
    std::optional<std::pair<double, double>> clipX(TimeRange range) const;
    bool visible(double t) const { return viewA_ <= t && t <= visibleEnd(); }
    // The camera the edit shows at t.
    Camera camAt(double t) const { return EditState::camAt(switches_, t); }
    // The visible window is narrower than the whole recording.
    bool zoomedView() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void press(QMouseEvent* event, int clickCount);
    void drag(QMouseEvent* event);
    void hover(QMouseEvent* event);
    void context(QMouseEvent* event);
    // t pulled to the nearest meaningful time within `snapPoints` of x, unless snapping is off
    // or Shift is held.
    double snapped(double t, double x, Qt::KeyboardModifiers modifiers, const std::vector<double>& extra) const;
    // The trigger as drawn and hit: never after the recording's end.
    std::optional<double> triggerTime() const;

    double total_ = 1;
    double viewA_ = 0;
    double viewB_ = 0;
    double playhead_ = 0;
    std::optional<double> skimmer_;
    std::vector<Switch> switches_{Switch{}};
    std::vector<TimeRange> cuts_;
    std::optional<TimeRange> sel_;
    std::vector<TimeRange> fsd_;
    bool fsdDone_ = false;
    std::optional<Reading> fsdReading_;
    std::optional<double> trig_;
    std::map<Camera, std::vector<Score>> motion_;
    std::vector<Pin> pins_;
    std::vector<double> bounds_;
    bool hasMotion_ = false;

    // Pointer state of one press.
    bool dragging_ = false;
    double downAt_ = 0;  // time under the press, unsnapped
    int mode_ = 0;       // 1 scrubbing, 2 selecting
    double anchor_ = 0;  // where the scrub or selection started
    double anchorX_ = 0;
    bool moved_ = false;  // left the press by more than 3 points
};
