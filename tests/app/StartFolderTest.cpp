// Where start-up opens, the first name the welcome uses, and the timed developer hooks.
#include "WindowFixture.h"

#include "browser/FolderPicker.h"
#include "kit/Sheet.h"
#include "platform/Account.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

TEST_F(WindowTest, StartFolderChoice) {
    QTemporaryDir root;
    const QString remembered = root.filePath("remembered");
    const QString plainDrive = root.filePath("media/PLAIN"), carDrive = root.filePath("media/CAR");
    QDir().mkpath(remembered);
    QDir().mkpath(plainDrive);
    QDir().mkpath(carDrive + "/TeslaCam");
    const QStringList volumes{plainDrive, carDrive};

    EXPECT_EQ(NativeApp::startFolder(volumes), carDrive + "/TeslaCam");
    EXPECT_EQ(NativeApp::startFolder({plainDrive}), std::nullopt);

    Defaults::standard().set("nativeFolder", remembered);
    EXPECT_EQ(NativeApp::startFolder(volumes), remembered);
    // A remembered folder that was deleted is skipped for the drive.
    QDir(remembered).removeRecursively();
    EXPECT_EQ(NativeApp::startFolder(volumes), carDrive + "/TeslaCam");

    // ZENTREL_FOLDER wins as it stands, without a look at the disk.
    QDir().mkpath(remembered);
    setenv("ZENTREL_FOLDER", "/no/such/folder", 1);
    EXPECT_EQ(NativeApp::startFolder(volumes), "/no/such/folder");
    setenv("ZENTREL_FOLDER", "", 1);
    EXPECT_EQ(NativeApp::startFolder(volumes), "");
}

TEST_F(WindowTest, FirstNameFromTheFullName) {
    const std::vector<std::pair<QString, QString>> cases{
        {"mary-jane smith2", "Mary"}, {"MJ Smith", "MJ"},       {"john3", "John"},    {"  anna  lee", "Anna"},
        {"j.r.r. tolkien", "J"},      {"_x_ y", "X"},           {"42", ""},           {"", ""},
        {"émile zola", "Émile"},      {"McDonald", "McDonald"}, {"o'neil", "O'neil"},
    };
    for (const auto& [full, first] : cases) EXPECT_EQ(NativeApp::firstNameOf(full), first) << full.toStdString();

    // A stored name is taken as it stands; without one the account's full name is used.
    EXPECT_EQ(NativeApp::firstName(), NativeApp::firstNameOf(Account::fullName()));
    Defaults::standard().set("name", "dr. who");
    EXPECT_EQ(NativeApp::firstName(), "dr. who");
    Defaults::standard().set("name", "");
    EXPECT_EQ(NativeApp::firstName(), NativeApp::firstNameOf(Account::fullName()));
}

// A developer hook runs once at its time after it is scheduled: ZENTREL_TEST "folder" opens
// the picker after 9 s, not before.
TEST_F(WindowTest, TimedDeveloperHookOpensThePickerAfterNineSeconds) {
    launch();
    setenv("ZENTREL_TEST", "folder", 1);
    const double before = HostClock::now();
    app->devSwitches().scheduleHooks();
    ASSERT_TRUE(spinUntil([&] { return bool(app->folders().picker()); }, 15));
    EXPECT_GE(HostClock::now() - before, 9.0);
    EXPECT_TRUE(app->folders().picker()->sheet()->shown());
    const QPointer<FolderPicker> first = app->folders().picker();
    spinFor(0.2);  // a negative check: no second picker comes
    EXPECT_EQ(app->folders().picker(), first);
}
