// Writes the seed inputs of every harness into OUTDIR/<harness>/: camera clips from the footage
// generator, SEI units it writes, zip archives of its clips, the car model and small ones, the
// small JSON files and names the program reads, annotation documents and local-storage
// databases.
#include "ClipWriter.h"
#include "DriveState.h"
#include "GlbFixture.h"
#include "SeiRecord.h"
#include "annotate/VellJson.h"
#include "support/ZipBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {
// The OUTDIR argument. `seed`, `clip` and `database` build their paths on it, so main sets it
// before calling them.
QString out;

// Writes one input into its harness's folder, which is made on demand. A file that cannot be
// opened or takes fewer bytes than given ends the program with 1, so callers have no result to
// check.
void seed(const char* harness, const QString& name, const QByteArray& bytes) {
    const QString folder = out + u'/' + QLatin1String(harness);
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "zt-fuzz-seeds: cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// The writer works on a path, so the clip takes a detour through a hidden file in OUTDIR. Every
// call uses the same name and removes it again, so calls must follow one another.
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

// An unreadable file ends the program, so that a missing model does not become an empty seed.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zt-fuzz-seeds: cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

// A database made by `sql`, as its file's bytes.
QByteArray database(const char* sql) {
    const QString path = out + QStringLiteral("/.storage.sqlite3");
    // A file left by an interrupted run has to go first: SQLite would open it as it is, and the
    // `create` would fail on a name already there.
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "zt-fuzz-seeds: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    // Closed before the file is read, so that the bytes are those of a finished database and no
    // connection is open when it is removed.
    sqlite3_close(db);
    const QByteArray bytes = fileBytes(path);
    QFile::remove(path);
    return bytes;
}

// Fills the same coordinates whatever the kind, so one helper serves them all; the caller picks
// the id.
VellItem vellItem(VellKind kind, std::int64_t id) {
    VellItem item;
    item.id = id;
    item.kind = kind;
    item.x = 200, item.y = 300, item.x2 = 400, item.y2 = 420, item.bx = 900, item.by = 300;
    item.from = 0;
    item.to = 5;
    return item;
}

// Starts from a default document, lets `fill` change it and encodes the result. The dereference
// relies on the encoder giving one, so `fill` must leave a document that can be encoded.
QByteArray document(const std::function<void(VellDoc&)>& fill) {
    VellDoc doc;
    fill(doc);
    return *VellJson::encode(doc);
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A wrong call answers 2, apart from the 1 of a seed that could not be made.
    if (argc != 2) {
        std::fprintf(stderr, "usage: zt-fuzz-seeds OUTDIR\n");
        return 2;
    }
    out = QFile::decodeName(argv[1]);

    // A fifth of a second keeps the inputs small. The other plans are copies of this one, so each
    // differs from it only in the fields set below.
    ClipPlan plain;
    plain.seconds = 0.2;
    ClipPlan thirty = plain;
    thirty.fps = 30;
    thirty.seed = 7;
    ClipPlan silent = plain;
    silent.drivingData = false;
    ClipPlan cut = plain;
    cut.truncateAt = 2000;
    // The order matters: the archives further down take entries 0 and 1, and the position gives
    // each seed its file name.
    const QByteArray clips[] = {clip(plain), clip(thirty), clip(silent), clip(cut)};
    for (int i = 0; i < 4; ++i) {
        seed("telemetry", QStringLiteral("clip-%1.mp4").arg(i), clips[i]);
        seed("mp4", QStringLiteral("clip-%1.mp4").arg(i), clips[i]);
    }
    for (std::uint32_t seedNumber : {1u, 2u, 5u})
        for (double t : {0.0, 12.5, 40.0}) {
            // The time becomes a running number at 36 a second: 12.5 s gives 450 and 40 s gives
            // 1440. Three seed numbers by three times make nine units.
            const QByteArray unit = SeiRecord::unit(DriveState::at(t, seedNumber), std::uint64_t(t * 36));
            seed("sei", QStringLiteral("unit-%1-%2").arg(seedNumber).arg(t), unit);
        }

    const QByteArray front = "TeslaCam/RecentClips/2024-03-01_12-00-00-front.mp4";
    ZipBytes::Entry deflated(front, clips[0]);
    deflated.deflated = true;
    // 040755 is the octal Unix mode of a directory open to all for reading; that entry has a
    // trailing slash and no bytes.
    seed("zip", "stored.zip", ZipBytes::build({{"TeslaCam/", {}, 040755}, {front, clips[0]}}));
    seed("zip", "zip64.zip", ZipBytes::build({{front, clips[1]}, {"notes.txt", "n"}}, true));
    seed("zip", "deflated.zip", ZipBytes::build({deflated}));

    // The latitude and the camera are JSON strings here, not numbers. The next file leaves them
    // out with the city and the street, and has a fraction and an offset in its time.
    seed("event", "event.json", R"({"timestamp":"2024-03-01T12:00:05","city":"Paris","street":"Rue de Rivoli","est_lat":"48.86","reason":"sentry_aware_object_detection","camera":"0"})");
    seed("event", "fraction.json", R"({"timestamp":"2024-03-01T12:00:05.123+01:00","reason":"user_interaction_honk"})");
    seed("settings", "defaults.json", R"({"fav:0a1b2c3d4e5f": true, "edit:0a1b2c3d4e5f": {"sw": [[0, 1]], "cuts": [[1.5, 2.5]]}, "nativeRecent": ["/media/CAR/TeslaCam"], "logo": {"$data": "AAH/"}, "skim": false, "glassAmount": 0.5})");
    seed("settings", "empty.json", "{}");
    seed("feed", "newer.json", R"({"version":"2.0-rc1","download":"https://example.test/download","notes":"Faster opening"})");
    seed("feed", "current.json", R"({"version":"1.2.3"})");
    // Variations on one name: plain, with a line break at the end, with the extension in capitals,
    // and with a letter before the date. Only the seed's file name is trimmed; its content keeps
    // the line break.
    for (const char* name : {"2024-03-01_12-30-05-front.mp4", "2024-03-01_12-30-05-left_repeater.mp4\n",
                             "2024-03-01_12-30-05-right_pillar.MP4", "x2024-03-01_12-30-05-back.mp4"})
        seed("clipname", QString::fromLatin1(name).trimmed(), name);
    // Each line is one letter with a path right behind it, no space between. The letters d, f, l,
    // e and p all occur.
    seed("scan", "tree", "dTeslaCam/RecentClips\nfTeslaCam/RecentClips/2024-03-01_12-00-00-front.mp4\n"
                         "lTeslaCam/RecentClips/2024-03-01_12-00-00-back.mp4\n"
                         "eTeslaCam/SavedClips/2024-03-01_12-10-00/2024-03-01_12-05-00-front.mp4\n"
                         "fTeslaCam/SentryClips/2024-03-01_13-00-00/2024-03-01_12-59-00-left_pillar.mp4\n"
                         "pTeslaCam/RecentClips/2024-03-01_12-01-00-front.mp4\n");

    // ZT_CAR_MODEL is a string literal set at compile time, so the model must still be at that
    // path when the program runs.
    seed("glb", "car.glb", fileBytes(QStringLiteral(ZT_CAR_MODEL)));
    writeBoxCar(out + QStringLiteral("/.box.glb"));
    seed("glb", "box.glb", fileBytes(out + QStringLiteral("/.box.glb")));
    QFile::remove(out + QStringLiteral("/.box.glb"));
    {
        // One mesh of 1,000 empty primitives under 1,000 nodes.
        GlbBuilder g;
        g.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
        QJsonArray primitives, nodes, roots;
        // Each node names mesh 0 and is a root of the scene, so a reader that goes through the
        // primitives node by node meets 1,000 x 1,000, a million, from a small file.
        for (int i = 0; i < 1000; ++i) {
            primitives.append(QJsonObject{});
            nodes.append(QJsonObject{{"mesh", 0}});
            roots.append(i);
        }
        g.doc["meshes"] = QJsonArray{QJsonObject{{"primitives", primitives}}};
        g.doc["nodes"] = nodes;
        g.doc["scenes"] = QJsonArray{QJsonObject{{"nodes", roots}}};
        seed("glb", "many-primitives.glb", g.bytes());
    }

    seed("vell", "every-kind.json", document([](VellDoc& doc) {
        std::int64_t id = 0;
        for (VellKind kind : VellKinds::allCases) doc.items.push_back(vellItem(kind, ++id));
        // Indexes 2 and 0 need at least three kinds in `allCases`, and its order decides which
        // kinds get the text and the camera.
        doc.items[2].text = QStringLiteral("Look here");
        doc.items[0].cam = 3;
        doc.mark.mode = QStringLiteral("text");
        doc.shape = QStringLiteral("1:1");
    }));
    seed("vell", "logo.json", document([](VellDoc& doc) {
        doc.mark.mode = QStringLiteral("img");
        doc.mark.logo = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    }));
    // Two labels strain the text in different ways: this one has 300 letters at size 100, the next
    // 200,000 at the size an item starts with.
    seed("vell", "label-300-letters-size-100.json", document([](VellDoc& doc) {
        VellItem label = vellItem(VellKind::label, 1);
        label.text = QString(300, u'W');
        label.size = 100;
        doc.items = {label};
    }));
    seed("vell", "label-200000-letters.json", document([](VellDoc& doc) {
        VellItem label = vellItem(VellKind::label, 1);
        label.text = QString(200000, u'W');
        doc.items = {label};
    }));
    // A mark on its own, not wrapped in a document as in the seeds above.
    seed("vell", "mark.json", *VellJson::encode(VellMark{}));

    // With `on conflict replace` a second row of the same key would take the place of the first,
    // while a null value makes the insert fail.
    seed("webimport", "storage.sqlite3", database(
        "create table ItemTable (key text unique on conflict replace, value blob not null on conflict fail);"
        "insert into ItemTable values ('car', x'6300790062006500720074007200750063006b00');"
        "insert into ItemTable values ('skim', x'3100');"
        "insert into ItemTable values ('fav:0a1b2c3d4e5f', x'3100');"
        "insert into ItemTable values ('introMode', x'6e0065007600650072000000');"));
    // ItemTable is a view here, and its recursion has no end: `union all` keeps repeated rows and
    // no limit stops it, so the one row comes back forever. Creating the view does not run it, so
    // the seed is written at once, and only a reader that selects from it meets the endless rows.
    seed("webimport", "recursive-view.sqlite3", database(
        "create view ItemTable as with recursive r(key, value) as (select 'car', x'41' union all"
        " select key, value from r) select key, value from r;"));

    seed("caches", "motion.json", "[0,0,1.37,0.42,12.5]");
    seed("caches", "assist.json", R"({"frames":1800,"ap":[[0,0],[300,1],[900,2],[1500,0]]})");
    seed("caches", "pitch.json", R"({"t":[0,0.0333,0.0667],"off":[1.5,-2.25,0]})");
    // The last row has null in two of its five fields, so that a reader meets absent numbers
    // beside present ones.
    seed("caches", "turns.json", R"({"frames":1800,"rows":[[0,-1,1,90.5,12.3],[30,-1,1,91,12.4],[60,0,0,null,null]]})");
    // 1e300 fits a double but no built-in integer type; it stands where the file above has -1 or
    // 0.
    seed("caches", "turns-far-side.json", R"({"frames":1800,"rows":[[0,1e300,1,90.5,12.3]]})");
    seed("settings", "settings.json", R"({"outDir":"/media/CAR/Exports","theme":"dark"})");
    return 0;
}
