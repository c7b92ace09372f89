#pragma once
#include "ClipWriter.h"

#include <QString>

// Footage for benchmarks, generated once into build/bench-data and reused by later runs.
QString benchClip(const QString& name, const ClipSpec& spec);
// The folder benchmarks keep their generated footage in.
QString benchDataDir();
// A 10-minute Saved event (ten one-minute clips of six 1448 x 938 cameras at 36 fps, the car's
// trigger near the end), written once into the folder this answers.
QString tenMinuteEvent();
