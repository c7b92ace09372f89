// Folder scan of a day of footage against `find` walking the same tree.
#include "FootageTree.h"
#include "core/Core.h"
#include "core/ScanResult.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>

namespace {
// 24 hours of RecentClips (1440 minutes of six cameras) and 50 Saved and 50 Sentry events of
// ten minutes each with their event.json, as the generator's stubs: the scan reads 12 bytes
// of each file.
const QString& tree() {
    static QTemporaryDir dir;
    static const QString root = [] {
        const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
        QList<FootageTree::Recording> recordings;
        FootageTree::Recording recent;
        recent.start = day;
        recent.clips = 1440;
        recent.clip.stub = true;
        recordings << recent;
        for (int e = 0; e < 100; ++e) {
            FootageTree::Recording event = recent;
            event.kind = e % 2 ? FootageTree::Kind::Sentry : FootageTree::Kind::Saved;
            event.start = day.addSecs(e * 800);
            event.clips = 10;
            recordings << event;
        }
        const FootageResult written = FootageTree::write(dir.path(), recordings);
        if (!written.ok()) qFatal("%s", qPrintable(written.error));
        return dir.path() + QStringLiteral("/TeslaCam");
    }();
    return root;
}

void BM_Scan(benchmark::State& state) {
    const QString& root = tree();
    Core::shared().scan(root);  // warm
    size_t events = 0;
    for (auto _ : state) events = Core::shared().scan(root).events.size();
    state.counters["events"] = double(events);
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FindWalk(benchmark::State& state) {
    const QString& root = tree();
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start("find", {root, "-name", "*.mp4"});
        find.waitForFinished(-1);
    }
}
BENCHMARK(BM_FindWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
