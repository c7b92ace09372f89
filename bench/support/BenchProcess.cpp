/*
 * Measures CPU and wall time, for child programs through the usage the kernel reports when they
 * are reaped, and for this process and its threads through getrusage, thread clocks and /proc. The
 * decode measurements build an ffmpeg command line and pass it to the runners, where one tool is
 * simply a list of one. A failed run comes back as the negative defaults of ToolRun, which the
 * decode functions pass on as their result.
 */
#include "support/BenchProcess.h"

#include "platform/HostClock.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <unistd.h>

#include <ctime>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {
double seconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

QString loadAverage() {
    QFile file("/proc/loadavg");
    // The first field of the line is the one-minute average; a question mark stands in when the
    // file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readLine()).section(' ', 0, 0) : "?";
}

int affinityCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

ToolRun runTool(const QStringList& argv) { return runTools({argv}); }

ToolRun runTools(const std::vector<QStringList>& argvs) {
    const double start = HostClock::now();
    std::vector<pid_t> children;
    bool started = true;
    for (const QStringList& argv : argvs) {
        // The argument pointers refer to the data of these byte arrays, so the arrays must stay
        // alive and unchanged until the spawn call returns.
        std::vector<QByteArray> bytes;
        for (const QString& a : argv) bytes.push_back(QFile::encodeName(a));
        std::vector<char*> args;
        for (QByteArray& b : bytes) args.push_back(b.data());
        // The spawn call finds the end of the arguments by this null entry.
        args.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
            started = false;
            // The programs already started are still waited for below, so a failed start leaves no
            // child unreaped.
            break;
        }
        children.push_back(pid);
    }
    double cpu = 0;
    bool ok = started;
    for (const pid_t pid : children) {
        int status = 0;
        rusage u{};
        // The wait stands first in the condition and the earlier result last, so every child is
        // reaped even after another has failed.
        ok = wait4(pid, &status, 0, &u) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
        cpu += seconds(u);
    }
    if (!ok) return {};
    // Children are waited for in starting order, but this time is taken after the last wait, so it
    // spans the slowest of them.
    return {HostClock::now() - start, cpu};
}

namespace {
QStringList ffmpegDecode(const QString& file, double seconds, DecodePace pace = DecodePace::flat) {
    QStringList argv{"ffmpeg", "-nostdin", "-v", "error", "-threads", "1"};
    // The pace and length options must come before -i: ffmpeg applies them to the input there,
    // limiting what is read.
    if (pace == DecodePace::ownTime) argv << "-re";
    if (seconds > 0) argv << "-t" << QString::number(seconds);
    return argv << "-i" << file << "-f" << "null" << "-";
}
}  // namespace

double ffmpegDecodeCpu(const QString& file, double seconds) { return runTool(ffmpegDecode(file, seconds)).cpu; }

double ffmpegDecodeCpuTogether(const QStringList& files, double seconds, DecodePace pace) {
    std::vector<QStringList> argvs;
    for (const QString& file : files) argvs.push_back(ffmpegDecode(file, seconds, pace));
    return runTools(argvs).cpu;
}

double processCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return seconds(u);
}

namespace {
// The name and CPU seconds in a /proc stat file: "pid (name) state ... utime stime ...".
std::optional<std::pair<QString, double>> statOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray stat = file.readAll();
    // A thread or process name may itself contain spaces and parentheses, so the name ends at the
    // last closing one.
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open) return std::nullopt;
    // Skipping the parenthesis and the space after it makes the state field 0, which puts utime at
    // 11 and stime at 12.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13) return std::nullopt;  // utime and stime are the 12th and 13th after the name
    // The kernel counts these times in clock ticks: at 100 ticks a second, 150 user and 50 system
    // ticks make 2 s.
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return std::make_pair(QString::fromUtf8(stat.mid(open + 1, close - open - 1)),
                          (fields[11].toDouble() + fields[12].toDouble()) / ticks);
}
}  // namespace

double processCpuOf(int pid) {
    const auto stat = statOf(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat ? stat->second : -1;
}

std::map<QString, double> threadCpuByName() {
    std::map<QString, double> byName;
    const QString self = QString::number(getpid());
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto stat = statOf(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
        // The main thread is the one whose id equals the process id. Threads of one name are added
        // together, and a thread that ended after the listing is skipped.
        if (stat) byName[tid == self ? QStringLiteral("main") : stat->first] += stat->second;
    }
    return byName;
}

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}
