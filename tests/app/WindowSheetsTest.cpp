// The sheets the window opens: from the menu, from each other, what's new after launch, and the
// export folder chosen in the settings.
#include "WindowFixture.h"

#include "browser/FolderPicker.h"
#include "core/Core.h"
#include "kit/Btn.h"
#include "kit/Sheet.h"
#include "platform/Defaults.h"
#include "screens/AboutSheet.h"
#include "screens/CarPicker.h"
#include "screens/GlassBar.h"
#include "screens/IntroView.h"
#include "screens/ReleaseNotesSheet.h"
#include "screens/SettingsSheet.h"
#include "screens/ShortcutsSheet.h"
#include "screens/UpdateCheck.h"
#include "screens/UpdateSheet.h"
#include "screens/WhatsNewSheet.h"
#include "support/EventLoop.h"
#include "support/Files.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cstdlib>

namespace {
Btn* button(QWidget* in, const QString& title) {
    for (Btn* b : in->findChildren<Btn*>())
        if (b->title() == title) return b;
    return nullptr;
}

// Clicks the button of that title on a sheet's panel through the window.
void click(Sheet* sheet, const QString& title) {
    Btn* b = button(sheet->panel(), title);
    ASSERT_NE(b, nullptr) << title.toStdString();
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}
}  // namespace

// The window over a support folder of its own; "lastSeenVersion" as the test sets it.
class Sheets : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
        outBefore = Core::shared().outDir();
        Defaults::standard().remove("lastSeenVersion");
    }
    void TearDown() override {
        WindowTest::TearDown();
        Core::shared().setOutDir(outBefore);
        unsetenv("ZENTREL_SUPPORT");
        Defaults::standard().remove("lastSeenVersion");
    }

    QTemporaryDir support;
    QString outBefore;
};

TEST_F(Sheets, MenuItemsShowTheirSheetsOnTheWindowAndANewOneReplacesTheOld) {
    launch();
    WindowSheets& sheets = app->sheets();
    struct Case {
        QString item;
        std::function<Sheet*()> sheet;
    };
    const std::vector<Case> cases{
        {"About Zentrel", [&]() -> Sheet* { return sheets.aboutSheet(); }},
        {"Settings...", [&]() -> Sheet* { return sheets.settings(); }},
        {"What's New...", [&]() -> Sheet* { return sheets.notesSheet(); }},
        {"Shortcuts", [&]() -> Sheet* { return sheets.shortcuts(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        EXPECT_EQ(c.sheet(), nullptr);
        menuItem(c.item)->trigger();
        const QPointer<Sheet> first = c.sheet();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->shown());
        EXPECT_EQ(first->host(), content());
        // Given again while it is up: a new sheet in the field, the old one gone.
        menuItem(c.item)->trigger();
        ASSERT_NE(c.sheet(), first.data());
        EXPECT_TRUE(c.sheet()->shown());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(first);
        c.sheet()->close();
    }
    // "What's New..." lists every version's notes, not the sheet of the version just installed.
    EXPECT_EQ(sheets.whatsNewSheet(), nullptr);
}

TEST_F(Sheets, SettingsLeadToTheAboutSheetAndTheGlassBar) {
    launch();
    menuItem("Settings...")->trigger();
    click(app->sheets().settings(), "Credits");
    EXPECT_FALSE(app->sheets().settings()->shown());
    ASSERT_NE(app->sheets().aboutSheet(), nullptr);
    EXPECT_TRUE(app->sheets().aboutSheet()->shown());
    click(app->sheets().aboutSheet(), "Done");
    EXPECT_FALSE(app->sheets().aboutSheet()->shown());

    Defaults::standard().set("glass", "frost");  // Amount shows only with a window style
    menuItem("Settings...")->trigger();
    app->sheets().settings()->selectTab(1);
    click(app->sheets().settings(), "Adjust...");
    EXPECT_FALSE(app->sheets().settings()->shown());
    EXPECT_EQ(content()->findChildren<GlassBar*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    Defaults::standard().remove("glass");
}

TEST_F(Sheets, WhatsNewIsDecidedAfterLaunchByTheLastVersionSeen) {
    const QString mine = UpdateCheck::myVersion();
    struct Case {
        std::optional<QString> stored;
        bool offered;
    };
    // A first run and a downgrade store this version quietly; an update offers its notes.
    for (const Case& c : {Case{std::nullopt, false}, Case{"0.0.1", true}, Case{"99.0", false}}) {
        SCOPED_TRACE(c.stored.value_or("unset").toStdString());
        if (c.stored) Defaults::standard().set("lastSeenVersion", *c.stored);
        else Defaults::standard().remove("lastSeenVersion");
        launch();
        EXPECT_EQ(app->sheets().whatsNewSheet(), nullptr);  // not before 1.5 s
        ASSERT_TRUE(spinUntil([&] { return Defaults::standard().string("lastSeenVersion") == mine; }, 10));
        if (!c.offered) {
            EXPECT_EQ(app->sheets().whatsNewSheet(), nullptr);
        } else {
            WhatsNewSheet* sheet = app->sheets().whatsNewSheet();
            ASSERT_NE(sheet, nullptr);
            EXPECT_TRUE(sheet->shown());
            EXPECT_EQ(sheet->host(), content());
            // Its "Release notes" closes it, then opens the release notes.
            click(sheet, "Release notes");
            EXPECT_FALSE(sheet->shown());
            ASSERT_NE(app->sheets().notesSheet(), nullptr);
            EXPECT_TRUE(app->sheets().notesSheet()->shown());
        }
        app.reset();
    }
}

TEST_F(Sheets, TheExportFolderChosenInTheSettingsIsTheOneInUse) {
    launch();
    const QString file = Core::shared().settingsFile();
    writeFile(file, R"({"outDir":"/old","keep":"me"})");
    const QString chosen = support.path() + "/Exports";
    QDir().mkpath(chosen);

    menuItem("Settings...")->trigger();
    SettingsSheet* settings = app->sheets().settings();
    click(settings, "Choose...");
    FolderPicker* picker = settings->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->sheet()->shown());
    EXPECT_EQ(picker->sheet()->host(), settings->panel());  // a sheet on the settings
    picker->drop(QUrl::fromLocalFile(chosen));
    EXPECT_EQ(Core::shared().outDir(), chosen);
    EXPECT_EQ(QJsonDocument::fromJson(readFile(file)).object(), (QJsonObject{{"outDir", chosen}, {"keep", "me"}}));
    click(settings, "Done");
    // The next settings sheet reads the folder in use.
    menuItem("Settings...")->trigger();
    EXPECT_EQ(app->sheets().settings()->outText(), FolderPicker::abbreviated(chosen));

    // A settings file that cannot be written leaves the folder in use as it was.
    writeFile(support.path() + "/a file", "x");
    setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path() + "/a file/support").constData(), 1);
    app->sheets().settings()->setOut(support.path());
    EXPECT_EQ(Core::shared().outDir(), chosen);
    EXPECT_EQ(app->sheets().settings()->outText(), FolderPicker::abbreviated(chosen));
    EXPECT_FALSE(app->sheets().settings()->message().isEmpty());
}

TEST_F(Sheets, WhatsNewWaitsForTheIntroToEnd) {
    Defaults::standard().set("lastSeenVersion", "0.0.1");
    setenv("ZENTREL_INTRO", "1", 1);
    launch();
    const QPointer<IntroView> intro = qobject_cast<IntroView*>(app->sheets().welcomeView());
    ASSERT_TRUE(intro);
    app->maybeShowWhatsNew();  // as start-up does 1.5 s after launch
    EXPECT_EQ(app->sheets().whatsNewSheet(), nullptr);
    EXPECT_EQ(Defaults::standard().string("lastSeenVersion"), QString("0.0.1"));

    QTest::mouseClick(intro, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return intro.isNull(); }, 5));
    ASSERT_NE(app->sheets().whatsNewSheet(), nullptr);
    EXPECT_TRUE(app->sheets().whatsNewSheet()->shown());
    EXPECT_EQ(Defaults::standard().string("lastSeenVersion"), UpdateCheck::myVersion());
}

// The vehicle picker alone does not hold the decision back: the sheet comes over it and the
// version is stored.
TEST_F(Sheets, WhatsNewComesOverTheVehiclePicker) {
    Defaults::standard().set("lastSeenVersion", "0.0.1");
    Defaults::standard().remove("intro");  // a first run: no vehicle stored, the picker first
    launch();
    ASSERT_TRUE(qobject_cast<CarPicker*>(app->sheets().welcomeView()));
    app->maybeShowWhatsNew();
    ASSERT_NE(app->sheets().whatsNewSheet(), nullptr);
    EXPECT_TRUE(app->sheets().whatsNewSheet()->shown());
    EXPECT_EQ(Defaults::standard().string("lastSeenVersion"), UpdateCheck::myVersion());
}

// Every sheet over the window goes with Escape as with its Done, Cancel or Later, and the
// window's keys are back; a sheet over the settings goes first, the settings after it.
TEST_F(Sheets, EscapeEndsEverySheetAsItsButtonDoes) {
    launch();
    WindowSheets& sheets = app->sheets();
    UpdateCheck::Result newer;
    newer.kind = UpdateCheck::Result::Kind::newer;
    newer.version = "99.0";
    newer.download = QUrl("https://example.com/zentrel");
    UpdateCheck::Result current;
    current.kind = UpdateCheck::Result::Kind::current;
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<Sheet*()> sheet;
    };
    const std::vector<Case> cases{
        {"about", [&] { menuItem("About Zentrel")->trigger(); }, [&]() -> Sheet* { return sheets.aboutSheet(); }},
        {"settings", [&] { menuItem("Settings...")->trigger(); }, [&]() -> Sheet* { return sheets.settings(); }},
        {"release notes", [&] { menuItem("What's New...")->trigger(); }, [&]() -> Sheet* { return sheets.notesSheet(); }},
        {"shortcuts", [&] { menuItem("Shortcuts")->trigger(); }, [&]() -> Sheet* { return sheets.shortcuts(); }},
        {"what's new",
         [&] {
             Defaults::standard().set("lastSeenVersion", "0.0.1");
             app->maybeShowWhatsNew();
         },
         [&]() -> Sheet* { return sheets.whatsNewSheet(); }},
        {"update, newer", [&] { sheets.showUpdate(newer); }, [&]() -> Sheet* { return sheets.updateSheet(); }},
        {"update, current", [&] { sheets.showUpdate(current); }, [&]() -> Sheet* { return sheets.updateSheet(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        Sheet* sheet = c.sheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->shown());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(sheet->shown());
        EXPECT_EQ(QApplication::focusWidget(), content());
    }

    menuItem("Settings...")->trigger();
    click(sheets.settings(), "Choose...");
    FolderPicker* picker = sheets.settings()->picker();
    ASSERT_TRUE(picker && picker->sheet()->shown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(picker->sheet()->shown());
    EXPECT_TRUE(sheets.settings()->shown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(sheets.settings()->shown());
}

// Sixty lines of notes from the update feed: the sheet stays inside the window and scrolls to
// its buttons, and the window is usable again after Later.
TEST_F(Sheets, LongUpdateNotesScrollInsideTheWindow) {
    launch();
    QStringList lines;
    for (int i = 1; i <= 60; ++i) lines << QString("Line %1 of the notes.").arg(i);
    const QJsonObject feed{{"version", "99.0"}, {"download", "https://example.com/zentrel"}, {"notes", lines.join('\n')}};
    const UpdateCheck::Result result = UpdateCheck::judge(QUrl::fromLocalFile("/feed.json"), 0,
                                                          QJsonDocument(feed).toJson(), UpdateCheck::myVersion());
    ASSERT_EQ(result.kind, UpdateCheck::Result::Kind::newer);
    app->sheets().showUpdate(result);
    UpdateSheet* sheet = app->sheets().updateSheet();
    ASSERT_TRUE(sheet && sheet->shown());
    QWidget* window = app->chrome().window();
    ASSERT_GT(sheet->panel()->height(), window->height());
    EXPECT_EQ(sheet->placed().bottom() + 1, window->height() - Sheet::bottomGap);
    EXPECT_TRUE(shot(window).save(testOutputDir() + "/update-long-notes.png"));

    Btn* later = button(sheet->panel(), "Later");
    ASSERT_NE(later, nullptr);
    const auto laterAt = [&] { return later->mapTo(window, later->rect().center()); };
    EXPECT_GT(laterAt().y(), window->height());
    for (int turns = 0; turns < 100 && laterAt().y() >= sheet->placed().bottom(); ++turns) {
        const QPointF at(sheet->panel()->width() / 2.0, 100);
        QWheelEvent wheel(at, sheet->panel()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(sheet->panel()->parentWidget(), &wheel);  // where a wheel over the panel climbs
    }
    EXPECT_TRUE(shot(window).save(testOutputDir() + "/update-long-notes-end.png"));
    ASSERT_LT(laterAt().y(), sheet->placed().bottom());
    QTest::mouseClick(window, Qt::LeftButton, {}, laterAt());
    EXPECT_FALSE(sheet->shown());
}
