// Folder scan of a day of footage against `find` walking the same tree.
#include "core/Core.h"
#include "core/ScanResult.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
const QStringList cameras = {"front", "back", "left_pillar", "left_repeater", "right_pillar", "right_repeater"};

void writeMinute(const QString& folder, const QDateTime& start) {
    static const QByteArray head("\0\0\0\x18" "ftypisom\0\0\x02\0", 16);
    const QString stamp = start.toString("yyyy-MM-dd_HH-mm-ss");
    for (const QString& camera : cameras) {
        QFile file(folder + u'/' + stamp + u'-' + camera + ".mp4");
        file.open(QIODevice::WriteOnly);
        file.write(head);
    }
}

// 24 hours of RecentClips (1440 minutes of six cameras) and 50 Saved and 50 Sentry events of
// ten minutes each, with their event.json and thumbnail.
const QString& tree() {
    static QTemporaryDir dir;
    static const QString root = [] {
        const QString cam = dir.path() + "/TeslaCam";
        const QDateTime day(QDate(2024, 3, 1), QTime(0, 0));
        QDir().mkpath(cam + "/RecentClips");
        for (int m = 0; m < 1440; ++m) writeMinute(cam + "/RecentClips", day.addSecs(60 * m));
        for (int e = 0; e < 100; ++e) {
            const QDateTime start = day.addSecs(e * 800);
            const QString folder = cam + (e % 2 ? "/SentryClips/" : "/SavedClips/") +
                                   start.addSecs(600).toString("yyyy-MM-dd_HH-mm-ss");
            QDir().mkpath(folder);
            for (int m = 0; m < 10; ++m) writeMinute(folder, start.addSecs(60 * m));
            QFile json(folder + "/event.json");
            json.open(QIODevice::WriteOnly);
            json.write("{\"timestamp\":\"" + start.addSecs(590).toString(Qt::ISODate).toUtf8() +
                       "\",\"reason\":\"user_interaction_dashcam_icon_tapped\",\"city\":\"Austin\"}");
            QFile(folder + "/thumb.png").open(QIODevice::WriteOnly);
        }
        return cam;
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
