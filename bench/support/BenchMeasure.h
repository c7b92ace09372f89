#pragma once
#include "support/BenchProcess.h"

#include <QString>

// CPU seconds the calling thread has used so far.
double threadCpu();
// CPU seconds of `ffmpeg -threads 1 -i file -f null -`, the decode floor of one file; a negative
// number when the tool fails.
double ffmpegDecodeCpu(const QString& file);
