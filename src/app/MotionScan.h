#pragma once
#include "app/OwnedViews.h"
#include "core/MotionModel.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class Btn;
class NativeApp;
struct EventTimeline;

// The motion scan of the recording on screen, its motion model (what the incident bar and the
// stories read), and the buttons that step through its marks. A scan reads the recording's clips
// one after another in the background and shows the marks found so far after each clip: the
// timeline's lanes and pins, the scrub bar's snap targets, the tiles' bars, the mark buttons and
// the incident bar. Main thread only, but for the worker of each scan.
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

    // Reads one clip's files (camera key to path in, key to series out), blocking its thread:
    // Core::motion. Tests put in one that waits for them; a scan keeps the one it started with.
    using Measure = std::function<std::map<QString, std::vector<double>>(const std::map<QString, QString>&)>;
    Measure measure;

    // Starts the scan of the recording just shown when the "motion" setting covers it; any scan
    // running stops before its next clip and what it still sends is dropped. The views show no
    // motion until the first clip is read.
    void startMotion(const EventTimeline& timeline);
    // Pushes the model to the views.
    void applyMotion();
    // Writes the status line only while it shows a motion message.
    void setStatusMotion(const QString& text);

    // A tile's motion bars: `n` bins over the recording's `total` seconds, each the highest
    // score in it over 15 (a full bar), within [0, 1].
    static std::vector<double> tileBars(const std::vector<MotionModel::Score>& scores, double total, int n);

private:
    void progress(int token, int clip, int clips);
    void result(int token, double clipStart, double total, const std::map<Camera, std::vector<double>>& readings,
                bool last);

    NativeApp& app_;
    OwnedViews made_;
    Btn* const pmBtn_;
    Btn* const nmBtn_;
    MotionModel model_;
    // The generation of scans: each start, and the part's end, moves it on. Workers hold it and
    // stop once it is no longer theirs; only the main thread writes it.
    const std::shared_ptr<std::atomic<int>> motionToken_ = std::make_shared<std::atomic<int>>(0);
};
