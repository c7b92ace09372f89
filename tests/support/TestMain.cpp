// Test entry: an offscreen QApplication with the theme's fonts, and the settings store, the support folder, the
// export folder and the temporary folder moved into a private folder of the program's own, so tests never touch
// the user's files nor see another test program's. Every test starts from the state the program started in.
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"
#include "support/FreshState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

namespace {
void setPath(const char* name, const QString& path) {
    QDir().mkpath(path);
    setenv(name, QFile::encodeName(path).constData(), 1);
}
}  // namespace

int main(int argc, char** argv) {
    // A test's child process (support/ChildRun.h) shares its parent's folders and runs that one test alone.
    const bool child = getenv("ZT_CHILD_ROLE");
    if (child) {
        // Its one test runs whichever shard of the program the parent is.
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    } else {
        static QTemporaryDir own(QDir::tempPath() + "/zt-test-XXXXXX");
        // Others may pass through, as through /tmp: a test that drops to another user reads below it.
        QFile::setPermissions(own.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
        const QString home = own.filePath("home");
        setPath("HOME", home);
        setPath("XDG_CONFIG_HOME", home + "/.config");
        setPath("XDG_DATA_HOME", home + "/.local/share");
        setPath("TMPDIR", own.filePath("tmp"));
        for (char** entry = environ; *entry;) {
            const std::string text = *entry;
            if (text.starts_with("ZENTREL_")) unsetenv(text.substr(0, text.find('=')).c_str());
            else ++entry;
        }
    }
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Theme::registerFonts();  // as the program does before it builds any view
    if (!child) ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState(QDir::homePath()));
    const int failed = RUN_ALL_TESTS();
    Queue::drain();  // background work of the last test still uses the application
    Defaults::standard().flush();
    return failed;
}
