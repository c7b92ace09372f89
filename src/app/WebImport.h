#pragma once
#include <QString>

class Defaults;

// The one-time import of the web edition's settings and favourite marks from its local storage
// (a SQLite file below the support folder's "WebsiteData/Default") into the user defaults.
// Runs at every launch until one import has stepped through the whole table, which sets
// "webImported"; a missing, locked, damaged or endless file leaves it pending for the next
// launch. Only a real table is read, and the database's work is bounded; a value over 64 KiB is
// skipped (its settings are short choices and a name). A setting the user already has is never
// overwritten. Called by main before the window is made, since its parts read their settings as
// they are made. Main thread; blocks while it reads.
class WebImport {
public:
    WebImport() = delete;

    // What one import may spend in the database: its instructions and the seconds since the
    // file was opened. A local storage of settings takes a few thousand instructions.
    struct Limits {
        qint64 steps = 20'000'000;
        double seconds = 2;
    };

    // Into the standard defaults, from webDataFolder().
    static void run();
    // Into `defaults`, from the local-storage file found below `folder`, within `limits` (the
    // defaults without them).
    static void run(Defaults& defaults, const QString& folder);
    static void run(Defaults& defaults, const QString& folder, const Limits& limits);

    // The support folder + "/WebsiteData/Default".
    static QString webDataFolder();
};
