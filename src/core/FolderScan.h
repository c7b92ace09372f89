#pragma once
#include "core/EventRecord.h"
#include "core/ScanResult.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

class Core;

// One run of the folder scan. Construction starts it (a new scan generation, counters reset);
// `run()` walks, classifies and groups, blocking its thread. Core::scan(path) is
// FolderScan(core, path).run(). A newer scan or Core::cancelScan() before one of run()'s
// checks makes it return the cancelled form.
class FolderScan {
public:
    FolderScan(Core& core, const QString& path);
    ScanResult run();

    // Whether `name` in the folder open as `folder` (AT_FDCWD: a path) is a regular file, or a
    // link to one, that starts with the MP4 file-type box (bytes 4 to 7 "ftyp"), reading at
    // most 12 bytes. Never waits on a FIFO.
    static bool startsWithFileTypeBox(int folder, const char* name);

private:
    enum class Kind : quint8 {
        unknown,    // not classified yet
        encrypted,
        plain,
        placeholder,
        unnamed,    // its path is not valid UTF-8: no text names it, so it is left out
    };
    struct Found {
        QByteArray path;   // file-system form of the full path, the sort key
        qsizetype nameAt;  // where the file name begins in `path`
        int dir;           // index into dirs_; -1 when unnamed
        Kind kind = Kind::unknown;  // set by the walk or the classifier
        QString text;               // the path as text, set by the classifier
    };
    class Classifier;

    bool current() const;
    // Hands the clip-named regular files below the root, and links to such files, to the
    // classifier; false when cancelled. Folders are opened from their parent's handle, so a
    // tree deeper than the system's path limit is walked whole, with a few handles open at any
    // depth; links to folders are not. Folders that cannot be opened are counted.
    bool walk(Classifier& classifier);
    // Merges the kept files of one minute and group into clips, in path order.
    std::vector<Clip> clipsOf(const std::vector<Found>& found) const;
    QString join(const QString& name) const;
    QStringList foldersInCloud() const;

    Core& core_;
    const QString root_;         // absolute, as given: the records' paths start with it
    int generation_ = 0;
    std::vector<QString> dirs_;  // folders holding found files; the walk's thread only
    int unopened_ = 0;           // folders the walk could not open
};
