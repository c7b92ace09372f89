#pragma once
#include <QString>

class Defaults;

// The one-time import of the web edition's settings and favourite marks from its local storage
// (a SQLite file below the support folder's "WebsiteData/Default") into the user defaults.
// Runs at every launch until one import has stepped through the whole table, which sets
// "webImported"; a missing, locked or damaged file leaves it pending for the next launch.
// A setting the user already has is never overwritten. Main thread; blocks while it reads.
class WebImport {
public:
    WebImport() = delete;

    // Into the standard defaults, from webDataFolder().
    static void run();
    // Into `defaults`, from the local-storage file found below `folder`.
    static void run(Defaults& defaults, const QString& folder);

    // The support folder + "/WebsiteData/Default".
    static QString webDataFolder();
};
