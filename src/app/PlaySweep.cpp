/*
 * Plays a list of recordings one after another and reports on each. start copies the list and
 * calls next, which loads a recording and leaves the rest to a chain of timers through measure and
 * finish; the last step calls next again. One recording is thus in hand at a time, and index_
 * points to the one after it. The timers are tied to this object, and the readings travel in their
 * callbacks, not in members.
 */
#include "app/PlaySweep.h"

#include "app/NativeApp.h"
#include "edit/EditModel.h"
#include "edit/TimelineView.h"
#include "platform/Defaults.h"
#include "platform/PrivateFolder.h"
#include "platform/Queue.h"
#include "player/PlaybackEngine.h"

namespace {
const QString reportName = QStringLiteral("sweep.txt");

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
}  // namespace

PlaySweep::PlaySweep(NativeApp& app, PrivateFolder* reports) : app_(app), reports_(reports) {}

QString PlaySweep::verdict(bool playing, double t0, double t1, double t2) {
    // Readings of 0.0, 1.4 and 3.9 s give advances of 1.4 and 2.5 and pass; a stalled playhead
    // advances by 0 and fails.
    const bool pass = playing && t2 - t1 > 2.0 && t2 - t1 < 3.2 && t1 - t0 > 0.5 && t1 - t0 < 3.0;
    return pass ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}

void PlaySweep::start() {
    events_ = app_.panel().allEvents();
    index_ = 0;
    if (reports_) reports_->write(reportName, QStringLiteral("events=%1\n").arg(events_.size()).toUtf8());
    next();
}

void PlaySweep::next() {
    if (index_ >= events_.size()) {
        if (reports_) reports_->append(reportName, "DONE\n");
        return;
    }
    // The event is copied and the index moved on before loading, so the next call takes the
    // following recording.
    const EventRecord event = events_[index_++];
    app_.load(event);
    Queue::after(7, this, [this, event] { measure(event); });
}

void PlaySweep::measure(const EventRecord& event) {
    const std::shared_ptr<PlaybackEngine> engine = app_.screen().engine();
    // A recording that has no engine after the wait is passed over without a line, so the report
    // can hold fewer lines than its events count.
    if (!engine) {
        next();
        return;
    }
    const double t0 = engine->currentTime();
    if (!engine->isPlaying()) app_.togglePlay();
    // A weak reference lets the engine go if the screen replaces it during the wait. The reading
    // then falls back to the previous one, which shows no advance and fails the check.
    const std::weak_ptr<PlaybackEngine> same = engine;
    Queue::after(1.5, this, [this, event, same, t0] {
        const std::shared_ptr<PlaybackEngine> e = same.lock();
        finish(event, same, t0, e ? e->currentTime() : t0);
    });
}

void PlaySweep::finish(const EventRecord& event, const std::weak_ptr<PlaybackEngine>& engine, double t0, double t1) {
    Queue::after(2.5, this, [this, event, engine, t0, t1] {
        const std::shared_ptr<PlaybackEngine> e = engine.lock();
        const double t2 = e ? e->currentTime() : t1;
        const bool playing = e && e->isPlaying();
        QStringList cuts;
        // The cuts come from the timeline on screen, with fractions of a second dropped: 12.7 to
        // 20.2 is written as "12-20".
        for (const TimeRange& cut : app_.screen().timeline()->cuts())
            cuts << QStringLiteral("\"%1-%2\"").arg(qint64(cut.first)).arg(qint64(cut.second));
        // Counts as saved when a dictionary is stored under the event's edit key, whatever it
        // holds.
        const bool saved = Defaults::standard().dictionary(EditModel::editKey(event.id)).has_value();
        const QString line =
            QStringLiteral("%1 id=%2 %3 %4 %5 total=%6s start=%7 t1=%8 t2=%9 playing=%10 cuts=[%11] saved=%12\n")
                .arg(verdict(playing, t0, t1, t2), event.id, event.date, event.time, event.kind)
                .arg(e ? qint64(e->totalSec()) : 0)
                .arg(QString::asprintf("%.1f", t0), QString::asprintf("%.1f", t1), QString::asprintf("%.1f", t2),
                     boolText(playing), cuts.join(QStringLiteral(", ")), boolText(saved));
        if (reports_) reports_->append(reportName, line.toUtf8());
        next();
    });
}
