// The menu bar: its menus, items and key equivalents, and the commands with an effect so far.
#include "WindowFixture.h"

#include "support/EventLoop.h"
#include "support/UrlCatcher.h"

#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

namespace {
// One row of the menu bar flattened in display order. The expected table and the rows read from
// the window both use it, so they can be compared index by index.
struct Item {
    QString menu, title;
    QList<QKeySequence> keys;
};

}  // namespace

TEST_F(WindowTest, MenusItemsAndKeyEquivalents) {
    launch();
    QMenuBar* bar = app->chrome().window()->menuBar();
    ASSERT_NE(bar, nullptr);
    using K = QKeySequence;
    // Order matters here: an item added to a menu needs its row at the same position, or every
    // later row is compared with the wrong one. An empty title with no keys stands for a
    // separator.
    const std::vector<Item> expected{
        {"Zentrel", "About Zentrel", {}},
        {"Zentrel", "", {}},
        {"Zentrel", "Settings...", {K(Qt::CTRL | Qt::Key_Comma)}},
        {"Zentrel", "What's New...", {}},
        {"Zentrel", "Check for Updates...", {}},
        {"Zentrel", "", {}},
        {"Zentrel", "Hide Zentrel", {K(Qt::CTRL | Qt::Key_H)}},
        {"Zentrel", "", {}},
        {"Zentrel", "Quit Zentrel", {K(Qt::CTRL | Qt::Key_Q)}},
        {"File", "Open TeslaCam folder...", {K(Qt::CTRL | Qt::Key_O)}},
        {"Edit", "Undo", {K(Qt::CTRL | Qt::Key_Z)}},
        {"Edit", "Redo", {K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}},
        {"View", "Replay intro", {}},
        {"View", "Change vehicle...", {}},
        {"View", "", {}},
        {"View", "Enter Full Screen", {K(Qt::Key_F11), K(Qt::CTRL | Qt::META | Qt::Key_F)}},
        {"Window", "Minimize", {K(Qt::CTRL | Qt::Key_M)}},
        {"Window", "Zoom", {}},
        {"Help", "Shortcuts", {K(Qt::CTRL | Qt::Key_Slash)}},
        {"Help", "Support and feedback", {}},
    };
    std::vector<Item> found;
    for (QAction* menu : bar->actions())
        for (QAction* item : menu->menu()->actions())
            found.push_back({menu->text(), item->isSeparator() ? QString() : item->text(), item->shortcuts()});
    // Stops the test on a length mismatch, since the loop below indexes both lists with the same
    // i.
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].menu, expected[i].menu) << i;
        EXPECT_EQ(found[i].title, expected[i].title) << i;
        // List equality includes order, so for Enter Full Screen F11 has to come before
        // Ctrl+Meta+F.
        EXPECT_EQ(found[i].keys, expected[i].keys) << expected[i].title.toStdString();
    }
}

TEST_F(WindowTest, KeyEquivalentsReachTheirCommands) {
    launch();
    // Qt delivers window shortcuts only while their window is active, so the key presses below
    // would trigger nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->chrome().window()));
    struct Press {
        QString title;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    for (const Press& press : {Press{"Undo", Qt::Key_Z, Qt::ControlModifier},
                               Press{"Redo", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                               Press{"Open TeslaCam folder...", Qt::Key_O, Qt::ControlModifier},
                               Press{"Settings...", Qt::Key_Comma, Qt::ControlModifier},
                               Press{"Shortcuts", Qt::Key_Slash, Qt::ControlModifier}}) {
        // A fresh spy for each press starts its count at 0. Two actions sharing a key would also
        // fail here, because Qt then reports an ambiguous activation instead of emitting
        // triggered.
        QSignalSpy triggered(menuItem(press.title), &QAction::triggered);
        QTest::keyClick(app->chrome().window(), press.key, press.modifiers);
        EXPECT_EQ(triggered.count(), 1) << press.title.toStdString();
    }
    // The window's own commands act on the window.
    // The full-screen item says what it will do.
    QAction* fullScreen = menuItem("Enter Full Screen");
    ASSERT_TRUE(fullScreen);
    QTest::keyClick(app->chrome().window(), Qt::Key_F11);
    // The state is a set of flags, so one bit is tested and others, such as the active flag, may
    // be set too.
    EXPECT_TRUE(app->chrome().window()->windowState() & Qt::WindowFullScreen);
    // The pointer fetched before the toggle is reused because the item's title has changed by now.
    EXPECT_EQ(fullScreen->text(), "Exit Full Screen");
    QTest::keyClick(app->chrome().window(), Qt::Key_F11);
    EXPECT_FALSE(app->chrome().window()->windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(fullScreen->text(), "Enter Full Screen");
    // Zoom has no key equivalent, so it is triggered directly; the second trigger must undo the
    // first.
    menuItem("Zoom")->trigger();
    EXPECT_TRUE(app->chrome().window()->windowState() & Qt::WindowMaximized);
    menuItem("Zoom")->trigger();
    EXPECT_FALSE(app->chrome().window()->windowState() & Qt::WindowMaximized);
}

TEST_F(WindowTest, SupportOpensTheSupportPage) {
    launch();
    // Has to exist before the trigger, so that the address the command opens is recorded.
    UrlCatcher catcher;
    menuItem("Support and feedback")->trigger();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], NativeApp::supportPage());
    // Comparing with supportPage() alone would also pass if that function returned a wrong
    // address, so its parts are checked separately.
    EXPECT_EQ(catcher.opened[0].scheme(), "https");
    EXPECT_EQ(catcher.opened[0].path(), "/support");
    EXPECT_FALSE(catcher.opened[0].host().isEmpty());
}
