/*
 * Drives the settings sheet the way a user would and checks both what it shows and what it stores.
 * Each test starts with the listed defaults removed and a fresh temporary support folder, then
 * builds the sheet on a shown window through open(). Choices go through the popup menu by pointer,
 * while tabs and buttons are mostly called directly. Results are read back from the defaults
 * store, the settings file on disk, the message line and the panel's height. Defaults a row should
 * show must be set before open().
 */
#include "ScreenFixture.h"

#include "browser/FolderPicker.h"
#include "core/Core.h"
#include "kit/CutField.h"
#include "kit/PopMenu.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Notify.h"
#include "screens/SettingsSheet.h"
#include "support/EventLoop.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
// Removed both before and after each test, so a new setting touched here has to join this list or
// it leaks into the next test.
const QStringList keys{"car", "wm", "motion", "sens", "name", "edges", "glass", "intro", "glassAmount"};

// Counts the posts of one notification.
struct Posts {
    // The callback keeps the address of this object. The QObject member makes Posts uncopyable, so
    // a counter cannot be moved away from the address it registered.
    explicit Posts(const char* name) { Notify::observe(name, &owner, [this] { ++count; }); }
    QObject owner;
    int count = 0;
};

// A settings sheet on a shown window, over its own support folder; the settings it touches
// and the export folder in use are put back afterwards.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const QString& key : keys) Defaults::standard().remove(key);
        // Set before Core is first asked for anything in the test, so the settings file and motion
        // folder it names lie inside the temporary folder and not in the user's own.
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
        outBefore = Core::shared().outDir();
        window = hostWindow({1100, 860});
    }
    void TearDown() override {
        // The sheet was built on the window, so it goes while the window still stands. The export
        // folder is put back after both are gone.
        sheet.reset();
        window.reset();
        Core::shared().setOutDir(outBefore);
        unsetenv("ZENTREL_SUPPORT");
        for (const QString& key : keys) Defaults::standard().remove(key);
    }
    SettingsSheet& open() {
        // The reference handed out lasts until the next open() or TearDown, because the sheet is
        // owned by the fixture.
        sheet = std::make_unique<SettingsSheet>(window.get());
        sheet->show();
        return *sheet;
    }
    // Picks the entry of that title in a row's menu, through the pointer.
    static void choose(SelectRow* row, const QString& title) {
        QTest::mouseClick(row->btn(), Qt::LeftButton, {}, {20, 15});
        // A fatal assertion leaves only this helper, not the test that called it; the caller's own
        // checks of the stored value then fail as well.
        ASSERT_NE(PopMenu::current(), nullptr);
        // The title must be one of the row's options, as the search has no other end.
        int index = 0;
        while (row->options()[size_t(index)].title != title) ++index;
        // The menu's direct child widgets stand in the order of the options, so the option's index
        // picks its entry: the second option is child 1. Only direct children count, or widgets
        // nested inside an entry would shift the numbering. value() gives null instead of reading
        // past the end.
        QWidget* entry =
            PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(index);
        QTest::mouseClick(entry, Qt::LeftButton, {}, {20, 15});
    }
    // The panel holds its column exactly: Done stands 20 above its bottom edge.
    void expectFitted() const {
        QWidget* panel = sheet->panel();
        // A hidden or shown row only marks the layout as stale; activating it here makes the
        // geometry below current without waiting for the event loop.
        panel->layout()->activate();
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height. A
        // button at y 700 that is 30 high has bottom() 729, and 729 + 1 + 20 asks for a panel 750
        // high.
        EXPECT_EQ(buttonOn(panel, "Done")->geometry().bottom() + 1 + 20, panel->height());
        EXPECT_EQ(panel->width(), 560);
    }

    QTemporaryDir support;
    QString outBefore;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<SettingsSheet> sheet;
};
}  // namespace

TEST_F(SettingsTest, TabsSwitchAndThePanelFollows) {
    SettingsSheet& s = open();
    EXPECT_TRUE(s.tab(0)->selected());
    EXPECT_FALSE(s.tab(1)->selected());
    EXPECT_FALSE(s.general()->isHidden());
    EXPECT_TRUE(s.appearance()->isHidden());
    expectFitted();
    const int generalHeight = s.panel()->height();

    s.tab(1)->onClick();
    EXPECT_TRUE(s.general()->isHidden());
    EXPECT_FALSE(s.appearance()->isHidden());
    EXPECT_TRUE(s.tab(1)->selected());
    EXPECT_FALSE(s.tab(0)->selected());
    expectFitted();
    // Differing heights show that the panel was resized for the second tab, which the exact return
    // to the first height below would not prove alone.
    EXPECT_NE(s.panel()->height(), generalHeight);

    s.tab(0)->onClick();
    EXPECT_EQ(s.panel()->height(), generalHeight);

    // A message belongs to the tab it was said on.
    s.clearCache();
    // Guards the check after the switch: an empty message there means something only if there was
    // one here.
    ASSERT_FALSE(s.message().isEmpty());
    s.tab(1)->onClick();
    EXPECT_TRUE(s.message().isEmpty());
    s.tab(0)->onClick();
    // The old height also shows that the removed message leaves no gap behind.
    EXPECT_EQ(s.panel()->height(), generalHeight);
}

TEST_F(SettingsTest, RowsShowTheStoredChoiceOrTheirFallback) {
    Defaults::standard().set("car", "modely");
    Defaults::standard().set("glass", "on");  // the platform's own glass, which this system lacks
    SettingsSheet& s = open();
    struct Case { const char* key; const char* title; };
    // Only car and glass are stored; the other rows have nothing saved, since SetUp removed their
    // keys, and so show their fallbacks. The stored glass value has no entry of its own and reads
    // as Solid.
    for (const Case& c : {Case{"car", "Model Y"}, Case{"wm", "On"}, Case{"motion", "Off"}, Case{"sens", "Balanced"},
                          Case{"edges", "No borders"}, Case{"glass", "Solid"},
                          Case{"intro", "Only the first time"}})  // what start-up does while unset
        EXPECT_EQ(s.row(c.key)->btn()->title(), c.title) << c.key;
    QStringList styles;
    for (const auto& option : s.row("glass")->options()) styles << option.title;
    EXPECT_EQ(styles, (QStringList{"Solid", "Frosted"}));
}

TEST_F(SettingsTest, MotionShowsSensitivityAndGlassShowsAmount) {
    SettingsSheet& s = open();
    EXPECT_TRUE(s.sensitivityRow()->isHidden());
    const int before = s.panel()->height();
    choose(s.row("motion"), "All clips");
    EXPECT_EQ(Defaults::standard().string("motion"), "all");
    EXPECT_FALSE(s.sensitivityRow()->isHidden());
    // The row brings its own height plus one gap of 12: a row 30 high makes the panel 42 higher.
    EXPECT_EQ(s.panel()->height(), before + s.sensitivityRow()->height() + 12);
    expectFitted();
    choose(s.row("motion"), "Off");
    EXPECT_TRUE(s.sensitivityRow()->isHidden());
    EXPECT_EQ(s.panel()->height(), before);

    s.selectTab(1);
    EXPECT_TRUE(s.amountRow()->isHidden());
    // Counting starts after the motion choices, so only the glass and edges choices below can add
    // to it.
    Posts edges(Theme::edgesChanged);
    choose(s.row("glass"), "Frosted");
    EXPECT_EQ(Theme::glassStyle(), "frost");
    EXPECT_FALSE(s.amountRow()->isHidden());
    expectFitted();
    // Runs the posted events before the count is read, so a notice delivered late is still
    // counted, and a second one too many would show.
    spinPosted();
    EXPECT_EQ(edges.count, 1);
    choose(s.row("edges"), "Outlined");
    spinPosted();
    // The count runs on from the glass choice, so this is one more post and not two.
    EXPECT_EQ(edges.count, 2);
    EXPECT_TRUE(Theme::edgesOn());
}

TEST_F(SettingsTest, OtherChoicesPostNothing) {
    SettingsSheet& s = open();
    Posts edges(Theme::edgesChanged), amount(Theme::glassAmountChanged);
    choose(s.row("car"), "Cybertruck");
    choose(s.row("wm"), "Off");
    choose(s.row("motion"), "Recent clips only (Saved and Sentry show just their flag)");
    choose(s.row("sens"), "More incidents");
    s.selectTab(1);
    choose(s.row("intro"), "Never");
    spinPosted();
    // Neither count can go below zero, so a sum of 0 proves both are 0.
    EXPECT_EQ(edges.count + amount.count, 0);
    // The stored values are short codes, not the titles picked above, so renaming a title must
    // leave these as they are.
    for (const auto& [key, value] : {std::pair{"car", "cybertruck"}, {"wm", "off"}, {"motion", "rec"}, {"sens", "5"},
                                     {"intro", "never"}})
        EXPECT_EQ(Defaults::standard().string(key), value) << key;
}

TEST_F(SettingsTest, TheNameIsStoredAsTyped) {
    Defaults::standard().set("name", "Ada");
    SettingsSheet& s = open();
    s.selectTab(1);
    CutField* field = s.nameField();
    EXPECT_EQ(field->text(), "Ada");
    field->setFocus();
    field->selectAll();
    // With the whole text selected, one Backspace empties the field; Return then stores the empty
    // name.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(Defaults::standard().string("name"), "");
    QTest::keyClicks(field, "Grace");
    buttonOn(s.panel(), "Done")->onClick();  // leaving the field stores it too
    EXPECT_EQ(Defaults::standard().string("name"), "Grace");
}

TEST_F(SettingsTest, ChoosingTheExportFolder) {
    SettingsSheet& s = open();
    const QString settings = Core::shared().settingsFile();
    writeFile(settings, R"({"outDir":"/old","keep":"me"})");
    const QString chosen = support.path() + "/Exports";
    // The folder has to exist before it is picked: a missing one is refused, as the next test
    // shows.
    QDir().mkpath(chosen);

    // The folder chooser opens on the sheet at the folder in use; its pick becomes the folder.
    s.chooseOut();
    ASSERT_NE(s.picker(), nullptr);
    EXPECT_TRUE(s.picker()->sheet()->shown());
    EXPECT_EQ(s.picker()->heading(), "Export folder");
    // Hands the picker a folder as a dropped URL, which takes the place of browsing to it.
    s.picker()->drop(QUrl::fromLocalFile(chosen));
    EXPECT_EQ(Core::shared().outDir(), chosen);
    EXPECT_EQ(s.outText(), FolderPicker::abbreviated(chosen));
    EXPECT_EQ(s.message(), "");
    // Compared as parsed objects, so key order and spacing do not matter. The unrelated "keep"
    // entry must survive the rewrite.
    const QJsonObject written = QJsonDocument::fromJson(readFile(settings)).object();
    EXPECT_EQ(written, (QJsonObject{{"outDir", chosen}, {"keep", "me"}}));
}

TEST_F(SettingsTest, AFolderThatCannotBeUsedChangesNothing) {
    SettingsSheet& s = open();
    const QString settings = Core::shared().settingsFile();
    writeFile(settings, R"({"outDir":"/old"})");
    const QString inUse = Core::shared().outDir();
    const QString label = s.outText();
    // An ordinary file, used twice: as a choice that is not a folder, and below as a parent under
    // which no folder can be made.
    writeFile(support.path() + "/a file", "x");
    // /proc/self takes no new files, not even from root.
    for (const QString& folder : {support.path() + "/a file", support.path() + "/missing", QString("/proc/self")}) {
        s.setOut(folder);
        EXPECT_EQ(s.message(), "That folder is not writable.") << folder.toStdString();
        EXPECT_EQ(Core::shared().outDir(), inUse);
        EXPECT_EQ(s.outText(), label);
        // The text is compared byte for byte, so even a rewrite with the same meaning would fail.
        EXPECT_EQ(readFile(settings), R"({"outDir":"/old"})");
    }

    // A settings file that cannot be written: the folder in use and its label stay.
    const QString blocked = support.path() + "/a file/support";
    setenv("ZENTREL_SUPPORT", QFile::encodeName(blocked).constData(), 1);
    // This folder is usable, unlike the three above, so the refusal can come only from the failed
    // write of the settings.
    s.setOut(support.path());
    EXPECT_TRUE(s.message().startsWith("The export folder was not changed: ")) << s.message().toStdString();
    EXPECT_TRUE(s.message().contains("settings.json could not be written")) << s.message().toStdString();
    EXPECT_EQ(Core::shared().outDir(), inUse);
    EXPECT_EQ(s.outText(), label);
}

TEST_F(SettingsTest, ABrokenSettingsFileIsKeptAside) {
    SettingsSheet& s = open();
    const QString settings = Core::shared().settingsFile();
    // Cut off after the comma, so it does not parse as JSON.
    writeFile(settings, "{\"outDir\": \"/old\",");
    s.setOut(support.path());
    EXPECT_EQ(Core::shared().outDir(), support.path());
    // The broken text must be kept unchanged, while the new folder still takes effect and the
    // message names the copy.
    EXPECT_EQ(readFile(settings + ".broken"), "{\"outDir\": \"/old\",");
    EXPECT_TRUE(s.message().contains("settings.json.broken")) << s.message().toStdString();
}

TEST_F(SettingsTest, ClearRemovesOnlyTheMotionFolder) {
    SettingsSheet& s = open();
    const QString cleared = "Cleared. Movement is re-checked the next time you open an event.";
    const QString motion = Core::shared().motionDir();
    QDir().mkpath(motion + "/deep");
    writeFile(motion + "/0123456789abcdef0123.json", "{}");
    writeFile(support.path() + "/settings.json", "{}");
    s.clearCache();
    EXPECT_EQ(s.message(), cleared);
    EXPECT_FALSE(QFileInfo::exists(motion));
    // The settings file lies right beside the motion folder, so it shows that clearing does not
    // reach its parent.
    EXPECT_TRUE(QFileInfo::exists(support.path() + "/settings.json"));
    s.clearCache();  // nothing left to clear
    EXPECT_EQ(s.message(), cleared);

    // A link in its place goes, what it points at stays.
    QTemporaryDir elsewhere;
    writeFile(elsewhere.path() + "/keep.json", "{}");
    // The link can take this path only because the clear above removed the folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), motion));
    s.clearCache();
    // isSymLink() looks at the link itself, whereas exists() follows it and would say nothing
    // about a dangling one.
    EXPECT_FALSE(QFileInfo(motion).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.path() + "/keep.json"));

    // A support folder given as a relative path is never cleared.
    QDir().mkpath("zt-relative/motion");
    // The path resolves against the working directory, where the folder was just made, so a clear
    // that went ahead would really delete it.
    setenv("ZENTREL_SUPPORT", "zt-relative", 1);
    s.clearCache();
    EXPECT_EQ(s.message(), "Nothing was cleared: the support folder is not an absolute path.");
    EXPECT_TRUE(QDir("zt-relative/motion").exists());
    // Made outside the temporary folder, so the test has to remove it itself.
    QDir("zt-relative").removeRecursively();
}

TEST_F(SettingsTest, CreditsAndAdjustCloseFirst) {
    SettingsSheet& s = open();
    int about = 0, glass = 0;
    s.onAbout = [&] {
        // Checked inside the callback, because after the click it could no longer be told whether
        // the sheet closed before or after the call.
        EXPECT_FALSE(s.shown());
        ++about;
    };
    s.onGlass = [&] {
        EXPECT_FALSE(s.shown());
        ++glass;
    };
    buttonOn(s.panel(), "Credits")->onClick();
    // Credits closed the sheet, so it is shown again; otherwise the check in onGlass would pass
    // without Adjust closing anything.
    s.show();
    // Neither buttonOn() nor a direct onClick() looks at visibility, so no tab needs choosing
    // first.
    buttonOn(s.panel(), "Adjust...")->onClick();
    EXPECT_EQ(about, 1);
    EXPECT_EQ(glass, 1);
}
