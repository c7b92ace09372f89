#pragma once
#include "ClipWriter.h"
#include "FootageTree.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

// Footage for benchmarks, generated once into build/bench-data and reused by later runs.
QString benchClip(const QString& name, const ClipPlan& plan);
// The folder benchmarks keep their generated footage in.
QString benchDataDir();
// A footage tree in benchDataDir()/`name`, written from the recordings `plan` gives (jobs clips
// at a time; 0: one per core) unless a marker says an earlier run wrote it whole; answers its
// folder. A tree that cannot be written ends the program.
QString benchTree(const QString& name, const std::function<QList<FootageTree::Recording>()>& plan, int jobs = 0);
// A 10-minute Saved event (ten one-minute clips of six 1448 x 938 cameras at 36 fps, the car's
// trigger near the end), written once into benchDataDir()/`name`, the folder this answers. By
// default the generator's constant quality with x264's fastest preset, which leaves deblocking
// out; a `bitrate` (bits per second) and `preset` make files closer to the car's.
QString tenMinuteEvent(const QString& name = QStringLiteral("open-tree"), std::int64_t bitrate = 0,
                       const QString& preset = QStringLiteral("ultrafast"));
