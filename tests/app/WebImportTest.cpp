// The one-time import of the web edition's settings from its local-storage database.
#include "app/WebImport.h"
#include "platform/Defaults.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {
using Rows = std::vector<std::pair<QString, QByteArray>>;

// The web engine's strings: UTF-16 little-endian.
QByteArray utf16(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

void exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

// A local-storage database at `path` holding `rows` in order.
void writeStorage(const QString& path, const Rows& rows) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    exec(db, "create table ItemTable (key text, value blob)");
    exec(db, "begin");
    for (const auto& [key, value] : rows) {
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "insert into ItemTable values (?, ?)", -1, &insert, nullptr), SQLITE_OK);
        const QByteArray keyBytes = key.toUtf8();
        sqlite3_bind_text(insert, 1, keyBytes.constData(), int(keyBytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }
    exec(db, "commit");
    sqlite3_close(db);
}

class WebImportTest : public ::testing::Test {
protected:
    QString folder() const { return dir.filePath("WebsiteData/Default"); }
    QString storage() const { return folder() + "/https_zentrel_0/LocalStorage/localstorage.sqlite3"; }
    void run() { WebImport::run(defaults, folder()); }
    bool imported() const { return defaults.boolean("webImported").value_or(false); }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath("defaults.json")};
};
}  // namespace

TEST_F(WebImportTest, TheNineKeysTheRenameAndFavourites) {
    const QByteArray nul(2, '\0');
    writeStorage(storage(), {
        {"car", utf16("cybertruck")},
        {"name", utf16(QString::fromUtf8("Zoë 🚗"))},
        {"motion", "all"},                          // odd length: not UTF-16, read as UTF-8
        {"loc", QByteArray("Jos\xc3\xa9")},         // UTF-8 of five bytes
        {"wm", utf16("off") + nul},                 // a trailing NUL goes
        {"edges", nul + utf16("on")},               // a leading one too
        {"introMode", utf16("never")},
        {"sens", utf16("high")},
        {"skim", utf16("1")},
        {"intro", utf16("always")},                 // the new name is not the web edition's
        {"glass", utf16("frost")},                  // outside the key set
        {"fav:aaaaaaaaaaaa", utf16("1")},
        {"fav:bbbbbbbbbbbb", "1"},
        {"fav:cccccccccccc", utf16("0")},
        {"fav:dddddddddddd", utf16("true")},
    });
    defaults.set("fav:aaaaaaaaaaaa", false);  // a favourite replaces what is stored
    run();

    EXPECT_EQ(defaults.string("car"), "cybertruck");
    EXPECT_EQ(defaults.string("name"), QString::fromUtf8("Zoë 🚗"));
    EXPECT_EQ(defaults.string("motion"), "all");
    EXPECT_EQ(defaults.string("loc"), QString::fromUtf8("José"));
    EXPECT_EQ(defaults.string("wm"), "off");
    EXPECT_EQ(defaults.string("edges"), "on");
    EXPECT_EQ(defaults.string("intro"), "never");
    EXPECT_FALSE(defaults.has("introMode"));
    EXPECT_EQ(defaults.string("sens"), "high");
    EXPECT_EQ(defaults.boolean("skim"), true);
    EXPECT_FALSE(defaults.has("glass"));
    EXPECT_EQ(defaults.boolean("fav:aaaaaaaaaaaa"), true);
    EXPECT_EQ(defaults.boolean("fav:bbbbbbbbbbbb"), true);
    EXPECT_FALSE(defaults.has("fav:cccccccccccc"));
    EXPECT_FALSE(defaults.has("fav:dddddddddddd"));
    EXPECT_TRUE(imported());

    // Done for good: a later launch reads nothing, even a changed file.
    writeStorage(storage(), {{"glass", utf16("x")}, {"sens", utf16("low")}, {"fav:eeeeeeeeeeee", utf16("1")}});
    defaults.remove("sens");
    run();
    EXPECT_FALSE(defaults.has("sens"));
    EXPECT_FALSE(defaults.has("fav:eeeeeeeeeeee"));
}

TEST_F(WebImportTest, SettingsAlreadyPresentAndEmptyOrUnreadableValuesAreKept) {
    defaults.set("car", "model3");
    defaults.set("skim", false);
    defaults.set("intro", "always");
    writeStorage(storage(), {
        {"car", utf16("cybertruck")},
        {"skim", utf16("1")},
        {"introMode", utf16("never")},
        {"name", utf16("Ann")},
        {"name", utf16("Bob")},                          // the first row of a key wins
        {"wm", QByteArray(4, '\0')},                     // only NULs: empty
        {"loc", QByteArray()},                           // no bytes
        {"sens", QByteArray("\x3d\xd8\x41\x00", 4)},     // a lone surrogate, nor UTF-8 either
        {"motion", QByteArray(70 * 1024, 'a')},          // far longer than any setting
    });
    run();
    EXPECT_EQ(defaults.string("car"), "model3");
    EXPECT_EQ(defaults.boolean("skim"), false);
    EXPECT_EQ(defaults.string("intro"), "always");
    EXPECT_EQ(defaults.string("name"), "Ann");
    for (const char* key : {"wm", "loc", "sens", "motion"}) EXPECT_FALSE(defaults.has(key)) << key;
    EXPECT_TRUE(imported());
}

TEST_F(WebImportTest, SkimIsTrueOnlyForOne) {
    for (const auto& [value, expected] : std::vector<std::pair<QString, bool>>{{"1", true}, {"0", false}, {"yes", false}}) {
        QTemporaryDir own;
        Defaults store(own.filePath("defaults.json"));
        writeStorage(own.filePath("LocalStorage/localstorage.sqlite3"), {{"skim", utf16(value)}});
        WebImport::run(store, own.path());
        EXPECT_EQ(store.boolean("skim"), expected) << value.toStdString();
    }
}

// Without a readable table the import stays pending, so the next launch tries again.
TEST_F(WebImportTest, NothingToReadLeavesTheImportPending) {
    run();  // no web data folder
    EXPECT_FALSE(imported());
    QDir().mkpath(folder() + "/LocalStorage");
    writeFile(folder() + "/LocalStorage/other.sqlite3", "x");
    run();  // no local-storage file
    EXPECT_FALSE(imported());
    writeFile(storage(), QByteArray(4096, 'x'));
    run();  // not a database
    EXPECT_FALSE(imported());
    sqlite3* db = nullptr;
    QFile::remove(storage());
    ASSERT_EQ(sqlite3_open(storage().toUtf8().constData(), &db), SQLITE_OK);
    exec(db, "create table Other (key text, value blob)");
    sqlite3_close(db);
    run();  // no ItemTable
    EXPECT_FALSE(imported());
    EXPECT_EQ(QFileInfo(storage()).size(), 8192) << "the file was written to";
}

// What could keep the import from ending before the window exists: a view in the table's place
// (a recursive one never ends), a virtual table, a table past the work allowed, a FIFO. Each is
// left pending, as a locked file is.
TEST_F(WebImportTest, NoEndlessReadAtLaunch) {
    auto database = [&](const char* sql) {
        QFile::remove(storage());
        QDir().mkpath(QFileInfo(storage()).absolutePath());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storage().toUtf8().constData(), &db), SQLITE_OK);
        exec(db, sql);
        sqlite3_close(db);
    };
    database("create view ItemTable as with recursive r(key, value) as (select 'car', x'41' union all"
             " select key, value from r) select key, value from r");
    run();
    EXPECT_FALSE(imported()) << "a recursive view";
    database("create view itemtable as with recursive r(n) as (select 1 union all select n + 1 from r)"
             " select 'car', x'41' from r where n < 0");
    run();
    EXPECT_FALSE(imported()) << "a view that never gives a row";
    database("create virtual table ItemTable using fts4(key, value)");
    run();
    EXPECT_FALSE(imported()) << "a virtual table";

    Rows rows;
    for (int i = 0; i < 2000; ++i) rows.push_back({QString("pad%1").arg(i), utf16("p")});
    rows.push_back({"car", utf16("cybertruck")});
    writeStorage(storage(), rows);
    WebImport::run(defaults, folder(), {.steps = 5000});
    EXPECT_FALSE(imported()) << "past the instructions allowed";
    EXPECT_FALSE(defaults.has("car"));
    WebImport::run(defaults, folder(), {.seconds = 0});
    EXPECT_FALSE(imported()) << "past the time allowed";
    run();
    EXPECT_TRUE(imported()) << "the same table within the default limits";
    EXPECT_EQ(defaults.string("car"), "cybertruck");

    defaults.remove("webImported");
    QFile::remove(storage());
    ASSERT_EQ(::mkfifo(QFile::encodeName(storage()).constData(), 0600), 0);
    run();
    EXPECT_FALSE(imported()) << "a FIFO";
}

TEST_F(WebImportTest, ALockedDatabaseIsTriedAgainNextLaunch) {
    writeStorage(storage(), {{"car", utf16("cybertruck")}});
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(storage().toUtf8().constData(), &writer), SQLITE_OK);
    exec(writer, "begin exclusive");
    exec(writer, "insert into ItemTable values ('name', x'41006e006e00')");
    run();
    EXPECT_FALSE(imported());
    EXPECT_FALSE(defaults.has("car"));

    exec(writer, "commit");
    sqlite3_close(writer);
    run();
    EXPECT_TRUE(imported());
    EXPECT_EQ(defaults.string("car"), "cybertruck");
    EXPECT_EQ(defaults.string("name"), "Ann");
}

// A table damaged part way: the rows before the damage are taken, and the import stays pending
// until a launch reads the table to its end.
TEST_F(WebImportTest, ADamagedTableKeepsWhatWasReadAndIsTriedAgain) {
    Rows rows{{"car", utf16("cybertruck")}};
    for (int i = 0; i < 400; ++i) rows.push_back({QString("pad%1").arg(i), utf16(QString(100, 'p'))});
    rows.push_back({"name", utf16("Ann")});
    writeStorage(storage(), rows);
    {
        QFile file(storage());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 16 * 4096);
        file.seek(file.size() - 3 * 4096);  // the last leaves of the table
        file.write(QByteArray(3 * 4096, '\xff'));
    }
    run();
    EXPECT_FALSE(imported());
    EXPECT_EQ(defaults.string("car"), "cybertruck");
    EXPECT_FALSE(defaults.has("name"));

    writeStorage(storage(), rows);
    run();
    EXPECT_TRUE(imported());
    EXPECT_EQ(defaults.string("name"), "Ann");
}

TEST_F(WebImportTest, OnlyTheFirstLocalStorageFileIsRead) {
    writeStorage(folder() + "/b/LocalStorage/localstorage.sqlite3", {{"car", utf16("second")}, {"name", utf16("B")}});
    writeStorage(folder() + "/a/LocalStorage/localstorage.sqlite3", {{"car", utf16("first")}});
    run();
    EXPECT_EQ(defaults.string("car"), "first");
    EXPECT_FALSE(defaults.has("name"));
}
