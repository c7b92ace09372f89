// Folder scan of a day of footage against `find` walking the same tree.
#include "FootageTree.h"
#include "support/BenchData.h"
#include "core/Core.h"
#include "core/ScanResult.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {
// 24 hours of RecentClips (1440 minutes of six cameras) and 50 Saved and 50 Sentry events of
// ten minutes each with their event.json, as the generator's stubs: the scan reads 12 bytes
// of each file. Written once into the bench data folder; a marker says the tree is whole.
QString tree() {
    return benchTree(QStringLiteral("scan-tree"), [] {
               const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
               FootageTree::Recording recent;
               recent.start = day;
               recent.clips = 1440;
               recent.clip.stub = true;
               QList<FootageTree::Recording> recordings{recent};
               for (int e = 0; e < 100; ++e) {
                   FootageTree::Recording event = recent;
                   event.kind = e % 2 ? FootageTree::Kind::Sentry : FootageTree::Kind::Saved;
                   event.start = day.addSecs(e * 800);
                   event.clips = 10;
                   recordings << event;
               }
               return recordings;
           }) +
           QStringLiteral("/TeslaCam");
}

void BM_Scan(benchmark::State& state) {
    const QString root = tree();
    Core::shared().scan(root);  // warm
    for (auto _ : state) {
        const ScanResult result = Core::shared().scan(root);
        if (result.events.size() != 101 || result.plain != 14640) state.SkipWithError("unexpected scan result");
    }
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_FindWalk(benchmark::State& state) {
    const QString root = tree();
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start("find", {root, "-name", "*.mp4"});
        find.waitForFinished(-1);
    }
}
BENCHMARK(BM_FindWalk)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
