#pragma once
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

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
// Runs the programs side by side and answers the wall time until the last ended and the CPU of
// them all; negative seconds when one could not run or failed.
ToolRun runTools(const std::vector<QStringList>& argvs);

// CPU seconds of `ffmpeg -threads 1 -i file -f null -`, the decode floor of one file (of its
// first `seconds` when given); negative when the tool fails.
double ffmpegDecodeCpu(const QString& file, double seconds = 0);
// How the tool reads: as fast as it can, or at the pictures' own pace (`-re`), as a player
// decodes. On an idle machine the paced decode costs more CPU for the same pictures: each short
// burst of work starts on a core that has gone cold.
enum class DecodePace { flat, ownTime };
// The same for `files` decoded at once, one process each, as the players decode side by side.
double ffmpegDecodeCpuTogether(const QStringList& files, double seconds = 0, DecodePace pace = DecodePace::flat);

// The CPU seconds (user and system) this process has used so far, all its threads.
double processCpu();
// The CPU seconds the calling thread has used so far.
double threadCpu();
// The CPU seconds (user and system) process `pid` has used so far; negative when it cannot be read.
double processCpuOf(int pid);
// The CPU seconds each of this process's threads has used so far, summed by thread name.
std::map<QString, double> threadCpuByName();
