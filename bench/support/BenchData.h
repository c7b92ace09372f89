#pragma once
#include "ClipWriter.h"
#include "FootageTree.h"

#include <QList>
#include <QString>
#include <functional>

// Footage for benchmarks, generated once into build/bench-data and reused by later runs.
QString benchClip(const QString& name, const ClipPlan& plan);
// The folder benchmarks keep their generated footage in.
QString benchDataDir();
// A footage tree in benchDataDir()/`name`, written from the recordings `plan` gives (jobs clips
// at a time; 0: one per core) unless a marker says an earlier run wrote it whole; answers its
// folder. A tree that cannot be written ends the program.
QString benchTree(const QString& name, const std::function<QList<FootageTree::Recording>()>& plan, int jobs = 0);
