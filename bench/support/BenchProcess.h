#pragma once
#include <QString>
#include <QStringList>

// The one-minute load average: the machine is shared, and the figures move with it.
QString loadAverage();
// The cores this process may run on (its affinity, as taskset sets it), not the machine's.
int affinityCores();

// Runs a program (looked up on PATH) to its end and answers its wall and CPU seconds (user and
// system, of the child); negative seconds when it could not run or failed.
struct ToolRun {
    double wall = -1;
    double cpu = -1;
};
ToolRun runTool(const QStringList& argv);

// CPU seconds of `ffmpeg -threads 1 -i file -f null -`, the decode floor of one file; negative
// when the tool fails.
double ffmpegDecodeCpu(const QString& file);

// The CPU seconds (user and system) this process has used so far, all its threads.
double processCpu();
// The CPU seconds the calling thread has used so far.
double threadCpu();
