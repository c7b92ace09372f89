/*
 * Settings a test stores before launch() are the ones start-up sees; TearDown() destroys the
 * controller with its window.
 */
#include "WindowFixture.h"

#include "platform/Defaults.h"

#include <QMenu>
#include <QMenuBar>

void WindowTest::SetUp() {
    Defaults::standard().set("intro", "never");
}

void WindowTest::TearDown() { app.reset(); }

void WindowTest::launch() {
    app = std::make_unique<NativeApp>();
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->chrome().window()));
}

// Looks through the items directly in each menu, not in submenus; the title must match exactly.
QAction* WindowTest::menuItem(const QString& title) const {
    for (QAction* menu : app->chrome().window()->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == title) return item;
    return nullptr;
}
