#pragma once
#include "ClipWriter.h"

#include <QString>

// Footage for benchmarks, generated once into build/bench-data and reused by later runs.
QString benchClip(const QString& name, const ClipPlan& plan);
// The folder benchmarks keep their generated footage in.
QString benchDataDir();
