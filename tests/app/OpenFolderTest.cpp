// Opening footage folders in the window: the scan behind the busy sheet, shown only for a scan
// longer than 0.8 s, its Cancel, the results, a second open over a running scan, drops and the
// folder picker.
#include "WindowFixture.h"

#include "FootageTree.h"
#include "browser/BusySheet.h"
#include "browser/ClipTable.h"
#include "browser/EmptyCard.h"
#include "browser/FolderPicker.h"
#include "core/Core.h"
#include "kit/Bar.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Label.h"
#include "kit/Sheet.h"
#include "platform/Cloud.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "support/EventLoop.h"
#include "support/HeldScan.h"
#include "support/OutputDir.h"
#include "support/UrlCatcher.h"
#include "support/ZipBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {
// The car's sample folder of three recordings, as stub clips that only a scan reads.
QString sampleFootage(const QTemporaryDir& dir) {
    ClipPlan plan;
    plan.stub = true;
    const QString root = dir.filePath("TeslaCam");
    EXPECT_TRUE(FootageTree::write(root, FootageTree::sample(QDateTime::currentDateTime(), plan)).ok());
    return root;
}

QString stored() { return Defaults::standard().string("nativeFolder", QString()); }

// A cloud service holding the named car folders as placeholders.
struct AwayFolders : Cloud {
    explicit AwayFolders(QStringList names) : names(std::move(names)) {}
    bool isDataless(const QString& path) const override {
        for (const QString& name : names)
            if (path.endsWith(u'/' + name)) return true;
        return false;
    }
    const QStringList names;
};
}  // namespace

TEST_F(WindowTest, AQuickScanListsItsRecordingsWithoutTheBusySheet) {
    QTemporaryDir dir;
    const QString root = sampleFootage(dir);
    launch();
    bool sheetSeen = false;
    app->folders().openFolder(root);
    EXPECT_EQ(stored(), root);
    EXPECT_EQ(app->folders().emptyCard()->title->text(), "Opening folder...");
    EXPECT_TRUE(app->folders().emptyCard()->isVisible());
    ASSERT_TRUE(spinUntil([&] {
        sheetSeen |= app->folders().busy() != nullptr;
        return !app->panel().allEvents().empty();
    }));
    spinFor(FolderOpener::busyDelay + 0.2);  // the timer, stopped, never fires
    EXPECT_FALSE(sheetSeen || app->folders().busy());
    EXPECT_EQ(app->panel().allEvents().size(), 3u);
    EXPECT_FALSE(app->folders().emptyCard()->isVisible());
    // The newest recording is picked, and opened (its stub clips then fail to build).
    EXPECT_EQ(app->screen().currentEventID(), app->panel().allEvents().front().id);
}

TEST_F(WindowTest, StartUpOpensTheStartFolder) {
    QTemporaryDir dir;
    const QString root = sampleFootage(dir);
    setenv("ZENTREL_FOLDER", root.toLocal8Bit().constData(), 1);
    launch();
    EXPECT_EQ(app->folders().emptyCard()->title->text(), "Opening folder...");
    ASSERT_TRUE(spinUntil([&] { return !app->panel().allEvents().empty(); }));
    EXPECT_EQ(stored(), root);
}

TEST_F(WindowTest, AFolderWithoutFootageShowsTheDropCardAndSaysWhatItFound) {
    // Clip files that are not footage: damaged ones (no file-type box) and empty ones.
    const auto damaged = [](const QString& folder, int cameras) {
        FootageTree::Recording loose;
        loose.kind = FootageTree::Kind::Loose;
        loose.start = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        loose.cameras = ClipWriter::cameras().mid(0, cameras);
        loose.clip.breakFileType = true;
        EXPECT_TRUE(FootageTree::write(folder, {loose}).ok());
    };
    const auto empty = [](const QString& folder) {
        QFile file(folder + "/2024-05-01_10-00-00-front.mp4");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    };
    struct Case {
        std::function<void(const QString&)> write;
        QString said;
    };
    const std::vector<Case> cases{
        {[](const QString&) {}, "No clips found in that folder."},
        {empty, "1 clip file was found in that folder but could not be read."},
        {[&](const QString& folder) {
             damaged(folder, 2);
             empty(folder);
         },
         "3 clip files were found in that folder but could not be read."},
    };
    launch();
    for (const Case& c : cases) {
        QTemporaryDir dir;
        c.write(dir.path());
        app->folders().openFolder(dir.path());
        ASSERT_TRUE(spinUntil([&] { return !app->chrome().status().text().isEmpty(); }));
        EXPECT_EQ(app->chrome().status().text(), c.said);
        EXPECT_TRUE(app->panel().allEvents().empty());
        EXPECT_TRUE(app->folders().emptyCard()->isVisible());
        EXPECT_EQ(app->folders().emptyCard()->title->text(), "Drop clips here");
    }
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
    app->folders().openFolder(folder);
    ASSERT_TRUE(spinUntil([&] { return held.reached(); }));
    spinUntil([&] { return app->folders().busy() != nullptr; }, FolderOpener::busyDelay - 0.15);
    EXPECT_EQ(app->folders().busy(), nullptr) << "shown after " << HostClock::now() - opened << " s";
    ASSERT_TRUE(spinUntil([&] { return app->folders().busy() != nullptr; }, 1));
    EXPECT_GE(HostClock::now() - opened, FolderOpener::busyDelay - 0.05);
    const QPointer<BusySheet> sheet = app->folders().busy();

    // Its poll reads the scan's counters.
    EXPECT_EQ(sheet->msg->text(), "Reading the folder...");
    ASSERT_TRUE(spinUntil([&] { return sheet->msg->text() == "Checking 25 of 840 clips"; }, 1))
        << sheet->msg->text().toStdString();
    EXPECT_DOUBLE_EQ(sheet->bar->value(), 25.0 / 840.0);
    EXPECT_TRUE(app->folders().emptyCard()->isVisible());
    EXPECT_EQ(app->folders().emptyCard()->body->text(), folder);
    app->chrome().window()->grab().save(testOutputDir() + "/window-busy.png");

    // Cancel takes the sheet down at once; the scan's cancelled result then restores the card.
    QTest::mouseClick(sheet->cancelBtn(), Qt::LeftButton);
    EXPECT_EQ(app->folders().busy(), nullptr);
    EXPECT_TRUE(!sheet || !sheet->panel()->isVisible());
    held.release();
    ASSERT_TRUE(spinUntil([&] { return app->folders().emptyCard()->title->text() == "Drop clips here"; }));
    EXPECT_TRUE(app->panel().allEvents().empty());
    EXPECT_EQ(app->chrome().status().text(), "");
}

TEST_F(WindowTest, ACancelledScanLeavesTheListAsItWas) {
    QTemporaryDir dir;
    const QString root = sampleFootage(dir);
    launch();
    app->folders().openFolder(root);
    ASSERT_TRUE(spinUntil([&] { return !app->panel().allEvents().empty(); }));
    const QString other = dir.filePath("other");
    writeClipNames(other, 60);
    HeldScan held;
    app->folders().openFolder(other);
    EXPECT_FALSE(app->folders().emptyCard()->isVisible());  // the list stays while the scan runs
    ASSERT_TRUE(spinUntil([&] { return app->folders().busy() != nullptr; }, 2));
    app->folders().busy()->cancel();
    held.release();
    spinFor(0.2);  // a negative check: the cancelled scan's end changes nothing
    EXPECT_EQ(app->panel().allEvents().size(), 3u);
    EXPECT_FALSE(app->folders().emptyCard()->isVisible());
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
    app->folders().dropped({});
    EXPECT_EQ(stored(), "");
    app->folders().dropped({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    EXPECT_EQ(stored(), a);
    app->folders().dropped({QUrl::fromLocalFile(clip.fileName()), QUrl::fromLocalFile(a)});
    EXPECT_EQ(stored(), b);
    // A path that is gone counts as a file: its folder opens.
    app->folders().dropped({QUrl::fromLocalFile(a + "/gone.txt")});
    EXPECT_EQ(stored(), a);
    spinUntil([&] { return !app->chrome().status().text().isEmpty(); });
}

namespace {
// Stub footage of one Saved event of two clips on 2024-04-12, as a zip archive's entries under
// "TeslaCam/".
std::vector<ZipBytes::Entry> zippedFootage() {
    QTemporaryDir dir;
    ClipPlan plan;
    plan.stub = true;
    FootageTree::Recording saved;
    saved.kind = FootageTree::Kind::Saved;
    saved.start = QDateTime(QDate(2024, 4, 12), QTime(7, 30));
    saved.clips = 2;
    saved.clip = plan;
    const FootageResult written = FootageTree::write(dir.filePath("TeslaCam"), {saved});
    EXPECT_TRUE(written.ok());
    std::vector<ZipBytes::Entry> entries;
    for (const QString& file : written.files) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        entries.emplace_back(QDir(dir.path()).relativeFilePath(file).toUtf8(), f.readAll());
    }
    return entries;
}
}  // namespace

TEST_F(WindowTest, DropsListAFolderAZipArchiveAndTheFolderOfAClip) {
    QTemporaryDir dir;
    const QString root = sampleFootage(dir);
    const QString archive = dir.filePath("Trip.ZIP");
    QFile zip(archive);
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write(ZipBytes::build(zippedFootage()));
    zip.close();
    launch();

    // A folder: its recordings are listed and the newest is picked.
    app->folders().dropped({QUrl::fromLocalFile(root)});
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 3; }));
    EXPECT_EQ(app->panel().table()->selectedRow(), 1);
    EXPECT_EQ(app->screen().currentEventID(), app->panel().allEvents().front().id);

    // An archive, its extension in capitals, unpacks into the library and opens there. Its
    // newest recording sits in the same row the last folder's did, and is picked all the same.
    app->folders().dropped({QUrl::fromLocalFile(archive)});
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 1; }, 10)) << stored().toStdString();
    EXPECT_EQ(stored(), Core::shared().defaultOut() + "/Library/Trip");
    EXPECT_EQ(app->panel().allEvents()[0].date, "2024-04-12");
    EXPECT_EQ(app->panel().table()->selectedRow(), 1);
    EXPECT_EQ(app->screen().currentEventID(), app->panel().allEvents()[0].id);

    // A clip opens the folder that holds it.
    const QString clip = app->panel().allEvents()[0].clips[0].files.at("front");
    spinUntil([&] { return !app->chrome().status().text().startsWith("Opening"); });
    app->folders().dropped({QUrl::fromLocalFile(clip)});
    EXPECT_EQ(stored(), QFileInfo(clip).path());
    ASSERT_TRUE(spinUntil([&] {
        return app->panel().allEvents().size() == 1 && app->panel().allEvents()[0].clips.size() == 2 &&
               app->panel().allEvents()[0].folder == QFileInfo(clip).path();
    })) << app->panel().allEvents().size();

    // An archive that cannot be opened says so, in the importer's words, and the list stays.
    const QString broken = dir.filePath("Broken.zip");
    QFile junk(broken);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("PK\x03\x04 not really an archive");
    junk.close();
    const QString why = Core::shared().importZip(broken).error;
    ASSERT_FALSE(why.isEmpty());
    app->folders().dropped({QUrl::fromLocalFile(broken)});
    ASSERT_TRUE(spinUntil([&] { return app->chrome().status().text() == why; }, 10))
        << app->chrome().status().text().toStdString();
    EXPECT_EQ(app->panel().allEvents().size(), 1u);
    EXPECT_EQ(stored(), QFileInfo(clip).path());
}

TEST_F(WindowTest, ASecondOpenSupersedesAScanStillRunning) {
    QTemporaryDir dir;
    const QString first = dir.filePath("first"), second = dir.filePath("second");
    writeClipNames(first, 30);
    writeClipNames(second, 30, 100);
    // The first scan waits inside its first look at its own folder until let go; the second is
    // held at its own files by the gate.
    struct Hold {
        std::mutex mutex;
        std::condition_variable wake;
        bool go = false;
        std::atomic<bool> reached{false};
        void release() {
            {
                std::lock_guard lock(mutex);
                go = true;
            }
            wake.notify_all();
        }
    };
    auto hold = std::make_shared<Hold>();
    HeldScan held([hold, first](const QString& path) {
        if (!path.startsWith(first)) return false;
        hold->reached = true;
        std::unique_lock lock(hold->mutex);
        hold->wake.wait(lock, [&] { return hold->go; });
        return true;
    });
    // Lets the first scan go however the test ends, before the gate goes.
    const std::unique_ptr<Hold, void (*)(Hold*)> letGo(hold.get(), [](Hold* h) { h->release(); });

    launch();
    app->folders().openFolder(first);
    ASSERT_TRUE(spinUntil([&] { return hold->reached.load(); }));
    ASSERT_TRUE(spinUntil([&] { return app->folders().busy() != nullptr; }, 2));
    const QPointer<BusySheet> sheet = app->folders().busy();

    // The sheet already up serves the second open: no second sheet comes after its delay.
    app->folders().openFolder(second);
    ASSERT_TRUE(spinUntil([&] { return held.reached(); }));
    spinFor(FolderOpener::busyDelay + 0.2);  // a negative check: the second open's timer makes no sheet
    EXPECT_EQ(app->folders().busy(), sheet);
    EXPECT_EQ(app->folders().findChildren<BusySheet*>().size(), 1);

    // The first scan now ends, superseded; its result changes nothing.
    hold->release();
    spinFor(0.2);  // a negative check: the superseded scan's end changes nothing
    ASSERT_EQ(app->folders().busy(), sheet);
    EXPECT_TRUE(sheet->panel()->isVisible());
    EXPECT_EQ(app->folders().emptyCard()->title->text(), "Opening folder...");
    EXPECT_EQ(app->folders().emptyCard()->body->text(), second);
    EXPECT_TRUE(app->panel().allEvents().empty());

    // Its Cancel stops the second scan.
    QTest::mouseClick(sheet->cancelBtn(), Qt::LeftButton);
    EXPECT_EQ(app->folders().busy(), nullptr);
    held.release();
    ASSERT_TRUE(spinUntil([&] { return app->folders().emptyCard()->title->text() == "Drop clips here"; }));
    EXPECT_TRUE(app->panel().allEvents().empty());
    EXPECT_EQ(stored(), second);
}

TEST_F(WindowTest, ThePickerOpensItsPickAndRemembersFiveFolders) {
    QTemporaryDir dir;
    QStringList folders;
    for (int i = 0; i < 6; ++i) {
        folders << dir.filePath(QString("trip %1").arg(i));
        QDir().mkpath(folders.back());
    }
    launch();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->chrome().window()));
    // Ctrl+O, the brand row's button and the empty card's each open a new picker.
    Btn* brandButton = nullptr;
    for (Btn* b : content()->findChildren<Btn*>())
        if (b->title() == "Open TeslaCam folder") brandButton = b;
    ASSERT_TRUE(brandButton);
    for (const std::function<void()>& open : std::vector<std::function<void()>>{
             [&] { QTest::keyClick(app->chrome().window(), Qt::Key_O, Qt::ControlModifier); },
             [&] { QTest::mouseClick(brandButton, Qt::LeftButton); },
             [&] { QTest::mouseClick(app->folders().emptyCard()->openBtn, Qt::LeftButton); }}) {
        const QPointer<FolderPicker> before = app->folders().picker();
        open();
        ASSERT_TRUE(app->folders().picker() && app->folders().picker() != before);
        EXPECT_TRUE(app->folders().picker()->sheet()->shown());
        app->folders().picker()->close();
    }

    for (const QString& folder : folders + QStringList{folders[2]}) {
        app->folders().chooseFolder();
        ASSERT_TRUE(app->folders().picker() && app->folders().picker()->sheet()->shown());
        app->folders().picker()->drop(QUrl::fromLocalFile(folder));
        EXPECT_FALSE(app->folders().picker()->sheet()->shown());
        EXPECT_EQ(stored(), folder);
    }
    EXPECT_EQ(Defaults::standard().stringList("recentFolders").value_or(QStringList()),
              (QStringList{folders[2], folders[5], folders[4], folders[3], folders[1]}));

    // Cancel opens nothing and remembers nothing.
    app->folders().chooseFolder();
    QTest::mouseClick(app->folders().picker()->cancelBtn(), Qt::LeftButton);
    EXPECT_FALSE(app->folders().picker()->sheet()->shown());
    EXPECT_EQ(stored(), folders[2]);
    EXPECT_EQ(Defaults::standard().stringList("recentFolders").value_or(QStringList()).size(), 5);
    spinUntil([&] { return !app->chrome().status().text().isEmpty(); });
}

TEST_F(WindowTest, CarFoldersStillInTheCloudAreNamedOnABanner) {
    QTemporaryDir dir;
    const QString root = sampleFootage(dir) + "/TeslaCam";  // the car's folders are in it
    launch();
    struct Case {
        QStringList away;
        QString text;
    };
    const std::vector<Case> cases = {
        {{"SavedClips"}, "SavedClips is still in iCloud, so its footage is not listed."},
        {{"RecentClips", "SavedClips", "SentryClips"},
         "RecentClips and SavedClips and SentryClips are still in iCloud, so their footage is not listed."},
    };
    QPointer<CutBox> first;
    for (const Case& c : cases) {
        Cloud::install(std::make_shared<AwayFolders>(c.away));
        const QPointer<CutBox> before = app->folders().noteBar();
        app->folders().openFolder(root);
        ASSERT_TRUE(spinUntil([&] { return app->folders().noteBar() && app->folders().noteBar() != before; }));
        Cloud::install(nullptr);
        const QList<QLabel*> labels = app->folders().noteBar()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0]->text(), c.text);
        if (&c == &cases.front()) first = app->folders().noteBar();
    }
    // The second banner replaced the first (hidden at once, if not deleted yet); its button opens
    // the folder that was scanned.
    EXPECT_TRUE(app->folders().noteBar()->isVisible());
    EXPECT_FALSE(first && first->isVisible());
    UrlCatcher files(QStringLiteral("file"));
    Btn* show = nullptr;
    for (Btn* b : app->folders().noteBar()->findChildren<Btn*>())
        if (b->title() == "Show in Folder") show = b;
    ASSERT_TRUE(show);
    QTest::mouseClick(show, Qt::LeftButton);
    EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile(root)});
    EXPECT_FALSE(app->folders().noteBar());
}
