// Writes the seed inputs of every harness into OUTDIR/<harness>/: camera clips from the footage
// generator, SEI units it writes, zip archives of its clips, and the small JSON files and names
// the program reads.
#include "ClipWriter.h"
#include "DriveState.h"
#include "SeiRecord.h"
#include "support/ZipBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {
QString out;

void seed(const char* harness, const QString& name, const QByteArray& bytes) {
    const QString folder = out + u'/' + QLatin1String(harness);
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "zt-fuzz-seeds: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

QByteArray clip(const ClipPlan& plan) {
    const QString path = out + QStringLiteral("/.clip.mp4");
    const FootageResult written = ClipWriter::write(path, plan);
    if (!written.ok()) {
        std::fprintf(stderr, "zt-fuzz-seeds: %s\n", qPrintable(written.error));
        std::exit(1);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.remove();
    return bytes;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zt-fuzz-seeds OUTDIR\n");
        return 2;
    }
    out = QFile::decodeName(argv[1]);

    ClipPlan plain;
    plain.seconds = 0.2;
    ClipPlan thirty = plain;
    thirty.fps = 30;
    thirty.seed = 7;
    ClipPlan silent = plain;
    silent.drivingData = false;
    ClipPlan cut = plain;
    cut.truncateAt = 2000;
    const QByteArray clips[] = {clip(plain), clip(thirty), clip(silent), clip(cut)};
    for (int i = 0; i < 4; ++i) {
        seed("telemetry", QStringLiteral("clip-%1.mp4").arg(i), clips[i]);
        seed("mp4", QStringLiteral("clip-%1.mp4").arg(i), clips[i]);
    }
    for (std::uint32_t seedNumber : {1u, 2u, 5u})
        for (double t : {0.0, 12.5, 40.0}) {
            const QByteArray unit = SeiRecord::unit(DriveState::at(t, seedNumber), std::uint64_t(t * 36));
            seed("sei", QStringLiteral("unit-%1-%2").arg(seedNumber).arg(t), unit);
        }

    const QByteArray front = "TeslaCam/RecentClips/2024-03-01_12-00-00-front.mp4";
    ZipBytes::Entry deflated(front, clips[0]);
    deflated.deflated = true;
    seed("zip", "stored.zip", ZipBytes::build({{"TeslaCam/", {}, 040755}, {front, clips[0]}}));
    seed("zip", "zip64.zip", ZipBytes::build({{front, clips[1]}, {"notes.txt", "n"}}, true));
    seed("zip", "deflated.zip", ZipBytes::build({deflated}));

    seed("event", "event.json", R"({"timestamp":"2024-03-01T12:00:05","city":"Paris","street":"Rue de Rivoli","est_lat":"48.86","reason":"sentry_aware_object_detection","camera":"0"})");
    seed("event", "fraction.json", R"({"timestamp":"2024-03-01T12:00:05.123+01:00","reason":"user_interaction_honk"})");
    seed("settings", "defaults.json", R"({"fav:0a1b2c3d4e5f": true, "edit:0a1b2c3d4e5f": {"sw": [[0, 1]], "cuts": [[1.5, 2.5]]}, "nativeRecent": ["/media/CAR/TeslaCam"], "logo": {"$data": "AAH/"}, "skim": false, "glassAmount": 0.5})");
    seed("settings", "empty.json", "{}");
    seed("feed", "newer.json", R"({"version":"2.0-rc1","download":"https://example.test/download","notes":"Faster opening"})");
    seed("feed", "current.json", R"({"version":"1.2.3"})");
    for (const char* name : {"2024-03-01_12-30-05-front.mp4", "2024-03-01_12-30-05-left_repeater.mp4\n",
                             "2024-03-01_12-30-05-right_pillar.MP4", "x2024-03-01_12-30-05-back.mp4"})
        seed("clipname", QString::fromLatin1(name).trimmed(), name);
    seed("scan", "tree", "dTeslaCam/RecentClips\nfTeslaCam/RecentClips/2024-03-01_12-00-00-front.mp4\n"
                         "lTeslaCam/RecentClips/2024-03-01_12-00-00-back.mp4\n"
                         "eTeslaCam/SavedClips/2024-03-01_12-10-00/2024-03-01_12-05-00-front.mp4\n"
                         "fTeslaCam/SentryClips/2024-03-01_13-00-00/2024-03-01_12-59-00-left_pillar.mp4\n"
                         "pTeslaCam/RecentClips/2024-03-01_12-01-00-front.mp4\n");
    return 0;
}
