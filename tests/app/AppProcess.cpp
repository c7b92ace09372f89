/*
 * Launches the program offscreen on an empty folder and judges by its silence and survival whether
 * the application came up.
 */
#include "AppProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

bool startsTheApplication(const QStringList& args) {
    QTemporaryDir empty;  // the start folder: nothing to scan
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZENTREL_FOLDER", empty.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZT_ZENTREL_BIN), args);
    if (!p.waitForStarted(10000)) return false;
    const bool ended = p.waitForFinished(1000);
    const bool quiet = p.readAllStandardOutput().isEmpty();
    p.kill();
    // Waits out the kill, so the process is gone before its start folder is deleted.
    p.waitForFinished(5000);
    return !ended && quiet;
}
