/*
 * Checks how the output folder is stored in a JSON settings file: setOutDir replaces that one key
 * and leaves the others alone. Content that is not a JSON object is first kept under a name
 * starting with the settings file's own name and .broken, so the tests look at both the new file
 * and the one put aside. Failures come back as a false ok flag and an error text. The tests use
 * real files in temporary folders.
 */
#include "core/SettingsFile.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <optional>

TEST(SettingsFile, OutDirIsWrittenAndOtherKeysKept) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/support/settings.json";  // its folder is made
    struct Case {
        const char* what;
        // nullopt writes no file, while an empty array writes a zero-byte one. The two must
        // differ: a missing file leaves nothing to keep aside, an empty one is kept aside as
        // broken.
        std::optional<QByteArray> before;
        QJsonObject after;
        std::optional<QByteArray> aside;  // what the kept-aside file holds
    };
    const QJsonObject onlyOut{{"outDir", "/media/out"}};
    for (const Case& c : {
             Case{"missing", std::nullopt, onlyOut, std::nullopt},
             Case{"other keys", R"({"theme":{"a":[1,2]},"outDir":"/old","n":3.5})",
                  QJsonObject{{"theme", QJsonObject{{"a", QJsonArray{1, 2}}}}, {"outDir", "/media/out"}, {"n", 3.5}},
                  std::nullopt},
             Case{"broken", R"({"outDir": "/old", )", onlyOut, QByteArray(R"({"outDir": "/old", )")},
             Case{"a list", "[\"/old\"]", onlyOut, QByteArray("[\"/old\"]")},
             Case{"empty", "", onlyOut, QByteArray()},
         }) {
        // Starts each case clean. A .broken file left by an earlier case would push the next name
        // to .broken-2 and fail the check below.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path() + "/support");
        if (c.before) writeFile(file, *c.before);
        const SettingsFile::Written written = SettingsFile::setOutDir(file, "/media/out");
        ASSERT_TRUE(written.ok) << c.what << ": " << written.error.toStdString();
        const QByteArray now = readFile(file);
        EXPECT_EQ(QJsonDocument::fromJson(now).object(), c.after) << c.what;
        EXPECT_FALSE(now.contains('\n')) << c.what;  // compact
        if (c.aside) {
            EXPECT_EQ(written.keptAside, file + ".broken") << c.what;
            EXPECT_EQ(readFile(written.keptAside), *c.aside) << c.what;
        } else {
            EXPECT_TRUE(written.keptAside.isEmpty()) << c.what;
        }
    }
}

TEST(SettingsFile, BrokenFilesAreNeverOverwritten) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/settings.json";
    writeFile(file, "first broken");
    ASSERT_TRUE(SettingsFile::setOutDir(file, "/a").ok);
    writeFile(file, "second broken");
    const auto written = SettingsFile::setOutDir(file, "/b");
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(written.keptAside, file + ".broken-2");
    EXPECT_EQ(readFile(file + ".broken"), "first broken");
    EXPECT_EQ(readFile(file + ".broken-2"), "second broken");

    // A folder where the file belongs is kept aside too, contents and all.
    QFile::remove(file);
    // mkpath makes a folder at the settings path itself, so the file there had to go first. The
    // inner folder shows whether the contents moved along.
    QDir().mkpath(file + "/inside");
    ASSERT_TRUE(SettingsFile::setOutDir(file, "/c").ok);
    EXPECT_TRUE(QDir(file + ".broken-3/inside").exists());
}

TEST(SettingsFile, AFailedWriteSaysWhatFailed) {
    QTemporaryDir dir;
    writeFile(dir.path() + "/plain", "x");
    // The support folder cannot be made where a file stands.
    const auto blocked = SettingsFile::setOutDir(dir.path() + "/plain/settings.json", "/a");
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.error.isEmpty());
    EXPECT_EQ(readFile(dir.path() + "/plain"), "x");
}
