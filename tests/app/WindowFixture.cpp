#include "WindowFixture.h"

#include "kit/Theme.h"
#include "platform/Defaults.h"

#include <QMenu>
#include <QMenuBar>
#include <cstdlib>

namespace {
void clean() {
    unsetenv("ZENTREL_FOLDER");
    unsetenv("ZENTREL_DEBUG");
    unsetenv("ZENTREL_INTRO");
    unsetenv("ZENTREL_EDIT");
    unsetenv("ZENTREL_SHEET");
    unsetenv("ZENTREL_TEST");
    Defaults::standard().remove("nativeFolder");
    Defaults::standard().remove("name");
    Defaults::standard().remove("recentFolders");
    Defaults::standard().remove("calCollapsed");
    for (const char* key : {"intro", "introPlayed", "car"}) Defaults::standard().remove(key);
}
}  // namespace

void WindowTest::SetUp() {
    clean();
    Defaults::standard().set("intro", "never");
}

void WindowTest::TearDown() {
    app.reset();
    clean();
}

void WindowTest::launch() {
    app = std::make_unique<NativeApp>();
    app->applicationDidFinishLaunching();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->chrome().window()));
}

QAction* WindowTest::menuItem(const QString& title) const {
    for (QAction* menu : app->chrome().window()->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == title) return item;
    return nullptr;
}
