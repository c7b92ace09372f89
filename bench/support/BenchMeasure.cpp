/*
 * Reads the calling thread's CPU clock, and measures ffmpeg's single-threaded decode of a file
 * through runTool.
 */
#include "support/BenchMeasure.h"

#include <ctime>

double threadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ffmpegDecodeCpu(const QString& file) {
    return runTool({"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-i", file, "-f", "null", "-"}).cpu;
}
