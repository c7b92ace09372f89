#pragma once
#include <QJsonObject>
#include <QString>
#include <map>
#include <optional>
#include <vector>

// One minute of footage as the folder scan assembles it from its camera files.
struct Clip {
    double ts = 0;                     // start, ms since 1970 UTC, from the local time in the names
    QString date;                      // as in the file names: "2024-03-01"
    QString time;                      // "12:30:05"
    QString folder;                    // folder of the clip's first file in path order
    QString group;                     // the event folder's path, or "recent"
    std::map<QString, QString> files;  // camera key to absolute path; never empty
};

// One clip of a recording; `json()` is its keyed form ("ts", "date", "time", "files").
struct ClipRecord {
    double ts = 0;
    QString date;
    QString time;
    std::map<QString, QString> files;  // camera key to path

    QJsonObject json() const;
};

// One recording. `json()` is its keyed form: "id", "folder", "date", "time", "ts", "kind",
// "clips", and "trigger", "dur" and "clipDurs" when they are set.
struct EventRecord {
    // The moment the car saved the event, from its "event.json".
    struct Trigger {
        double ts = 0;  // ms since 1970 UTC
        QString reason;
        QString city;
        QString street;
    };

    QString id;  // 12 hex digits, from the first clip's first file path
    QString folder;
    QString date;
    QString time;
    double ts = 0;  // the first clip's start, ms
    QString kind;   // "Sentry", "Saved", "Recent" or "Clips"
    std::vector<ClipRecord> clips;  // ascending ts
    std::optional<Trigger> trigger; // Saved and Sentry recordings with a readable event.json
    // Seconds, filled in by the recording browser once the clips are measured.
    std::optional<double> dur;
    std::optional<std::vector<double>> clipDurs;

    QJsonObject json() const;
};

// The record of one recording from its clips (non-empty, of one scan group, ascending ts).
// Reads the event folder's "event.json" for Saved and Sentry recordings; writes nothing.
EventRecord makeEvent(std::vector<Clip> clips);
