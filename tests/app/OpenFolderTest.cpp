// Opening footage folders in the window: the scan behind the busy sheet, shown only for a scan
// longer than 0.8 s, its Cancel, the results, and drops.
#include "WindowFixture.h"

#include "FootageTree.h"
#include "browser/BusySheet.h"
#include "browser/EmptyCard.h"
#include "kit/Bar.h"
#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Sheet.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "support/EventLoop.h"
#include "support/HeldScan.h"
#include "support/OutputDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
// The car's sample folder of three recordings, as stub clips that only a scan reads.
QString sampleFootage(const QTemporaryDir& dir) {
    ClipSpec spec;
    spec.stub = true;
    const QString root = dir.filePath("TeslaCam");
    EXPECT_TRUE(FootageTree::write(root, FootageTree::sample(QDateTime::currentDateTime(), spec)).ok());
    return root;
}

QString stored() { return Defaults::standard().string("nativeFolder", QString()); }
}  // namespace

TEST_F(WindowTest, AQuickScanListsItsRecordingsWithoutTheBusySheet) {
    QTemporaryDir dir;
    const QString root = sampleFootage(dir);
    launch();
    bool sheetSeen = false;
    app->openFolder(root);
    EXPECT_EQ(stored(), root);
    EXPECT_EQ(app->emptyCard->title->text(), "Opening folder...");
    EXPECT_TRUE(app->emptyCard->isVisible());
    ASSERT_TRUE(spinUntil([&] {
        sheetSeen |= app->busy != nullptr;
        return !app->allEvents.empty();
    }));
    spinFor(NativeApp::busyDelay + 0.2);  // the timer, stopped, never fires
    EXPECT_FALSE(sheetSeen || app->busy);
    EXPECT_EQ(app->allEvents.size(), 3u);
    EXPECT_FALSE(app->emptyCard->isVisible());
    // The newest recording is picked, and opened (its stub clips then fail to build).
    EXPECT_EQ(app->currentEventID, app->allEvents.front().id);
}

TEST_F(WindowTest, StartUpOpensTheStartFolder) {
    QTemporaryDir dir;
    const QString root = sampleFootage(dir);
    setenv("ZENTREL_FOLDER", root.toLocal8Bit().constData(), 1);
    launch();
    EXPECT_EQ(app->emptyCard->title->text(), "Opening folder...");
    ASSERT_TRUE(spinUntil([&] { return !app->allEvents.empty(); }));
    EXPECT_EQ(stored(), root);
}

TEST_F(WindowTest, AFolderWithoutClipsShowsTheDropCardAndSaysSo) {
    QTemporaryDir dir;
    launch();
    app->openFolder(dir.path());
    ASSERT_TRUE(spinUntil([&] { return !app->status->text().isEmpty(); }));
    EXPECT_EQ(app->status->text(), "No clips found in that folder.");
    EXPECT_TRUE(app->emptyCard->isVisible());
    EXPECT_EQ(app->emptyCard->title->text(), "Drop clips here");
}

TEST_F(WindowTest, ALongScanShowsTheBusySheetAfterItsDelayAndCancelStopsIt) {
    // 25 clips at the top of the folder and 815 below: the scan classifies its first 250 files
    // in one chunk, the top folder's first. Only those 25 pass, so one run of 25 is counted.
    QTemporaryDir dir;
    const QString folder = dir.filePath("big");
    writeClipNames(folder, 25);
    writeClipNames(folder + "/more", 815, 25);
    HeldScan held([&](const QString& path) { return QFileInfo(path).path() == folder; });
    launch();
    const double opened = HostClock::now();
    app->openFolder(folder);
    ASSERT_TRUE(spinUntil([&] { return held.reached(); }));
    spinUntil([&] { return app->busy != nullptr; }, NativeApp::busyDelay - 0.15);
    EXPECT_EQ(app->busy, nullptr) << "shown after " << HostClock::now() - opened << " s";
    ASSERT_TRUE(spinUntil([&] { return app->busy != nullptr; }, 1));
    EXPECT_GE(HostClock::now() - opened, NativeApp::busyDelay - 0.05);
    const QPointer<BusySheet> sheet = app->busy;

    // Its poll reads the scan's counters.
    EXPECT_EQ(sheet->msg->text(), "Reading the folder...");
    ASSERT_TRUE(spinUntil([&] { return sheet->msg->text() == "Checking 25 of 840 clips"; }, 1)) << sheet->msg->text().toStdString();
    EXPECT_DOUBLE_EQ(sheet->bar->value(), 25.0 / 840.0);
    EXPECT_TRUE(app->emptyCard->isVisible());
    EXPECT_EQ(app->emptyCard->body->text(), folder);
    app->window->grab().save(testOutputDir() + "/window-busy.png");

    // Cancel takes the sheet down at once; the scan's cancelled result then restores the card.
    QTest::mouseClick(sheet->cancelBtn(), Qt::LeftButton);
    EXPECT_EQ(app->busy, nullptr);
    EXPECT_TRUE(!sheet || !sheet->panel()->isVisible());
    held.release();
    ASSERT_TRUE(spinUntil([&] { return app->emptyCard->title->text() == "Drop clips here"; }));
    EXPECT_TRUE(app->allEvents.empty());
    EXPECT_EQ(app->status->text(), "");
}

TEST_F(WindowTest, ACancelledScanLeavesTheListAsItWas) {
    QTemporaryDir dir;
    const QString root = sampleFootage(dir);
    launch();
    app->openFolder(root);
    ASSERT_TRUE(spinUntil([&] { return !app->allEvents.empty(); }));
    const QString other = dir.filePath("other");
    writeClipNames(other, 60);
    HeldScan held;
    app->openFolder(other);
    EXPECT_FALSE(app->emptyCard->isVisible());  // the list stays while the scan runs
    ASSERT_TRUE(spinUntil([&] { return app->busy != nullptr; }, 2));
    app->busy->cancel();
    held.release();
    spinFor(0.3);
    EXPECT_EQ(app->allEvents.size(), 3u);
    EXPECT_FALSE(app->emptyCard->isVisible());
}

TEST_F(WindowTest, ADropOpensItsFirstItemOrTheFolderOfAFile) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    QDir().mkpath(a);
    QDir().mkpath(b);
    QFile clip(b + "/2024-03-01_08-00-00-front.mp4");
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();
    launch();
    app->dropped({});
    EXPECT_EQ(stored(), "");
    app->dropped({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    EXPECT_EQ(stored(), a);
    app->dropped({QUrl::fromLocalFile(clip.fileName()), QUrl::fromLocalFile(a)});
    EXPECT_EQ(stored(), b);
    // A path that is gone counts as a file: its folder opens.
    app->dropped({QUrl::fromLocalFile(a + "/gone.txt")});
    EXPECT_EQ(stored(), a);
    spinUntil([&] { return !app->status->text().isEmpty(); });
}
