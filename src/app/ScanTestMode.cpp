/*
 * Turns the argument list into one folder scan and writes the records to stdout as UTF-8 text.
 */
#include "app/ScanTestMode.h"

#include "core/Core.h"
#include "core/ScanResult.h"

#include <cstdio>

bool runScanTestMode(const QStringList& args) {
    const qsizetype flag = args.indexOf(QStringLiteral("--scan-test"));
    // With three arguments and the flag at index 2, 3 >= 3 holds: no folder follows.
    if (flag < 0 || flag + 1 >= args.size()) return false;
    const ScanResult result = Core::shared().scan(args[flag + 1]);
    for (const EventRecord& event : result.events) {
        const QString line = event.kind + u' ' + event.date + u' ' + event.time + u' ' +
                             QString::number(event.clips.size()) + QStringLiteral(" clips\n");
        std::fputs(line.toUtf8().constData(), stdout);
    }
    std::fflush(stdout);
    return true;
}
