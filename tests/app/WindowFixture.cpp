#include "WindowFixture.h"

#include "kit/Theme.h"
#include "platform/Defaults.h"

#include <QMenu>
#include <QMenuBar>
#include <cstdlib>

namespace {
void clean() {
    for (const char* name : {"ZENTREL_FOLDER", "ZENTREL_DEBUG", "ZENTREL_INTRO", "ZENTREL_EDIT", "ZENTREL_SHEET",
                             "ZENTREL_TEST", "ZENTREL_SNAP", "ZENTREL_DEMO_FRAME", "ZENTREL_DEMO_SIZE",
                             "ZENTREL_DEMO_MOTION", "ZENTREL_DEMO_DAY", "ZENTREL_DEMO_EVENT", "ZENTREL_DEMO_EDIT",
                             "ZENTREL_DEMO_CUTS", "ZENTREL_VELL"})
        unsetenv(name);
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
