#include "support/BenchData.h"

#include <QDir>
#include <cstdlib>
#include <QFile>
#include <cstdio>

QString benchDataDir() {
    const QString dir = QStringLiteral(ZT_BENCH_DATA_DIR);
    QDir().mkpath(dir);
    return dir;
}

QString benchClip(const QString& name, const ClipPlan& plan) {
    const QString path = benchDataDir() + u'/' + name;
    if (QFile::exists(path)) return path;
    std::fprintf(stderr, "generating %s (once)\n", qPrintable(path));
    const FootageResult r = ClipWriter::write(path, plan);
    if (!r.ok()) {
        std::fprintf(stderr, "could not generate %s: %s\n", qPrintable(path), qPrintable(r.error));
        std::exit(1);
    }
    return path;
}
