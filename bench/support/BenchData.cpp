/*
 * Generates benchmark footage on first use and answers the path of what is already on disk
 * afterwards. A single clip counts as done once its file exists, a tree once its marker does. The
 * plan is not compared with the stored footage, so a changed plan takes effect only under a new
 * name or after the old result is deleted.
 */
#include "support/BenchData.h"

#include "FootageTree.h"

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

QString benchTree(const QString& name, const std::function<QList<FootageTree::Recording>()>& plan, int jobs) {
    const QString folder = benchDataDir() + u'/' + name;
    const QString marker = folder + QStringLiteral("/complete");
    if (QFile::exists(marker)) return folder;
    std::fprintf(stderr, "generating %s (once)\n", qPrintable(folder));
    // With no marker, the folder may hold part of an interrupted run, so it is emptied before
    // anything is written.
    QDir(folder).removeRecursively();
    const FootageResult written = FootageTree::write(folder, plan(), jobs);
    if (!written.ok()) {
        std::fprintf(stderr, "could not generate %s: %s\n", qPrintable(folder), qPrintable(written.error));
        std::exit(1);
    }
    // Opening for writing creates the marker as an empty file. It comes after the error check,
    // since its existence alone vouches for the whole tree.
    QFile(marker).open(QIODevice::WriteOnly);
    return folder;
}

QString tenMinuteEvent(const QString& name, std::int64_t bitrate, const QString& preset) {
    return benchTree(
        name,
        [&] {
            FootageTree::Recording saved;
            saved.kind = FootageTree::Kind::Saved;
            saved.start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
            saved.clips = 10;
            saved.clip.width = 1448;
            saved.clip.height = 938;
            saved.clip.seconds = 60;
            saved.clip.threads = 2;
            saved.clip.bitrate = bitrate;
            saved.clip.preset = preset;
            return QList<FootageTree::Recording>{saved};
        },
        6);
}
