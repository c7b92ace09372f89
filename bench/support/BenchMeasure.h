#pragma once
#include <QString>

// CPU seconds (user + system) this process has used so far, all threads.
double processCpu();
// CPU seconds the calling thread has used so far.
double threadCpu();
// CPU seconds of `ffmpeg -threads 1 -i file -f null -`, the decode floor of one file; a negative
// number when the tool fails.
double ffmpegDecodeCpu(const QString& file);
// The one-minute load average: the machine is shared, and the figures move with it.
QString loadAverage();
