/*
 * Measures a recording clip by clip on a background queue and gathers the readings into one model
 * on the main thread. startMotion empties the model and the views, then sends a worker that posts
 * progress before a clip and result after it; result recomputes the marks, and applyMotion copies
 * them to the views. A token shared with the workers ties each posted call to its scan: the worker
 * compares it around each measurement, the main thread again on arrival.
 */
#include "app/MotionScan.h"

#include "app/NativeApp.h"
#include "core/Core.h"
#include "core/MotionSettings.h"
#include "kit/Btn.h"
#include "kit/Scrub.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/PlaybackEngine.h"

#include <QPointer>
#include <algorithm>

namespace {
constexpr double kFullBar = 15;  // the score that fills a tile's bar
}  // namespace

MotionScan::MotionScan(NativeApp& app)
    : measure([](const std::map<QString, QString>& files) { return Core::shared().motion(files); }),
      app_(app),
      pmBtn_(
          made_(new Btn(QStringLiteral("\u25C0 Motion"), Btn::Style::normal, [this] { app_.screen().stepMark(-1); }))),
      nmBtn_(
          made_(new Btn(QStringLiteral("Motion \u25B6"), Btn::Style::normal, [this] { app_.screen().stepMark(1); }))) {
    pmBtn_->tip = QStringLiteral("Previous motion flag (Shift+M)");
    nmBtn_->tip = QStringLiteral("Next motion flag (M)");
    pmBtn_->hide();
    nmBtn_->hide();
}

MotionScan::~MotionScan() {
    ++*motionToken_;  // a worker still reading stops before its next clip
    made_.deleteAll();
}

void MotionScan::startMotion(const EventTimeline& timeline) {
    // Moved on first, even when the new recording is not to be scanned, so results of the previous
    // scan still queued for the main thread cannot refill the emptied model.
    const int token = ++*motionToken_;
    model_.reset();
    app_.edit().model().selInc = -1;
    app_.screen().timeline()->setHasMotion(false);
    // With the model just reset, this clears the lanes, pins, snap targets and bars left by the
    // previous recording.
    applyMotion();
    setStatusMotion(QString());
    const std::optional<EventRecord>& event = app_.screen().currentEvent();
    if (!event || !MotionSettings::scans(event->kind)) return;
    app_.screen().timeline()->setHasMotion(true);

    // The worker gets copies of the timeline and the measuring function and a share of the token,
    // so it reads no member of this object, which may be destroyed meanwhile. The QPointer is
    // tested only in the posted calls, on the main thread.
    Queue::global(Queue::Quality::utility, [timeline, token, current = motionToken_, measure = measure,
                                            self = QPointer<MotionScan>(this)] {
        const int clips = int(timeline.slots.size());
        for (int i = 0; i < clips; ++i) {
            if (*current != token) return;
            const Slot& slot = timeline.slots[size_t(i)];
            std::map<QString, QString> files;
            for (const auto& [camera, path] : slot.urls) files[Cameras::key(camera)] = path;
            Queue::main([self, token, i, clips] {
                if (self) self->progress(token, i, clips);
            });
            std::map<Camera, std::vector<double>> readings = MotionModel::byCamera(measure(files));
            if (*current != token) return;
            Queue::main([self, token, start = slot.startSec(), total = timeline.totalSec(),
                         readings = std::move(readings), last = i + 1 == clips] {
                if (self) self->result(token, start, total, readings, last);
            });
        }
    });
}

void MotionScan::progress(int token, int clip, int clips) {
    if (token != *motionToken_) return;
    app_.chrome().status().showMotionProgress(QStringLiteral("Looking for motion %1 / %2...").arg(clip + 1).arg(clips),
                                              app_.edit().editMode());
}

void MotionScan::result(int token, double clipStart, double total,
                        const std::map<Camera, std::vector<double>>& readings, bool last) {
    // A call posted before the token moved on can still arrive afterwards; without this test its
    // readings would enter another recording's model.
    if (token != *motionToken_) return;
    model_.add(clipStart, readings);
    model_.compute(total, MotionSettings::sensitivity());
    applyMotion();
    if (last)
        app_.chrome().status().showMotionOutcome(model_.marks().empty() ? QStringLiteral("No unusual movement found.")
                                                                        : QString());
}

void MotionScan::setStatusMotion(const QString& text) { app_.chrome().status().replaceMotion(text); }

void MotionScan::applyMotion() {
    const std::map<Camera, std::vector<MotionModel::Score>> scores = model_.zSeries();
    RecordingScreen& screen = app_.screen();

    std::map<Camera, std::vector<TimelineView::Score>> lanes;
    for (const auto& [camera, series] : scores) {
        std::vector<TimelineView::Score>& lane = lanes[camera];
        lane.reserve(series.size());
        for (const MotionModel::Score& s : series) lane.push_back({s.t, s.z});
    }
    screen.timeline()->setMotion(std::move(lanes));

    std::vector<TimelineView::Pin> pins;
    std::vector<double> starts;
    for (const MotionModel::Mark& mark : model_.marks()) {
        pins.push_back({mark.t, mark.cam});
        starts.push_back(mark.t);
    }
    screen.timeline()->setPins(std::move(pins));
    screen.scrub()->snapTo = std::move(starts);
    pmBtn_->setVisible(!model_.marks().empty());
    nmBtn_->setVisible(!model_.marks().empty());

    if (CamGrid* grid = screen.grid()) {
        const double total = screen.engine() ? screen.engine()->totalSec() : 1;
        for (Camera camera : Cameras::allCases) {
            CamView* tile = grid->tileViews[size_t(Cameras::raw(camera))];
            const auto series = scores.find(camera);
            // A camera without scores gets an empty series, which gives all-zero bars and so wipes
            // old ones. There is one bin for every two pixels of tile width.
            tile->setBars(tileBars(series != scores.end() ? series->second : std::vector<MotionModel::Score>(), total,
                                   tile->width() / 2));
        }
    }
    app_.edit().renderInc();
    app_.edit().updateEditChrome();
}

std::vector<double> MotionScan::tileBars(const std::vector<MotionModel::Score>& scores, double total, int n) {
    n = std::max(1, n);
    std::vector<double> bins(size_t(n), 0.0);
    for (const MotionModel::Score& s : scores) {
        // Compared as a real first: a recording without length gives no finite bin.
        const double at = s.t / total * n;
        // The last bin also takes whatever lies at or past the end. With 10 bins over 60 s, a
        // score at 30 s gives 5 and goes in bin 5, while one at 60 s gives 10 and goes in bin 9.
        // Zero over a zero total is not a number, fails both tests and lands in bin 0.
        const size_t k = at >= n - 1 ? size_t(n - 1) : at > 0 ? size_t(at) : 0;
        bins[k] = std::max(bins[k], s.z);
    }
    for (double& bin : bins) bin = std::clamp(bin / kFullBar, 0.0, 1.0);
    return bins;
}
