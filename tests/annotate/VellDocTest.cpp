// The annotation document: its strict JSON, the derived values, the document key, and a save
// killed part way.
#include "annotate/VellDoc.h"
#include "annotate/VellFile.h"
#include "annotate/VellHistory.h"
#include "annotate/VellJson.h"
#include "core/Core.h"
#include "platform/CheckedFile.h"
#include "support/ChildRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>

namespace {
// An item with nearly every field set, so that one lost or swapped on the way through JSON breaks
// equality. The camera stays unset, which the tests of a missing "cam" rely on.
VellItem item(VellKind kind, std::int64_t id) {
    VellItem i;
    i.id = id;
    i.kind = kind;
    i.name = "n" + QString::number(id);
    i.text = "t";
    i.color = 2;
    i.dir = -1;
    i.x = 10.5, i.y = 20, i.x2 = 300, i.y2 = 200.25, i.bx = 900, i.by = 400;
    i.from = 1.5, i.to = 3;
    i.size = 1.25;
    return i;
}

// One item of each kind with ids from 1 in the order of allCases, so items[0] is the arrow and
// items[4] the zoom. The tests below change single values of this document and count on the rest
// being valid.
VellDoc everyKind() {
    VellDoc doc;
    std::int64_t id = 1;
    for (VellKind kind : VellKinds::allCases) doc.items.push_back(item(kind, id++));
    doc.items[1].cam = 3;
    doc.items[2].hidden = true;
    // The length is given because the bytes hold a NUL: read as a C string, the logo would end
    // after four of its ten bytes.
    doc.mark = {"text", "@me", "tl", QByteArray("\x89PNG\0bytes", 10), 1.5, 0.4};
    doc.shape = "1:1";
    doc.cropX = 0.25;
    return doc;
}

// Goes through the encoded text, so the tests look at what would be stored. The document must hold
// finite numbers, since encode returns nothing otherwise and its result is dereferenced unchecked.
QJsonObject json(const VellDoc& doc) { return QJsonDocument::fromJson(*VellJson::encode(doc)).object(); }

QByteArray bytes(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The document's first item changed by `change`.
QByteArray withItem(const std::function<void(QJsonObject&)>& change) {
    QJsonObject doc = json(everyKind());
    QJsonArray items = doc["items"].toArray();
    QJsonObject first = items[0].toObject();
    change(first);
    // Qt's JSON arrays and objects are values, and toArray and toObject return copies. The change
    // has to be put back at each level, or the document would be encoded as it was.
    items[0] = first;
    doc["items"] = items;
    return bytes(doc);
}

// The same for the watermark, one level less deep: the changed copy replaces "mark" before the
// document is encoded.
QByteArray withMark(const std::function<void(QJsonObject&)>& change) {
    QJsonObject doc = json(everyKind());
    QJsonObject mark = doc["mark"].toObject();
    change(mark);
    doc["mark"] = mark;
    return bytes(doc);
}
}  // namespace

TEST(VellDoc, EveryKindRoundTripsThroughItsJSON) {
    const VellDoc doc = everyKind();
    const std::optional<VellDoc> back = VellJson::decodeDoc(*VellJson::encode(doc));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, doc);
    // Kinds are stored by name, in the titles' order.
    const QJsonArray items = json(doc)["items"].toArray();
    // Documents hold these names, and an unknown kind refuses the whole document: renaming one
    // would leave the files that use it unreadable. The titles are a separate list, matched to the
    // kinds by position.
    const QStringList names{"arrow", "frame", "label", "spot", "zoom", "chev"};
    const QStringList titles{"Arrow", "Frame", "Label", "Spotlight", "Zoom inset", "Turn chevrons"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(items[i]["kind"].toString(), names[i]);
        EXPECT_EQ(VellKinds::title(VellKinds::allCases[size_t(i)]), titles[i]);
        EXPECT_EQ(VellKinds::from(names[i]), VellKinds::allCases[size_t(i)]);
    }
    // Matching is by exact case, and a title does not pass for a name.
    EXPECT_FALSE(VellKinds::from("Arrow"));
    // The logo is padded standard Base64.
    EXPECT_EQ(json(doc)["mark"].toObject()["logo"].toString(), "iVBORwBieXRlcw==");
}

TEST(VellDoc, CamAndLogoAreWrittenOnlyWhenPresent) {
    VellDoc doc = everyKind();
    doc.mark.logo.reset();
    const QJsonObject written = json(doc);
    EXPECT_FALSE(written["items"][0].toObject().contains("cam"));
    EXPECT_FALSE(written["mark"].toObject().contains("logo"));
    const VellDoc back = *VellJson::decodeDoc(bytes(written));
    EXPECT_FALSE(back.items[0].cam);
    // camera() supplies the front camera for an unset value, while cam itself stays unset. Writing
    // the document again therefore adds no "cam" to it.
    EXPECT_EQ(back.items[0].camera(), Camera::front);
    EXPECT_FALSE(back.mark.logo);
    // A camera outside the six reads as the front camera but is kept as it is.
    VellItem far = item(VellKind::frame, 1);
    far.cam = 9;
    EXPECT_EQ(far.camera(), Camera::front);
    doc.items = {far};
    // Compared on cam, not on camera(), which would give the front camera for a lost 9 as well.
    EXPECT_EQ(VellJson::decodeDoc(*VellJson::encode(doc))->items[0].cam, 9);
    // A null camera counts as none at all. That leniency is the optional field's: a null name
    // refuses the document below.
    EXPECT_FALSE(VellJson::decodeDoc(withItem([](QJsonObject& o) { o["cam"] = QJsonValue(); }))->items[0].cam);
}

TEST(VellDoc, StrictReadingRefusesTheWholeDocument) {
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Apart from the first two and the last, each case is a valid document with a single thing
    // changed, so nothing else can be the reason for the refusal. The last is written by hand
    // because encode does not write such numbers: 1e999 is beyond the largest double, about
    // 1.8e308.
    const Case cases[] = {
        {"not JSON", "{\"items\":["},
        {"an array", "[]"},
        {"no items", bytes([] { QJsonObject d = json(everyKind()); d.remove("items"); return d; }())},
        {"no mark", bytes([] { QJsonObject d = json(everyKind()); d.remove("mark"); return d; }())},
        {"no shape", bytes([] { QJsonObject d = json(everyKind()); d.remove("shape"); return d; }())},
        {"cropX as text", bytes([] { QJsonObject d = json(everyKind()); d["cropX"] = "0.5"; return d; }())},
        {"items not a list", bytes([] { QJsonObject d = json(everyKind()); d["items"] = QJsonObject(); return d; }())},
        {"an item not an object", bytes([] { QJsonObject d = json(everyKind()); d["items"] = QJsonArray{1}; return d; }())},
        {"an item without id", withItem([](QJsonObject& o) { o.remove("id"); })},
        {"an item without hidden", withItem([](QJsonObject& o) { o.remove("hidden"); })},
        {"an item without to", withItem([](QJsonObject& o) { o.remove("to"); })},
        {"an unknown kind", withItem([](QJsonObject& o) { o["kind"] = "blur"; })},
        {"a kind in capitals", withItem([](QJsonObject& o) { o["kind"] = "Arrow"; })},
        {"a fractional id", withItem([](QJsonObject& o) { o["id"] = 1.5; })},
        {"a fractional colour", withItem([](QJsonObject& o) { o["color"] = 0.5; })},
        {"a fractional cam", withItem([](QJsonObject& o) { o["cam"] = 2.25; })},
        {"an id as text", withItem([](QJsonObject& o) { o["id"] = "1"; })},
        {"hidden as a number", withItem([](QJsonObject& o) { o["hidden"] = 0; })},
        {"a name that is null", withItem([](QJsonObject& o) { o["name"] = QJsonValue(); })},
        {"x as text", withItem([](QJsonObject& o) { o["x"] = "10"; })},
        {"a mark without strength", withMark([](QJsonObject& o) { o.remove("strength"); })},
        {"a corner as a number", withMark([](QJsonObject& o) { o["corner"] = 1; })},
        {"a logo with a bad character", withMark([](QJsonObject& o) { o["logo"] = "iVBO*wBieXRlcw=="; })},
        {"a logo without its padding", withMark([](QJsonObject& o) { o["logo"] = "iVBORwBieXRlcw"; })},
        {"a logo that is a number", withMark([](QJsonObject& o) { o["logo"] = 7; })},
        {"an infinite number", QByteArray(R"({"items":[],"mark":{"mode":"app","text":"","corner":"br","size":1e999,"strength":0.7},"shape":"9:16","cropX":0.5})")},
    };
    for (const Case& c : cases) EXPECT_FALSE(VellJson::decodeDoc(c.bytes)) << c.what;
    // Whole numbers written with a point, keys it does not know and a shape outside the table
    // are read.
    const std::optional<VellDoc> lenient = VellJson::decodeDoc(withItem([](QJsonObject& o) {
        o["id"] = 4.0;
        // A key the reader does not know is passed over, unlike a known key with the wrong type.
        o["extra"] = QJsonArray{1, 2};
    }));
    ASSERT_TRUE(lenient);
    EXPECT_EQ(lenient->items[0].id, 4);
    QJsonObject odd = json(everyKind());
    odd["shape"] = "4:5";
    odd["cropX"] = 7;
    // Reading checks types, not ranges. What an odd shape means is settled where it is used, by
    // ratio() and crop(), so the stored value survives being read and written again.
    const VellDoc kept = *VellJson::decodeDoc(bytes(odd));
    EXPECT_EQ(kept.shape, "4:5");
    EXPECT_EQ(kept.cropX, 7);
    EXPECT_EQ(json(kept)["shape"].toString(), "4:5");
}

TEST(VellDoc, NumbersJSONCannotHoldAreNeverWritten) {
    // JSON has no form for these three, and Qt's writer would put null in their place. encode
    // returns nothing instead, so no document goes out with a value lost.
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double value : bad) {
        VellDoc doc = everyKind();
        doc.items[4].by = value;
        EXPECT_FALSE(VellJson::encode(doc)) << value;
        // Started afresh each time, so that one bad number is in the document: first in an item,
        // then in the watermark, then in the document's own field.
        doc = everyKind();
        doc.mark.strength = value;
        EXPECT_FALSE(VellJson::encode(doc)) << value;
        EXPECT_FALSE(VellJson::encode(doc.mark)) << value;
        doc = everyKind();
        doc.cropX = value;
        EXPECT_FALSE(VellJson::encode(doc)) << value;
    }
    // The watermark on its own, as it is remembered.
    const VellMark mark = everyKind().mark;
    EXPECT_EQ(VellJson::decodeMark(*VellJson::encode(mark)), mark);
    // The watermark alone is read as strictly as inside a document: the missing fields are not
    // filled in with defaults.
    EXPECT_FALSE(VellJson::decodeMark("{\"mode\":\"app\"}"));
}

TEST(VellDoc, TitlesCamerasAndIDs) {
    VellItem label = item(VellKind::label, 1);
    label.name.clear();
    // The title falls back in steps: the name, then for a label its text, then the title of the
    // kind.
    EXPECT_EQ(label.title(), "t");
    label.text.clear();
    EXPECT_EQ(label.title(), "Label");
    VellItem arrow = item(VellKind::arrow, 2);
    arrow.name.clear();
    EXPECT_EQ(arrow.title(), "Arrow");  // an arrow's text never titles it
    VellItem zoom = item(VellKind::zoom, 3);
    zoom.name = "Plate";
    EXPECT_EQ(zoom.title(), "Plate");

    VellDoc doc;
    EXPECT_EQ(doc.nextID(), 1);
    doc.items = {item(VellKind::arrow, 3), item(VellKind::arrow, 9), item(VellKind::arrow, 4)};
    // One more than the highest id, wherever it stands: 9 + 1 = 10. Counting the items would give
    // 4 and going on from the last one 5, and either could meet an id in use, now or later.
    EXPECT_EQ(doc.nextID(), 10);

    // Equality covers every field and the order of the items.
    VellDoc other = doc;
    other.items[1].hidden = true;
    EXPECT_NE(other, doc);
    other = doc;
    std::swap(other.items[0], other.items[2]);
    EXPECT_NE(other, doc);
    other = doc;
    // An optional that holds an empty array differs from one that holds nothing.
    other.mark.logo = QByteArray();
    EXPECT_NE(other, doc);  // an empty logo is a logo
}

TEST(VellDoc, CropRectangles) {
    struct Case {
        QString shape;
        double cropX;
        double height;
        QRectF crop;
    };
    // The picture is 1448 wide here. For 9:16 at height 938 the crop is 938 * 0.5625 = 527.625
    // wide, which leaves 920.375 to move in, and cropX takes its share: 0.5 puts x at 460.1875. A
    // shape wider than the picture takes the full width instead and is centred in height: for
    // 16:9, 1448 * 9 / 16 = 814.5 and (938 - 814.5) / 2 = 61.75.
    const Case cases[] = {
        {"9:16", 0.5, 938, {460.1875, 0, 527.625, 938}},
        {"9:16", 0, 938, {0, 0, 527.625, 938}},
        {"9:16", 1, 938, {920.375, 0, 527.625, 938}},
        {"4:5", 1, 938, {920.375, 0, 527.625, 938}},  // an unknown shape is 9:16
        {"1:1", 0.5, 938, {255, 0, 938, 938}},
        {"16:9", 0.5, 938, {0, 61.75, 1448, 814.5}},
        {"16:9", 0, 938, {0, 61.75, 1448, 814.5}},   // cropX moves only a narrower shape
        {"9:16", 1.5, 938, {1380.5625, 0, 527.625, 938}},  // taken as stored
        {"16:9", 0.5, 814.5, {0, 0, 1448, 814.5}},   // equal aspects span the width
    };
    for (const Case& c : cases) {
        VellDoc doc;
        doc.shape = c.shape;
        doc.cropX = c.cropX;
        const QRectF r = doc.crop(c.height);
        EXPECT_NEAR(r.x(), c.crop.x(), 1e-9) << c.shape.toStdString() << " " << c.cropX;
        EXPECT_NEAR(r.y(), c.crop.y(), 1e-9) << c.shape.toStdString();
        EXPECT_NEAR(r.width(), c.crop.width(), 1e-9) << c.shape.toStdString();
        EXPECT_NEAR(r.height(), c.crop.height(), 1e-9) << c.shape.toStdString();
    }
    VellDoc odd;
    odd.shape = "4:5";
    // Width over height: 9 / 16, as for the other unknown shapes.
    EXPECT_EQ(odd.ratio(), 0.5625);
}

TEST(VellDoc, KeysKeepLettersMarksAndDigitsAndStayInTheDocumentsFolder) {
    const std::pair<QString, QString> cases[] = {
        {"ab12cd34ef56", "ab12cd34ef56"},
        {"2024/05:01", "2024-05-01"},
        {"../../etc/passwd", "------etc-passwd"},
        {"..", "--"},
        {"a b\tc", "a-b-c"},
        {QString::fromUtf8("Straße-éte\u0301"), QString::fromUtf8("Straße-éte\u0301")},  // marks stay
        {QString::fromUtf8("日本語/𝒜"), QString::fromUtf8("日本語-𝒜")},  // letters outside the BMP are one
        {QString::fromUtf8("🚗car"), "-car"},
    };
    // Each character outside the kept ones becomes one dash, with no runs merged: the six of
    // "../../" give six dashes. The car takes two UTF-16 units and still gives one dash, so the
    // replacing goes by whole characters.
    for (const auto& [id, key] : cases) EXPECT_EQ(VellHistory::clean(id), key) << id.toStdString();
    // A long id loses its beginning: of 203 characters the last 120 stay, 117 x and "end".
    EXPECT_EQ(VellHistory::clean(QString(200, 'x') + "end"), QString(117, 'x') + "end");
    // 120 characters as a reader counts them: a letter with a combining accent is one.
    const QString accented = QString::fromUtf8("e\u0301").repeated(130);
    // 120 letters with their accents are 240 UTF-16 units. A cut by units would keep 60 letters.
    EXPECT_EQ(VellHistory::clean(accented), QString::fromUtf8("e\u0301").repeated(120));

    QTemporaryDir support;
    // VellFile::path builds on this folder, so it has to be set before the first path is asked
    // for.
    qputenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()));
    const QString folder = QFileInfo(support.path() + "/vell-test").absoluteFilePath();
    for (const QString id : {"../../../tmp/x", "/etc/passwd", "a/../../b", ".hidden", "..\\..\\x"}) {
        // clean comes first and path gets its result: with the separators and dots turned into
        // dashes, the id is one plain file name.
        const QString path = QFileInfo(VellFile::path(VellHistory::clean(id))).absoluteFilePath();
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << id.toStdString();
        // A leading dot hides a file, and a save's temporaries are named that way, as the last
        // test shows. ".hidden" becomes "-hidden".
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith('.')) << id.toStdString();
    }
    // Unset again, since the folder is deleted when the test ends and later tests in this process
    // would still be pointed at it.
    qunsetenv("ZENTREL_SUPPORT");
}

// The child saves over a document and is killed while the new one is flushed: the document
// stays as it was, and a start once the temporary was left long enough sweeps it.
TEST(VellDoc, AKilledSaveKeepsTheDocumentAndTheNextStartSweepsWhatItLeft) {
    const QString key = "killedsave";
    // The same test body runs in both processes. The child takes this branch and returns, so it
    // does not go on to start a child of its own.
    if (ChildRun::childRole() == "save") {
        CheckedFile::setFaultForTesting([](const char* step) {
            // At the flush the new document is in its temporary and has not yet replaced the old
            // one. The child tells its parent that it is there, then waits, so the kill lands in
            // this very step and not at a chance moment.
            if (std::string_view(step) == "flush") {
                ChildRun::reach("saving");
                ChildRun::waitToBeKilled();
            }
            return 0;
        });
        VellDoc after;
        after.items = {item(VellKind::arrow, 2)};
        VellFile::write(key, after, false);
        return;
    }
    VellDoc before;
    before.items = {item(VellKind::frame, 1)};
    ASSERT_TRUE(VellFile::write(key, before, false));
    // SIGKILL cannot be caught, so no cleanup runs in the child and its temporary stays behind.
    const ChildRun::Ended child = ChildRun::untilPoint("save", "saving", SIGKILL);
    // Had the child ended before that point, an unchanged document would prove nothing.
    ASSERT_TRUE(child.reached) << child.out.toStdString();
    EXPECT_EQ(VellFile::read(key).doc, before);
    const QString folder = Core::shared().documentsDir();
    // The temporary's name starts with a dot, and QDir leaves such files out unless Hidden is
    // given.
    const QStringList left = QDir(folder).entryList({"." + key + ".json.zt-tmp-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 1);
    // Access and modification time both go back an hour, because the sweep takes a temporary only
    // once it is old enough; a fresh one may belong to a save still running.
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder + u'/' + left.first()).constData(), hourAgo, 0), 0);
    Core::shared().sweepLeftovers();
    // The pattern matches the document and the temporary alike, so one name left means that the
    // sweep took the one and spared the other.
    EXPECT_EQ(QDir(folder).entryList({"*" + key + "*"}, QDir::Files | QDir::Hidden), QStringList{key + ".json"});
}
