#pragma once
#include "core/Camera.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

// The motion of one recording's cameras: the readings of its clips (Core::motion), their robust
// scores per camera, the marks (short bursts of unusual movement in any camera) and incidents
// (windows of ten seconds or more around clusters of marks) found in them, and the camera to
// show when over a window. Times are seconds on the recording's timeline. Main thread only.
class MotionModel {
public:
    struct Mark {
        double t = 0;    // the first reading of the burst
        double end = 0;  // its last reading (t for a one-reading mark)
        double z = 0;    // its highest score
        Camera cam = Camera::front;  // the camera of that score
    };
    struct Incident {
        double a = 0;  // window start, 0 or more
        double b = 0;  // window end, at most the recording's length
        std::vector<Camera> cams;  // one to three, the highest-scoring first
        double z = 0;  // the highest score in it
    };
    struct Reading {
        double t = 0;
        double v = 0;  // the motion value of the file's series
    };
    struct Score {
        double t = 0;
        double z = 0;  // (v - median) / (MAD x 1.4826 + 0.15) over the camera's readings
    };
    struct Switch {
        double t = 0;
        Camera cam = Camera::front;
    };

    static constexpr double sample = 0.25;  // seconds between two readings

    // The series of Core::motion's answer whose keys are camera keys; other keys are dropped.
    static std::map<Camera, std::vector<double>> byCamera(const std::map<QString, std::vector<double>>& result);

    // Forgets every reading, mark and incident (another recording is shown).
    void reset();
    // Adds one clip's series per camera; value j belongs to clipStart + (j + 1) x 0.25 s. Empty
    // series add nothing. Marks and incidents stay as they were until `compute`.
    void add(double clipStart, const std::map<Camera, std::vector<double>>& readings);
    // The robust scores of every camera with readings, one per reading in the order added;
    // computed afresh on every call, so later clips move earlier scores.
    std::map<Camera, std::vector<Score>> zSeries() const;
    // Finds marks and incidents over everything added: scores of at least `sensitivity` in any
    // camera, joined when at most 3 s apart; the 12 strongest marks and the incidents of the 8
    // strongest groups of marks at most 10 s apart, each in time order. `total` is the
    // recording's length.
    void compute(double total, double sensitivity);
    // The camera switches of an automatic edit over [a, b]: the first at time 0, then a switch
    // at a half second where another camera with footage there (`has`) moves clearly more, at
    // least 2.5 s after the last one. Never empty.
    std::vector<Switch> autoAngles(double a, double b, const std::function<bool(Camera, double)>& has) const;

    const std::map<Camera, std::vector<Reading>>& raw() const { return raw_; }
    const std::vector<Mark>& marks() const { return marks_; }    // at most 12, in time order
    const std::vector<Incident>& incs() const { return incs_; }  // at most 8, in time order

private:
    std::map<Camera, std::vector<Reading>> raw_;
    std::vector<Mark> marks_;
    std::vector<Incident> incs_;
};
