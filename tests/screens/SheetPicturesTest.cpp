// Writes the pictures of the program's sheets into build/test-output, each over a 1200 x 800
// window: settings-general.png, settings-appearance.png, settings-picker.png (the export
// folder chooser over the settings), settings-glass.png, whats-new.png,
// update-newer.png, update-current.png, update-failed.png, release-notes.png, shortcuts.png,
// about.png, and the glass-amount bar over the glass backdrop at three amounts: glass-bar.png
// (0.5), glass-clear.png (0) and glass-frosted.png (1).
#include "ScreenFixture.h"

#include "core/Core.h"
#include "kit/CutBox.h"
#include "kit/GlassPlate.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "screens/AboutSheet.h"
#include "screens/GlassBar.h"
#include "screens/ReleaseNotesSheet.h"
#include "screens/SettingsSheet.h"
#include "screens/ShortcutsSheet.h"
#include "screens/UpdateSheet.h"
#include "screens/WhatsNewSheet.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
// Settings that change how the sheets look; they are removed around each test so the pictures do
// not depend on what was stored earlier.
const QStringList lookKeys{"motion", "name", "glass", "glassAmount", "edges"};

// Holds the awkward cases for wrapping in one text: a long paragraph, markup characters, a line
// break, and a word too long for a line.
const QString longNotes = QStringLiteral(
    "Recordings open faster on big drives, the camera wall keeps all six cameras in step at four times the speed, and "
    "<b>exports</b> keep the driving data in the picture.\nA second paragraph after a line break, with "
    "AVeryLongWordThatHasNoPlaceToBreakAtAllAndMustBeCutSomewhereInside.");

// A window standing in for the main one: the theme's background, or with the glass look the
// glass backdrop under a glassy sidebar and timeline panel.
struct Window {
    std::unique_ptr<QWidget> window = hostWindow({1200, 800});
    // Members are initialized in the order declared, so window must stay above content.
    QWidget* content = window.get();

    // Call this before making a sheet: child widgets made later stack on top, so the panels would
    // otherwise cover it.
    void glass(qreal amount) {
        auto* plate = new GlassPlate(content);
        plate->setAmount(amount);
        plate->setGeometry(content->rect());
        plate->show();
        // Sends the plate below any sibling already there, so it stays the backdrop.
        plate->lower();
        for (QRect r : {QRect(10, 50, 292, 740), QRect(318, 620, 872, 170)}) {
            auto* panel = new CutBox(content);
            panel->setGlassy(true);
            panel->setGeometry(r);
            // Both panels share one light at the window's top right corner, each given it in its
            // own coordinates. For the panel at (10, 50) in a 1200 wide window that is (1190,
            // -50); for the one at (318, 620) it is (882, -620).
            panel->setLight(panel->mapFrom(content, QPoint(content->width(), 0)));
            panel->show();
        }
    }
    void save(const char* name) const {
        // Lets posted layout and update events run first, so the picture shows the settled sheet.
        spinPosted();
        EXPECT_TRUE(window->grab().save(testOutputDir() + "/" + name)) << name;
    }
};

class SheetPictures : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& key : lookKeys) Defaults::standard().remove(key);
        outBefore = Core::shared().outDir();
    }
    void TearDown() override {
        Core::shared().setOutDir(outBefore);
        for (const QString& key : lookKeys) Defaults::standard().remove(key);
    }
    QString outBefore;
};
}  // namespace

TEST_F(SheetPictures, Settings) {
    // A long path and a long name show how the rows cope with text wider than their space.
    // TearDown puts the real folder back.
    Core::shared().setOutDir(QDir::homePath() + "/Videos/Zentrel/Exports for the insurance claim/March 2024/Parking lot");
    Defaults::standard().set("motion", "rec");
    Defaults::standard().set("name", "Maximilian-Alexander von Richthofen-Hohenzollern");
    {
        // Declared before the sheet, so it is destroyed after it; the tests below keep the same
        // order.
        Window w;
        SettingsSheet sheet(w.content);
        sheet.show();
        // A settings file that cannot be written: the longest message line.
        QTemporaryDir support;
        // Opening the temporary QFile creates an empty file, and its destructor closes it at once.
        // A folder path below a plain file can never be made, so saving the settings fails.
        QFile(support.path() + "/file").open(QIODevice::WriteOnly);
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path() + "/file/Zentrel support folder").constData(), 1);
        sheet.setOut(QDir::homePath());
        // Unset right after the failed save, so the rest of the test does not run against the
        // blocked path.
        unsetenv("ZENTREL_SUPPORT");
        w.save("settings-general.png");
        sheet.selectTab(1);
        w.save("settings-appearance.png");
        sheet.chooseOut();
        w.save("settings-picker.png");
    }
    // Stored before the second sheet is built, so its rows start from the glass look.
    Defaults::standard().set("glass", "frost");
    Defaults::standard().set("edges", "on");
    Window w;
    w.glass(0.5);
    SettingsSheet sheet(w.content);
    sheet.show();
    sheet.selectTab(1);
    w.save("settings-glass.png");
}

TEST_F(SheetPictures, VersionSheets) {
    using Kind = UpdateCheck::Result::Kind;
    {
        Window w;
        WhatsNewSheet sheet(w.content, "1.4.0", longNotes);
        sheet.show();
        w.save("whats-new.png");
    }
    // Only the newer result carries a version, a link and notes; the other two leave them empty.
    const struct {
        const char* file;
        UpdateCheck::Result result;
    } updates[] = {{"update-newer.png", {Kind::newer, "2.0.0-rc1", QUrl("https://zentrel.test/get"), longNotes}},
                   {"update-current.png", {Kind::current, {}, {}, {}}},
                   {"update-failed.png", {Kind::failed, {}, {}, {}}}};
    for (const auto& u : updates) {
        Window w;
        UpdateSheet sheet(w.content, u.result);
        sheet.show();
        w.save(u.file);
    }
    QTemporaryDir dir;
    QFile list(dir.path() + "/notes.json");
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    QByteArray json = "[";
    // A JSON string may not hold a raw line break or a bare quote, so both are escaped.
    // Backslashes are not, so longNotes must stay free of them.
    const QByteArray notes = longNotes.toUtf8().replace('\n', "\\n").replace('"', "\\\"");
    for (const char* version : {"1.10.2-beta.3", "1.4.0", "1.3.1"})
        json += QByteArray("{\"version\":\"") + version + "\",\"date\":\"March 2024\",\"notes\":\"" + notes + "\"},";
    // The last entry has no date, which shows a release without one, and it ends the array without
    // a trailing comma.
    json += "{\"version\":\"1.0.0\",\"notes\":\"The first release.\"}]";
    list.write(json);
    // Closing flushes the text to disk before the sheet opens the file by its name.
    list.close();
    Window w;
    ReleaseNotesSheet sheet(w.content, list.fileName());
    sheet.show();
    w.save("release-notes.png");
}

TEST_F(SheetPictures, ShortcutsAndAbout) {
    {
        Window w;
        ShortcutsSheet sheet(w.content);
        sheet.show();
        w.save("shortcuts.png");
    }
    Window w;
    AboutSheet sheet(w.content);
    sheet.show();
    w.save("about.png");
}

TEST_F(SheetPictures, GlassBar) {
    Defaults::standard().set("glass", "frost");
    for (const auto& [amount, file] : {std::pair{0.5, "glass-bar.png"}, {0.0, "glass-clear.png"}, {1.0, "glass-frosted.png"}}) {
        // The same amount goes to the store and to the backdrop, so the bar and the glass behind
        // it agree in each picture.
        Defaults::standard().set("glassAmount", amount);
        Window w;
        w.glass(amount);
        GlassBar::show(w.content);
        w.save(file);
    }
}
