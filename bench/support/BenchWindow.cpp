/*
 * Prepares the environment a benchmark window starts in and reduces repeated figures to their
 * median.
 */
#include "support/BenchWindow.h"

#include <QFile>
#include <algorithm>

void privateWindowEnvironment(const QTemporaryDir& home) {
    // A platform chosen by the caller is kept; otherwise no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("ZENTREL_SUPPORT", QFile::encodeName(home.filePath("support")));
    qunsetenv("ZENTREL_FOLDER");
    qunsetenv("ZENTREL_SLOW");
}

double median(std::vector<double> figures) {
    // The vector is a copy, so sorting leaves the caller's order alone. With an even count the
    // middle two are averaged: 1, 2, 4, 9 gives 3.
    std::sort(figures.begin(), figures.end());
    const size_t n = figures.size();
    return n == 0 ? 0 : n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
}
