#pragma once
#include "ClipWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <functional>

// Whole footage folders as the car leaves them: TeslaCam/RecentClips with flat one-minute clips,
// TeslaCam/SavedClips/<stamp>/ and TeslaCam/SentryClips/<stamp>/ event folders with the car's
// "event.json", and loose clips anywhere. Clip files are named
// yyyy-MM-dd_HH-mm-ss-<camera>.mp4 in local time.
class FootageTree {
public:
    enum class Kind { Recent, Saved, Sentry, Loose };
    enum class EventFile {
        Car,   // the car's usual event.json for the trigger (see eventJson)
        None,  // no event.json
        Raw,   // Recording::eventText as it stands
    };

    // One run of consecutive clips.
    struct Recording {
        Kind kind = Kind::Recent;
        QDateTime start;  // the first clip's start; names use its local time, to the second
        int clips = 1;
        double gap = 60;  // seconds from one clip's start to the next
        QStringList cameras = ClipWriter::cameras();
        // Folder relative to the root; empty: TeslaCam/RecentClips, TeslaCam/SavedClips/<trigger
        // stamp>, TeslaCam/SentryClips/<trigger stamp>, or the root itself for Loose.
        QString folder;
        // Every file's plan; camera is set per file and driveStart advances by gap per clip.
        ClipPlan clip;
        // Saved and Sentry only (and any kind with Raw).
        EventFile eventFile = EventFile::Car;
        QByteArray eventText;
        QDateTime trigger;  // invalid: 80% into the last clip, to the second
        QString reason;     // empty: the car's usual reason for the kind
        QString city = "Palo Alto";
        QString street = "University Ave";
        // Called for every file before it is written, plan filled in; change the plan for an odd
        // file, or return false to leave the file out (a camera missing from a clip).
        std::function<bool(int clip, const QString& camera, ClipPlan& plan)> tweak;
    };

    // Writes every recording's clips (jobs clips at a time; 0: one per core) and event files.
    // Result files: clips in recording, clip and camera order, each event.json after its clips.
    static FootageResult write(const QString& root, const QList<Recording>& recordings, int jobs = 0);
    // The files of one minute in folder, one per camera.
    static FootageResult writeClipSet(const QString& folder, const QDateTime& start,
                                      const QStringList& cameras, const ClipPlan& plan, int jobs = 0);

    // The sample folder: a Sentry event of 1 clip, a Saved event of 2 clips and 3 RecentClips
    // minutes beginning a minute after the Saved event's last clip, the whole within the last 20
    // minutes before now (and on now's day).
    static QList<Recording> sample(const QDateTime& now, const ClipPlan& clip);

    static QString stamp(const QDateTime& t);  // yyyy-MM-dd_HH-mm-ss, local time
    static QString clipName(const QDateTime& start, const QString& camera);
    static QString folderOf(const Recording& r);  // relative to the root
    static QDateTime clipStart(const Recording& r, int clip);
    static QDateTime triggerOf(const Recording& r);
    // The car's event.json: "timestamp" (yyyy-MM-ddTHH:mm:ss, local), "city", "street",
    // "est_lat" and "est_lon" (where the drive is at the trigger), "reason", "camera".
    static QByteArray eventJson(const Recording& r);
};
