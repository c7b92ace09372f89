#pragma once
#include "core/ScanResult.h"

#include <QByteArray>
#include <QString>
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

private:
    struct Found {
        QByteArray path;  // file-system form of the full path, the sort key
        int dir;          // index into dirs_
        QString name;
    };

    bool current() const;
    // Collects the clip-named regular files below the root; false when cancelled.
    bool walk(std::vector<Found>& found);
    QString join(const QString& name) const;
    QStringList foldersInCloud() const;

    Core& core_;
    const QString root_;        // absolute, as given: the records' paths start with it
    int generation_ = 0;
    std::vector<QString> dirs_;  // folders holding found files
};
