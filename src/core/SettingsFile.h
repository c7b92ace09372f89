#pragma once
#include <QString>

// The support folder's "settings.json": one JSON object, of which the program writes only
// "outDir" (read back by Core::outDir). Any thread; callers keep to one writer at a time.
namespace SettingsFile {

struct Written {
    bool ok = false;
    QString error;      // what failed, when not ok
    QString keptAside;  // where a file that could not be read as an object was moved, else empty
};

// Sets "outDir" to `dir` in the file at `path`, keeping every other key, and writes the whole
// file compactly through CheckedFile::writeFollowing (the old file stays until the new one is
// complete; a support folder the user moved away behind a link is followed).
// A file that is there but is not a JSON object that can be read (broken, another JSON value,
// too large, unreadable, not a regular file) is first renamed aside to a free name beside it,
// "settings.json.broken", then "settings.json.broken-2" and so on, so nothing is lost.
Written setOutDir(const QString& path, const QString& dir);

}  // namespace SettingsFile
