// Test entry: an offscreen QApplication with the theme's fonts, and the settings store, the support folder and the
// export folder moved into a private temporary home so tests never touch the user's files.
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
    // A test's child process (support/ChildRun.h) shares its parent's home.
    if (!getenv("ZT_CHILD_ROLE")) {
        static QTemporaryDir home;
        setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
        setenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config").constData(), 1);
        setenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/.local/share").constData(), 1);
        unsetenv("ZENTREL_SUPPORT");
    }
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Theme::registerFonts();  // as the program does before it builds any view
    const int failed = RUN_ALL_TESTS();
    Queue::drain();  // background work of the last test still uses the application
    Defaults::standard().flush();
    return failed;
}
