/*
 * Expands recordings into one job per clip and camera, writes the clips on several threads and
 * then adds the event files. Planning, tweak callbacks and event files stay on the calling thread;
 * the workers just run ClipWriter::write. Results come back in job order, so the merged file list
 * does not depend on thread timing. triggerOf() supplies the event folder's name, the JSON
 * timestamp and the reported position, which keeps the three in agreement.
 */
#include "FootageTree.h"

#include "DriveState.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Job {
    QString path;
    ClipPlan plan;
};

// Runs the jobs on up to `workers` threads; results in job order.
std::vector<FootageResult> runAll(const std::vector<Job>& jobs, int workers) {
    std::vector<FootageResult> results(jobs.size());
    // hardware_concurrency() may return 0 when the count is unknown, hence the minimum of 1.
    if (workers <= 0) workers = int(std::max(1u, std::thread::hardware_concurrency()));
    workers = std::min<int>(workers, int(jobs.size()));
    // Each increment hands out a different index, so a result slot has a single writer and needs
    // no lock. Clips of uneven length balance themselves, as a free worker takes the next job.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < jobs.size();) results[i] = ClipWriter::write(jobs[i].path, jobs[i].plan);
    };
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread is a worker too. With no jobs, no thread starts and
    // work() returns at once.
    for (int i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    // The threads hold references to this function's locals, so they must end before results is
    // returned.
    for (auto& t : threads) t.join();
    return results;
}

// Adds a part's files to the whole; the first error is kept.
void add(FootageResult& all, const FootageResult& part) {
    all.files += part.files;
    if (all.error.isEmpty()) all.error = part.error;
}

// Raw applies to any kind, while Car, the default, yields a file for Saved and Sentry alone.
bool hasEventFile(const FootageTree::Recording& r) {
    if (r.eventFile == FootageTree::EventFile::None) return false;
    return r.eventFile == FootageTree::EventFile::Raw || r.kind == FootageTree::Kind::Saved ||
           r.kind == FootageTree::Kind::Sentry;
}

// Returns an empty string on success, otherwise a message with the path. The folder must already
// exist.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return QStringLiteral("%1: cannot write the file").arg(path);
    return {};
}

}  // namespace

QString FootageTree::stamp(const QDateTime& t) { return t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")); }

QString FootageTree::clipName(const QDateTime& start, const QString& camera) {
    return stamp(start) + '-' + camera + QStringLiteral(".mp4");
}

QDateTime FootageTree::clipStart(const Recording& r, int clip) {
    // Multiplies from the first start instead of adding gaps up, so rounding does not accumulate:
    // clip 2 with a gap of 59.5 s starts 119000 ms later.
    return r.start.addMSecs(qint64(std::llround(clip * r.gap * 1000)));
}

QDateTime FootageTree::triggerOf(const Recording& r) {
    if (r.trigger.isValid()) return r.trigger;
    // Two 60 s clips with a gap of 60 s trigger 60 + 48 = 108 s after the start. A clip count of 0
    // is treated like 1.
    return clipStart(r, std::max(0, r.clips - 1)).addSecs(qint64(r.clip.seconds * 0.8));
}

QString FootageTree::folderOf(const Recording& r) {
    if (!r.folder.isEmpty()) return r.folder;
    switch (r.kind) {
    case Kind::Recent: return QStringLiteral("TeslaCam/RecentClips");
    case Kind::Saved: return QStringLiteral("TeslaCam/SavedClips/") + stamp(triggerOf(r));
    case Kind::Sentry: return QStringLiteral("TeslaCam/SentryClips/") + stamp(triggerOf(r));
    case Kind::Loose: break;
    }
    return QStringLiteral(".");
}

QByteArray FootageTree::eventJson(const Recording& r) {
    const QDateTime trigger = triggerOf(r);
    // Clip start times and drive times both advance by gap, so the time since the recording's
    // start leads to the same point of the drive that the clips show.
    const double intoDrive = r.clip.driveStart + r.start.msecsTo(trigger) / 1000.0;
    const DriveState at = DriveState::at(intoDrive, r.clip.seed);
    QString reason = r.reason;
    if (reason.isEmpty())
        reason = r.kind == Kind::Sentry ? QStringLiteral("sentry_aware_object_detection")
                                        : QStringLiteral("user_interaction_dashcam_icon_tapped");
    QJsonObject o;
    o["timestamp"] = trigger.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    o["city"] = r.city;
    o["street"] = r.street;
    // Coordinates are stored as strings; four decimals resolve about 11 m of latitude.
    o["est_lat"] = QString::number(at.lat, 'f', 4);
    o["est_lon"] = QString::number(at.lon, 'f', 4);
    o["reason"] = reason;
    o["camera"] = QStringLiteral("0");
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

FootageResult FootageTree::write(const QString& root, const QList<Recording>& recordings, int jobs) {
    std::vector<Job> clips;
    std::vector<size_t> ends;  // clips.size() after each recording
    for (const Recording& r : recordings) {
        const QString dir = QDir(root).filePath(folderOf(r));
        for (int i = 0; i < r.clips; ++i) {
            for (const QString& camera : r.cameras) {
                // A fresh copy per file keeps a tweak from leaking into the next one.
                ClipPlan plan = r.clip;
                plan.camera = camera;
                plan.driveStart = r.clip.driveStart + i * r.gap;
                // Runs after camera and driveStart are set, so a tweak can override both. The file
                // name still uses the loop's camera, even if the tweak changes plan.camera.
                if (r.tweak && !r.tweak(i, camera, plan)) continue;
                clips.push_back({QDir::cleanPath(dir + '/' + clipName(clipStart(r, i), camera)), plan});
            }
        }
        // Pushed even when no clip was added, so that ends has one entry per recording.
        ends.push_back(clips.size());
    }
    const std::vector<FootageResult> results = runAll(clips, jobs);

    FootageResult all;
    size_t next = 0;
    for (qsizetype k = 0; k < recordings.size(); ++k) {
        const Recording& r = recordings[k];
        // next carries over between recordings: with ends of 6 and 18, the second takes results 6
        // to 17.
        for (; next < ends[k]; ++next) add(all, results[next]);
        if (!hasEventFile(r)) continue;
        const QString dir = QDir::cleanPath(QDir(root).filePath(folderOf(r)));
        const QString path = dir + QStringLiteral("/event.json");
        // The folder may not exist yet if the recording wrote no clips, so it is created here.
        QString error = QDir().mkpath(dir) ? writeFile(path, r.eventFile == EventFile::Raw ? r.eventText : eventJson(r))
                                           : QStringLiteral("%1: cannot create the folder").arg(dir);
        add(all, error.isEmpty() ? FootageResult{{path}, {}} : FootageResult{{}, error});
    }
    return all;
}

FootageResult FootageTree::writeClipSet(const QString& folder, const QDateTime& start,
                                        const QStringList& cameras, const ClipPlan& plan, int jobs) {
    std::vector<Job> clips;
    for (const QString& camera : cameras) {
        ClipPlan s = plan;
        s.camera = camera;
        clips.push_back({QDir::cleanPath(folder + '/' + clipName(start, camera)), s});
    }
    FootageResult all;
    for (const FootageResult& r : runAll(clips, jobs)) add(all, r);
    return all;
}

QList<FootageTree::Recording> FootageTree::sample(const QDateTime& now, const ClipPlan& clip) {
    // Goes back 20 minutes but not past midnight, then drops the seconds: 14:30:25 gives 14:10,
    // and 00:10 gives 00:00.
    QDateTime base = std::max(now.addSecs(-20 * 60), QDateTime(now.date(), QTime(0, 0)));
    base.setTime(QTime(base.time().hour(), base.time().minute()));
    Recording sentry;
    sentry.kind = Kind::Sentry;
    sentry.start = base;
    sentry.clips = 1;
    sentry.clip = clip;
    // A different seed gives the Sentry event its own drive.
    sentry.clip.seed = clip.seed + 1;
    sentry.city = QStringLiteral("Mountain View");
    sentry.street = QStringLiteral("Castro St");
    Recording saved;
    saved.kind = Kind::Saved;
    saved.start = base.addSecs(3 * 60);
    saved.clips = 2;
    saved.clip = clip;
    Recording recent;
    recent.kind = Kind::Recent;
    recent.start = base.addSecs(5 * 60);
    recent.clips = 3;
    recent.clip = clip;
    // The 120 s equal the Saved recording's two clips at the default gap of 60 s; change them
    // together with its clip count or start.
    recent.clip.driveStart = clip.driveStart + 120;  // the Saved event's drive goes on
    return {sentry, saved, recent};
}
