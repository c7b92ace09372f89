#pragma once
#include "platform/Queue.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Per front-camera clip, how far the picture moves up and down as the car pitches: a track of
// vertical offsets (rows of the 1448 x 938 picture space, positive when the scene lies lower
// than its running median) measured from the video on the serial queue "zt.pitch" and cached
// in support/pitch-test/<file name>-<size>.json. Lookups never wait for a measurement.
// Callable from any thread.
class PitchStore {
public:
    // Posted on the main thread after every on-demand measurement ends, also when it failed or
    // was dropped.
    static constexpr const char* changed = "ztPitchChanged";

    struct Track {
        std::vector<double> t;    // presentation time of each measured frame, seconds in the file
        std::vector<double> off;  // as long as t

        // The offset at the first time at or after `time` (the last one past the end); 0 for an
        // empty track.
        double at(double time) const;
    };

    // The one store of the run.
    static PitchStore& shared();

    PitchStore();
    // Measurements still queued stop at once.
    ~PitchStore();
    PitchStore(const PitchStore&) = delete;
    PitchStore& operator=(const PitchStore&) = delete;

    // The offset of `clip` at `time` seconds into the file. A clip not yet measured answers 0
    // and is queued for measuring once (until drop()); `changed` is posted when that ends.
    double offset(const QString& clip, double time);
    // Measures, in order and on the store's queue, every clip not yet known, and returns when
    // all are: offset() then answers from their tracks. Posts nothing; cannot be dropped.
    void prepare(const QStringList& clips);
    // Forgets what was asked: measurements still queued or running stop at their next check and
    // store nothing, so asking again queues them anew. Known tracks stay.
    void drop();

    // The measurement itself, public for tests. Nullopt when the file has no video, cannot be
    // decoded, gives 40 frames or fewer, or `stop` turned true.
    static std::optional<Track> read(const QString& clip, const std::function<bool()>& stop);
    // The shift of one band from its errors E(s) for s = -12 ... 12 (index s + 12): the
    // smallest error (the first on ties), refined by a parabola through its neighbours unless
    // it lies on the edge or the parabola does not open upward.
    static double bandShift(const std::array<float, 25>& errors);
    // Running offsets `acc` at times `t` with the slow drift taken out (each less the median
    // of every sixth offset in a 16 s window around it, clamped to +-110) and smoothed over 15
    // frames.
    static std::vector<double> level(const std::vector<double>& t, const std::vector<double>& acc);
    static QString cachePath(const QString& clip);

private:
    void measure(const QString& clip, const std::function<bool()>& stop);
    bool stale(std::int64_t generation);

    std::mutex lock_;  // guards known_, asked_ and turn_; never held while measuring or waiting
    QHash<QString, std::shared_ptr<const Track>> known_;  // an empty track: the measurement failed
    QSet<QString> asked_;
    std::int64_t turn_ = 0;
    std::atomic<bool> closing_{false};
    // Last, so its jobs end before the fields they use go.
    Queue::Serial queue_;
};
