/*
 * Tests when the notes of a new version are offered, how release notes are parsed, and how both
 * sheets lay them out. WhatsNewSheet::due() compares the running version with the one stored in
 * Defaults and also updates that stored value, so the order of calls within a test matters.
 * ReleaseNotesSheet::readEntries() keeps no such state. The fixture clears the stored version
 * around each test and writes JSON files that stand for the built-in resources.
 */
#include "ScreenFixture.h"

#include "kit/Sheet.h"
#include "platform/Defaults.h"
#include "screens/ReleaseNotesSheet.h"
#include "screens/UpdateCheck.h"
#include "screens/WhatsNewSheet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <optional>

namespace {
// Has to be the key that due() uses, because the tests both seed it and read it back.
const QString lastSeen = QStringLiteral("lastSeenVersion");

class VersionSheets : public ::testing::Test {
protected:
    // Cleared before as well as after, because the stored value outlives the fixture object and a
    // leftover would change what due() answers.
    void SetUp() override { Defaults::standard().remove(lastSeen); }
    void TearDown() override { Defaults::standard().remove(lastSeen); }

    // A file holding `bytes` (none: no file at all), for the sheets to read as their resource.
    QString resource(const std::optional<QByteArray>& bytes) {
        // The counter gives each call its own path (r1.json, r2.json), so a case without bytes
        // gets a path where no earlier case left a file.
        const QString path = dir.path() + QStringLiteral("/r%1.json").arg(++files);
        if (bytes) {
            QFile f(path);
            // `f` is closed and flushed when the block ends, before the path reaches a reader.
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*bytes);
        }
        return path;
    }

    QTemporaryDir dir;
    int files = 0;
};
}  // namespace

TEST_F(VersionSheets, WhatsNewIsOfferedOnceAfterAnUpdate) {
    struct Case {
        const char* what;
        std::optional<QString> stored;
        QString mine;
        bool intro;
        std::optional<QByteArray> resource;
        std::optional<QString> offered;
        QString storedAfter;
    };
    const QByteArray notes = R"({"notes":"Faster wall","other":1})";
    // Notes are offered when the running version is newer than the stored one, no intro is up and
    // "notes" is a non-empty string. Each row ends with the running version stored, even after a
    // downgrade or unreadable notes, except the one under the intro: there 1.0 stays, so a later
    // launch can still make the offer.
    for (const Case& c : {
             Case{"first run", std::nullopt, "1.1", false, notes, std::nullopt, "1.1"},
             Case{"same version", "1.1", "1.1", false, notes, std::nullopt, "1.1"},
             Case{"equally numbered", "1.2", "1.2.0", false, notes, std::nullopt, "1.2.0"},
             Case{"older", "2.0", "1.9", false, notes, std::nullopt, "1.9"},
             Case{"newer", "1.0", "1.1", false, notes, QString("Faster wall"), "1.1"},
             Case{"newer under the intro", "1.0", "1.1", true, notes, std::nullopt, "1.0"},
             Case{"empty notes", "1.0", "1.1", false, QByteArray(R"({"notes":""})"), std::nullopt, "1.1"},
             Case{"notes not a text", "1.0", "1.1", false, QByteArray(R"({"notes":5})"), std::nullopt, "1.1"},
             Case{"not an object", "1.0", "1.1", false, QByteArray(R"(["Faster wall"])"), std::nullopt, "1.1"},
             Case{"not JSON", "1.0", "1.1", false, QByteArray("Faster wall"), std::nullopt, "1.1"},
             Case{"no resource", "1.0", "1.1", false, std::nullopt, std::nullopt, "1.1"},
         }) {
        // The row before left its own version stored, so a row without one must remove the key.
        if (c.stored) Defaults::standard().set(lastSeen, *c.stored);
        else Defaults::standard().remove(lastSeen);
        EXPECT_EQ(WhatsNewSheet::due(c.mine, c.intro, resource(c.resource)), c.offered) << c.what;
        // Read after due(), which is what changes the stored value.
        EXPECT_EQ(Defaults::standard().string(lastSeen), c.storedAfter) << c.what;
    }
}

TEST_F(VersionSheets, WhatsNewAfterADowngradeAndBack) {
    const QString notes = resource(QByteArray(R"({"notes":"Faster wall"})"));
    Defaults::standard().set(lastSeen, "1.0");
    EXPECT_TRUE(WhatsNewSheet::due("1.1", true, notes) == std::nullopt);  // the intro is up
    // The call under the intro left 1.0 stored, so 1.1 is still newer. This call stores 1.1, and
    // the next one offers nothing.
    EXPECT_EQ(WhatsNewSheet::due("1.1", false, notes), "Faster wall");   // next launch
    EXPECT_EQ(WhatsNewSheet::due("1.1", false, notes), std::nullopt);
    // Nothing is offered on the way down, but 1.0 is stored again, which makes 1.1 newer once more
    // in the next call.
    EXPECT_EQ(WhatsNewSheet::due("1.0", false, notes), std::nullopt);
    EXPECT_EQ(WhatsNewSheet::due("1.1", false, notes), "Faster wall");
}

TEST_F(VersionSheets, TheBuiltInNotesNameThisVersion) {
    // An old version has to be stored: with none, due() would take this for a first run and offer
    // nothing.
    Defaults::standard().set(lastSeen, "0.1");
    const auto notes = WhatsNewSheet::due(UpdateCheck::myVersion(), false);
    ASSERT_TRUE(notes);
    EXPECT_FALSE(notes->trimmed().isEmpty());
    const auto entries = ReleaseNotesSheet::readEntries();
    ASSERT_FALSE(entries.empty());
    // The newest entry comes first, so raising the version without adding an entry at the top
    // fails here.
    EXPECT_EQ(entries.front().version, UpdateCheck::myVersion());
}

TEST_F(VersionSheets, WhatsNewSheetRowsAndButtons) {
    QWidget host;
    host.resize(1000, 700);
    host.show();
    WhatsNewSheet sheet(&host, "1.1", "Faster wall\nand a calendar");
    // The line break in the notes stays inside one label and does not make a second row.
    EXPECT_EQ(wrapTexts(sheet.panel()), (QStringList{"Zentrel 1.1", "What's new", "Faster wall\nand a calendar"}));
    EXPECT_EQ(sheet.panel()->width(), 420);
    bool shownAtNotes = true;
    sheet.onNotes = [&] { shownAtNotes = sheet.shown(); };
    sheet.show();
    buttonOn(sheet.panel(), "Release notes")->onClick();
    EXPECT_FALSE(shownAtNotes);
    // The notes click closed the sheet, so it has to be shown again before "Done" can be seen to
    // close it.
    sheet.show();
    buttonOn(sheet.panel(), "Done")->onClick();
    EXPECT_FALSE(sheet.shown());
}

TEST_F(VersionSheets, ReleaseNotesEntries) {
    struct Case {
        const char* what;
        std::optional<QByteArray> json;
        QStringList versions;
    };
    // An entry lacking its version or notes is skipped on its own. A value that is not text, or an
    // element that is not an object, empties the whole list: the "n":3 in the second entry also
    // loses the valid 1.1.
    for (const Case& c : {
             Case{"two", R"([{"version":"1.1","date":"May","notes":"b"},{"version":"1.0","notes":"a"}])", {"1.1", "1.0"}},
             Case{"one without notes", R"([{"version":"1.2"},{"version":"1.1","notes":"b"}])", {"1.1"}},
             Case{"one without version", R"([{"notes":"x"},{"version":"1.1","notes":"b"}])", {"1.1"}},
             Case{"a number inside", R"([{"version":"1.1","notes":"b"},{"version":"1.0","notes":"a","n":3}])", {}},
             Case{"not objects", R"([{"version":"1.1","notes":"b"},"1.0"])", {}},
             Case{"an object", R"({"version":"1.1","notes":"b"})", {}},
             Case{"not JSON", QByteArray("[{"), {}},
             Case{"missing", std::nullopt, {}},
         }) {
        QStringList versions;
        const auto entries = ReleaseNotesSheet::readEntries(resource(c.json));
        for (const auto& e : entries) versions << e.version;
        EXPECT_EQ(versions, c.versions) << c.what;
        // A missing date reads as empty text and does not drop the entry.
        if (QLatin1String(c.what) == QLatin1String("two")) {
            EXPECT_EQ(entries[0].date, "May");
            EXPECT_EQ(entries[1].date, "");
            EXPECT_EQ(entries[1].notes, "a");
        }
    }
}

TEST_F(VersionSheets, ReleaseNotesListWrapsAndScrolls) {
    QWidget host;
    host.resize(1000, 700);
    QString longNotes;
    // Forty repeats of 44 characters make 1760, enough to wrap past the visible height.
    for (int i = 0; i < 40; ++i) longNotes += "The camera wall keeps every camera in step. ";
    ReleaseNotesSheet sheet(&host, resource("[{\"version\":\"1.1\",\"notes\":\"" + longNotes.toUtf8() + "\"}]"));
    EXPECT_EQ(sheet.panel()->size(), QSize(460, 420));
    QWidget* document = sheet.scroll()->widget();
    const auto notes = document->findChildren<WrapLabel*>();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]->width(), 376);
    // The document is 50 px taller than its wrapped label, so a 400 px label would give 450. This
    // holds only if the label's height was worked out for its 376 px width.
    EXPECT_EQ(document->height(), 4 + 26 + notes[0]->height() + 20);
    EXPECT_GT(document->height(), sheet.scroll()->height());
    EXPECT_GT(sheet.scroll()->verticalScrollBar()->maximum(), 0);

    // With no file the list still shows one row of text, at a fixed height of 40.
    ReleaseNotesSheet none(&host, resource(std::nullopt));
    EXPECT_EQ(wrapTexts(none.scroll()->widget()), QStringList{"No notes yet."});
    EXPECT_EQ(none.scroll()->widget()->height(), 40);
}
