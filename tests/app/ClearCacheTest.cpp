// "Clear" in the settings while a recording is shown: the movement cache goes, the recording
// plays on, and a recording opened next measures its clips into a new cache.
#include "PlaybackFixture.h"

#include "core/Core.h"
#include "kit/Btn.h"
#include "player/PlaybackEngine.h"
#include "screens/SettingsSheet.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
QStringList cached() { return QDir(Core::shared().motionDir()).entryList(QDir::Files); }
}  // namespace

class ClearCache : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
    }
    void TearDown() override {
        PlaybackTest::TearDown();
        unsetenv("ZENTREL_SUPPORT");
    }
    QTemporaryDir support;
};

TEST_F(ClearCache, TheRecordingOnScreenPlaysOnAndTheNextOneIsMeasuredAgain) {
    launchOnFootage();  // `late` on screen
    ASSERT_TRUE(spinUntil([] { return !cached().isEmpty(); }, 20));
    ASSERT_TRUE(spinIdle(30));  // its motion scan has written every clip
    // Beside the movement cache: kept.
    QFile other(support.path() + "/keep.json");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    for (QAction* menu : app->chrome().window()->menuBar()->actions())
        for (QAction* item : menu->menu()->actions())
            if (item->text() == "Settings...") item->trigger();
    SettingsSheet* settings = app->sheets().settings();
    ASSERT_NE(settings, nullptr);
    Btn* clear = nullptr;
    for (Btn* b : settings->panel()->findChildren<Btn*>())
        if (b->title() == "Clear") clear = b;
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton, {}, clear->rect().center());
    EXPECT_EQ(settings->message(), "Cleared. Movement is re-checked the next time you open an event.");
    EXPECT_FALSE(QFileInfo::exists(Core::shared().motionDir()));
    EXPECT_TRUE(QFileInfo::exists(other.fileName()));

    // What is on screen keeps playing.
    const double t = app->screen().engine()->currentTime();
    EXPECT_TRUE(spinUntil([&] { return app->screen().engine()->currentTime() > t + 0.5; }, 10));
    settings->close();

    // A recording not opened before measures its clips into a new cache.
    open(saved());
    EXPECT_TRUE(spinUntil([] { return !cached().isEmpty(); }, 20));
}
