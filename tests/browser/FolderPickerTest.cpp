/*
 * Drives the folder picker against real folders, in its two states: the list of places, where
 * dir() is empty, and the sub-folders of one folder. The Picker fixture prepares the home, TMPDIR
 * and a host window, and open() makes a picker whose choices land in picked and whose drives come
 * from mounts. Tests act by clicks, keys and drops, then read the picker's path, rows and hint.
 * The recent folders live in the stored defaults, so a pick made in one picker is seen by the next
 * one opened.
 */
#include "BrowserFixture.h"

#include "browser/FolderPicker.h"
#include "browser/FolderRows.h"
#include "kit/Btn.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QJsonArray>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>

namespace {
// ASSERT_TRUE returns only from this helper, which must be void for that. A failure marks the test
// as failed, but the test body runs on.
void makeDir(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }
// Opening for writing creates an empty file, closed when file goes out of scope. With no content
// to look at, a clip in these tests counts as a video by its name.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList names(const std::vector<FolderPicker::Entry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.name;
    return out;
}

// Folders under the test's home; the temporary folder moved inside it, so the home itself is not
// "temporary" to the picker.
class Picker : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        savedTmp = qgetenv("TMPDIR");
        root = QDir::homePath() + "/picker";
        // Removes what an interrupted run may have left, since several tests compare whole
        // listings.
        QDir(root).removeRecursively();
        makeDir(root + "/tmp");
        // Set before a test can open a picker, so that root/tmp counts as the temporary folder and
        // the rest of root does not.
        qputenv("TMPDIR", (root + "/tmp").toUtf8());
        // Tests expect these two by name among the places. TearDown removes them with all they
        // hold, so the home has to be one that belongs to the tests.
        for (const char* name : {"Videos", "Documents"}) makeDir(QDir::homePath() + "/" + name);
        window = hostWindow({1000, 700});
    }
    void TearDown() override {
        // Pickers are locals of the test bodies and are gone by now. The window follows before the
        // folders and TMPDIR change, and the base class is torn down last, the reverse of SetUp.
        window.reset();
        for (const char* name : {"Videos", "Documents"}) QDir(QDir::homePath() + "/" + name).removeRecursively();
        QDir(root).removeRecursively();
        // qgetenv gives an empty array both for an unset variable and for an empty one, so both
        // end up unset.
        if (savedTmp.isEmpty()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", savedTmp);
        BrowserTest::TearDown();
    }
    // Without a start folder the picker shows the places. The drives are asked for through a
    // lambda that reads mounts, so a test fills mounts before it calls this. The caller owns the
    // result: in a statement such as open()->drop(url) the picker lives only until the end of that
    // statement.
    std::unique_ptr<FolderPicker> open(std::optional<QString> start = std::nullopt) {
        auto picker = std::make_unique<FolderPicker>(window.get(), "Open TeslaCam folder", start, "Open",
                                                     [this] { return mounts; });
        picker->onPick = [this](const QString& path) { picked << path; };
        picker->show();
        return picker;
    }
    static void setRecent(const QStringList& paths) {
        Defaults::standard().set(FolderPicker::recentKey(), QJsonArray::fromStringList(paths));
    }
    // The "<unset>" entry tells a list that was never stored from one stored empty.
    static QStringList recent() {
        return Defaults::standard().stringList(FolderPicker::recentKey()).value_or(QStringList{"<unset>"});
    }
    // Gives the first row with that name. A missing one is recorded as a failure here and returns
    // -1; the test goes on.
    int rowNamed(const FolderPicker& picker, const QString& name) {
        for (size_t i = 0; i < picker.entries().size(); ++i)
            if (picker.entries()[i].name == name) return int(i);
        ADD_FAILURE() << "no row " << name.toStdString();
        return -1;
    }
    void doubleClick(FolderPicker& picker, const QString& name) {
        const int row = rowNamed(picker, name);
        QTest::mouseDClick(picker.table(), Qt::LeftButton, {}, picker.table()->rectOfRow(row).center());
    }
    // Returns null without recording a failure, because one test checks that a button is absent.
    // Callers that need the button assert it themselves.
    Btn* sideButton(FolderPicker& picker, const QString& title) {
        for (Btn* b : picker.side()->findChildren<Btn*>())
            if (b->title() == title) return b;
        return nullptr;
    }

    // TMPDIR as it was before SetUp.
    QByteArray savedTmp;
    QString root;
    QStringList mounts;  // the drives' mount points the pickers see
    // Parent handed to each picker, so it must outlive them.
    std::unique_ptr<QWidget> window;
    // Paths given to onPick, oldest first, from all the pickers of one test together.
    QStringList picked;
};
}  // namespace

TEST_F(Picker, PlacesListFootageDrivesRecentFoldersDrivesThenHome) {
    for (const char* name : {"USB", "Other", ".hidden", "Data", "Zentrel 1.0", "Macintosh HD"}) makeDir(root + "/mnt/" + name);
    makeDir(root + "/mnt/USB/TeslaCam");
    makeDir(root + "/Footage/TeslaCam");
    QStringList points;
    for (const char* name : {"USB", "Other", ".hidden", "Data", "Zentrel 1.0", "Macintosh HD"}) points << root + "/mnt/" + name;
    // All six are plain folders made the same way, so the names decide: the hidden one, "Data",
    // "Zentrel 1.0" and "Macintosh HD" are dropped, and the other two keep their order.
    const QStringList drives = FolderPicker::drives(points);
    EXPECT_EQ(drives, (QStringList{root + "/mnt/USB", root + "/mnt/Other"}));

    // Of the three stored paths only the first becomes a "Recent" row. /gone does not exist, and
    // the TeslaCam folder on USB is already listed as that drive, so it must not show twice.
    setRecent({root + "/Footage/TeslaCam", root + "/gone", root + "/mnt/USB/TeslaCam"});
    const std::vector<FolderPicker::Entry> places = FolderPicker::places(drives);
    EXPECT_EQ(names(places), (QStringList{"USB", "Footage / TeslaCam", "Other", "Computer", "Videos", "Documents", "Home"}));
    // A drive with a TeslaCam folder points to that folder, while its row keeps the drive's own
    // name. A drive without one, such as Other below, points to its mount point.
    EXPECT_EQ(places[0].url, QUrl::fromLocalFile(root + "/mnt/USB/TeslaCam"));
    EXPECT_TRUE(places[0].isTeslaCam);
    EXPECT_EQ(places[0].note, "TeslaCam footage");
    EXPECT_TRUE(places[1].isTeslaCam);
    EXPECT_EQ(places[1].note, "Recent");
    EXPECT_FALSE(places[2].isTeslaCam);
    EXPECT_EQ(places[2].note, "Drive");
    EXPECT_EQ(places[2].url, QUrl::fromLocalFile(root + "/mnt/Other"));
    EXPECT_EQ(places[3].url, QUrl::fromLocalFile("/"));  // footage outside home and the drives
    EXPECT_EQ(places[3].note, "Drive");
    EXPECT_FALSE(places[4].note);
    EXPECT_EQ(places[6].url, QUrl::fromLocalFile(QDir::homePath()));

    // Going back leads to the places from the top of a place: the root, the home or a drive's
    // mount point. DCIM is one level below a mount point, so from there Back goes to the parent
    // instead.
    EXPECT_TRUE(FolderPicker::backToPlaces("/", drives));
    EXPECT_TRUE(FolderPicker::backToPlaces(QDir::homePath(), drives));
    EXPECT_TRUE(FolderPicker::backToPlaces(root + "/mnt/Other", drives));
    EXPECT_FALSE(FolderPicker::backToPlaces(root + "/mnt/Other/DCIM", drives));
    // The home part of a path becomes "~", so home/picker/Footage reads ~/picker/Footage. A path
    // outside the home stays whole.
    EXPECT_EQ(FolderPicker::abbreviated(root + "/Footage"), "~/picker/Footage");
    EXPECT_EQ(FolderPicker::abbreviated("/usr"), "/usr");
}

TEST_F(Picker, PlacesSheetAndItsSidebar) {
    makeDir(root + "/Footage/TeslaCam");
    makeDir(root + "/tmp/Unpacked/TeslaCam");
    setRecent({root + "/Footage/TeslaCam", root + "/tmp/Unpacked/TeslaCam"});
    auto picker = open();
    EXPECT_TRUE(picker->sheet()->shown());
    EXPECT_EQ(picker->panel()->size(), QSize(760, 520));
    // An empty dir() means the places are showing. There is no folder to open or to climb from, so
    // the choose button is disabled and the up button hidden.
    EXPECT_FALSE(picker->dir());
    EXPECT_EQ(picker->pathText(), "Drop a folder or clip here, or pick one");
    EXPECT_FALSE(picker->chooseBtn()->enabled());
    EXPECT_TRUE(picker->upBtn()->isHidden());
    EXPECT_EQ(picker->hintText(), "");
    const QStringList listed = names(picker->entries());
    EXPECT_TRUE(listed.contains("Footage / TeslaCam"));
    EXPECT_TRUE(listed.contains("Unpacked / TeslaCam"));
    EXPECT_EQ(listed.mid(listed.size() - 3), (QStringList{"Videos", "Documents", "Home"}));

    // The sidebar leaves out places in the temporary folder; its buttons always enter.
    EXPECT_FALSE(sideButton(*picker, "Unpacked / TeslaCam"));
    Btn* footage = sideButton(*picker, "Footage / TeslaCam");
    ASSERT_TRUE(footage);
    // A recent footage folder gets the normal style; a drive with footage gets the primary one, as
    // the next test shows.
    EXPECT_EQ(footage->style(), Btn::Style::normal);
    EXPECT_EQ(footage->width(), 180);
    QTest::mouseClick(footage, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(picker->dir(), QUrl::fromLocalFile(root + "/Footage/TeslaCam"));
    // Entering from the sidebar must not count as a pick, even for a footage folder.
    EXPECT_TRUE(picked.isEmpty());

    // The computer's own disk is browsed from the root; Back from there shows the places.
    QTest::mouseClick(sideButton(*picker, "Computer"), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(picker->dir(), QUrl::fromLocalFile("/"));
    // Lists the real root of the machine, so this relies on a system that has /usr.
    EXPECT_TRUE(names(picker->entries()).contains("usr"));
    QTest::mouseClick(picker->upBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(picker->dir());

    // In the list, a footage folder is picked on a double click, and remembered first.
    QTest::mouseClick(sideButton(*picker, "Home"), Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseClick(picker->upBtn(), Qt::LeftButton, {}, QPoint(10, 10));  // Home: back to the places
    EXPECT_FALSE(picker->dir());
    doubleClick(*picker, "Unpacked / TeslaCam");
    EXPECT_EQ(picked, QStringList{root + "/tmp/Unpacked/TeslaCam"});
    EXPECT_FALSE(picker->sheet()->shown());
    // Unpacked was stored second and moves to the front without being added twice. A folder in the
    // temporary folder is remembered too, though the sidebar leaves it out.
    EXPECT_EQ(recent(), (QStringList{root + "/tmp/Unpacked/TeslaCam", root + "/Footage/TeslaCam"}));
}

TEST_F(Picker, ADriveWithFootageIsPickedFromTheListAndEnteredFromTheSidebar) {
    makeDir(root + "/mnt/TESLA DRIVE/TeslaCam/RecentClips");
    makeDir(root + "/mnt/Other");
    // The hidden mount point is never created; the checks below concern the first two rows only.
    mounts = {root + "/mnt/TESLA DRIVE", root + "/mnt/Other", root + "/mnt/.trash"};
    auto picker = open();
    EXPECT_EQ(names(picker->entries()).mid(0, 2), (QStringList{"TESLA DRIVE", "Other"}));
    // The sidebar adds "(TeslaCam)" to the title, while the row in the list carries the bare drive
    // name. Both lead to the TeslaCam folder on the drive.
    Btn* drive = sideButton(*picker, "TESLA DRIVE (TeslaCam)");
    ASSERT_TRUE(drive);
    EXPECT_EQ(drive->style(), Btn::Style::primary);
    QTest::mouseClick(drive, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(picker->dir(), QUrl::fromLocalFile(root + "/mnt/TESLA DRIVE/TeslaCam"));
    EXPECT_EQ(names(picker->entries()), QStringList{"RecentClips"});
    // Back from a drive's top folder shows the places, not the folder the drive is mounted in.
    QTest::mouseClick(sideButton(*picker, "Other"), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(picker->dir(), QUrl::fromLocalFile(root + "/mnt/Other"));
    QTest::mouseClick(picker->upBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(picker->dir());
    doubleClick(*picker, "TESLA DRIVE");
    // The pick is the footage folder, not the mount point that the row is named after.
    EXPECT_EQ(picked, QStringList{root + "/mnt/TESLA DRIVE/TeslaCam"});
}

TEST_F(Picker, BrowsingListsSubFoldersInTheFileManagersOrder) {
    const QString folder = root + "/Browse";
    // The names separate the possible orders. Comparing plain characters would put B2 before a,
    // and ignoring case alone would put b10 before B2. Expected is a, B2, b10: case is ignored and
    // digits compare as numbers, 2 before 10.
    for (const char* name : {"b10", "B2", "a", ".hidden", "TeslaCam", "Cam/RecentClips", "Car/SavedClips"}) makeDir(folder + "/" + name);
    for (const char* name : {"x.mp4", "Y.MP4", ".z.mp4", "notes.txt"}) touch(folder + "/" + name);
    auto picker = open(folder);
    EXPECT_EQ(picker->dir(), QUrl::fromLocalFile(folder));
    EXPECT_EQ(picker->pathText(), "~/picker/Browse");
    EXPECT_TRUE(picker->chooseBtn()->enabled());
    EXPECT_FALSE(picker->upBtn()->isHidden());
    EXPECT_EQ(names(picker->entries()), (QStringList{"a", "B2", "b10", "Cam", "Car", "TeslaCam"}));
    EXPECT_TRUE(picker->entries()[3].isTeslaCam);   // it holds RecentClips
    // Car holds only SavedClips, which does not mark it as footage. The empty TeslaCam folder
    // below is marked by its name alone.
    EXPECT_FALSE(picker->entries()[4].isTeslaCam);
    EXPECT_TRUE(picker->entries()[5].isTeslaCam);
    // Clips are present, but the hint stays empty as long as there are sub-folders to list.
    EXPECT_EQ(picker->hintText(), "");
    // x.mp4 and Y.MP4 count, so the case of the extension does not matter. The hidden .z.mp4 and
    // the text file are left out.
    EXPECT_EQ(FolderPicker::listing(folder).videos, 2);

    // A double click enters a folder, or picks car footage.
    doubleClick(*picker, "a");
    EXPECT_EQ(picker->dir(), QUrl::fromLocalFile(folder + "/a"));
    EXPECT_EQ(picker->hintText(), "No folders or clips here.\nPick a place on the left.");
    EXPECT_TRUE(picker->entries().empty());
    QTest::mouseClick(picker->upBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(picker->dir(), QUrl::fromLocalFile(folder));
    doubleClick(*picker, "Cam");
    // A footage folder is picked straight from its parent's list, without being entered first.
    EXPECT_EQ(picked, QStringList{folder + "/Cam"});
}

// A folder entered from far down a long list shows its own list from the top.
TEST_F(Picker, AnEnteredFolderStartsAtTheTopOfItsList) {
    const QString folder = root + "/Long";
    for (int i = 0; i < 60; ++i) {
        // Two digits with a leading zero give f00 to f59, so f59 is the last row. The next line
        // puts 60 folders into f59 as well, which makes both lists need scrolling.
        makeDir(folder + QString("/f%1").arg(i, 2, 10, QChar('0')));
        makeDir(folder + QString("/f59/g%1").arg(i, 2, 10, QChar('0')));
    }
    auto picker = open(folder);
    QScrollBar* scroller = picker->panel()->findChild<QScrollArea*>()->verticalScrollBar();
    // Without a scroll range the value would be 0 in any case and the test would prove nothing.
    ASSERT_GT(scroller->maximum(), 0);
    scroller->setValue(scroller->maximum());
    const int last = rowNamed(*picker, "f59");
    QTest::mouseDClick(picker->table(), Qt::LeftButton, {}, picker->table()->rectOfRow(last).center());
    ASSERT_EQ(picker->dir(), QUrl::fromLocalFile(folder + "/f59"));
    ASSERT_GT(scroller->maximum(), 0);  // as long a list: nothing clamps it to its top but the picker
    EXPECT_EQ(scroller->value(), 0);
}

TEST_F(Picker, AFolderOfClipsOffersToOpenThem) {
    const QString folder = root + "/Clips";
    makeDir(folder);
    for (const char* name : {"2024-03-01_12-00-00-front.mp4", "2024-03-01_12-00-00-back.mp4", "2024-03-01_12-01-00-front.MP4",
                             ".2024-03-01_12-02-00-front.mp4"})
        touch(folder + "/" + name);
    auto picker = open(folder);
    EXPECT_TRUE(picker->entries().empty());
    EXPECT_TRUE(picker->chooseBtn()->enabled());
    // The count is of files, not of moments: front and back of 12-00-00 count separately, the
    // 12-01-00 clip with its upper-case extension makes three, and the hidden file is skipped.
    EXPECT_EQ(picker->hintText(), "3 video files here.\nPress Open to load them.");
    QTest::mouseClick(picker->chooseBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    // Choosing picks the folder that is showing, not the clips in it.
    EXPECT_EQ(picked, QStringList{folder});
    EXPECT_EQ(recent(), QStringList{folder});
}

TEST_F(Picker, StartFolderRules) {
    makeDir(root + "/tmp/Scratch");
    EXPECT_FALSE(open(root + "/tmp/Scratch")->dir());  // the temporary folder: the places
    // A start folder that does not exist falls back to the places as well.
    EXPECT_FALSE(open(root + "/missing")->dir());
    // root contains the temporary folder but is not inside it, so it is kept as the start.
    EXPECT_EQ(open(root)->dir(), QUrl::fromLocalFile(root));
    // Back climbs to the parent, and from Home to the places; "/" leads to the places too.
    auto picker = open(QDir::homePath() + "/Videos");
    QTest::mouseClick(picker->upBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(picker->dir(), QUrl::fromLocalFile(QDir::homePath()));
    QTest::mouseClick(picker->upBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(picker->dir());
    auto top = open("/usr");
    QTest::mouseClick(top->upBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(top->dir(), QUrl::fromLocalFile("/"));
    EXPECT_EQ(top->pathText(), "/");
    QTest::mouseClick(top->upBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(top->dir());
}

TEST_F(Picker, RecentFoldersKeepFiveNewestFirst) {
    EXPECT_EQ(FolderPicker::remembered({}, "/a"), QStringList{"/a"});
    QStringList list;
    // Newest goes first and a repeat moves up: [/a], then [/b, /a], then [/a, /b].
    for (const char* p : {"/a", "/b", "/a"}) list = FolderPicker::remembered(list, p);
    EXPECT_EQ(list, (QStringList{"/a", "/b"}));
    // After /c, /d and /e the list is full with /e, /d, /c, /a, /b. Adding /f pushes out the
    // oldest, /b.
    for (const char* p : {"/c", "/d", "/e", "/f"}) list = FolderPicker::remembered(list, p);
    EXPECT_EQ(list, (QStringList{"/f", "/e", "/d", "/c", "/a"}));

    // Every pick rewrites the stored list; Cancel and Escape leave it.
    for (int i = 0; i < 6; ++i) makeDir(root + "/F" + QString::number(i));
    // Each round opens a new picker that ends with the statement, so the order can only come from
    // the stored list. Six picks go in and F0, the oldest, falls out.
    for (int i = 0; i < 6; ++i) open()->drop(QUrl::fromLocalFile(root + "/F" + QString::number(i)));
    EXPECT_EQ(recent(), (QStringList{root + "/F5", root + "/F4", root + "/F3", root + "/F2", root + "/F1"}));
    auto picker = open();
    // Drops the six picks made above, so that an empty list proves Cancel picked nothing.
    picked.clear();
    QTest::mouseClick(picker->cancelBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(picker->sheet()->shown());
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(recent().size(), 5);
    EXPECT_EQ(recent().front(), root + "/F5");
    // Escape reaches the sheet from the list too, once a click has given the list the focus.
    for (bool onList : {false, true}) {
        // The new picker is made before the assignment destroys the one from the round before.
        picker = open();
        if (onList) QTest::mouseClick(picker->table(), Qt::LeftButton, {}, picker->table()->rectOfRow(0).center());
        // The key goes to the widget that really has the focus, as a typed key would. The check
        // below makes sure that it is in this picker's panel.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(picker->panel()->isAncestorOf(focus) || focus == picker->panel());
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(picker->sheet()->shown()) << onList;
    }
    EXPECT_TRUE(picked.isEmpty());
    EXPECT_EQ(recent().front(), root + "/F5");
}

TEST_F(Picker, DropsPickAFolderOrTheFoldersOfAFile) {
    makeDir(root + "/Dropped/Cam");
    touch(root + "/Dropped/clip.mp4");
    auto picker = open();
    auto* drop = picker->panel()->findChild<PickerDrop*>();
    ASSERT_TRUE(drop);

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(drop, &enter);
    // Text is accepted at entry and refused only at the drop, so the refusal has to end the hover
    // too.
    EXPECT_TRUE(drop->over());
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent refused(QPointF(100, 100), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(drop, &refused);
    EXPECT_FALSE(drop->over());
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(picked.isEmpty());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(root + "/Dropped/clip.mp4"), QUrl::fromLocalFile(root + "/Dropped/Cam")});
    QDragEnterEvent passing(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(drop, &passing);
    EXPECT_TRUE(drop->over());
    QDragLeaveEvent leave;
    QApplication::sendEvent(drop, &leave);
    EXPECT_FALSE(drop->over());
    // The leave ended the drag, so a new entry is needed before a drop can reach the view.
    QDragEnterEvent again(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(drop, &again);
    QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &files, Qt::LeftButton, {});
    QApplication::sendEvent(drop, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_EQ(picked, QStringList{root + "/Dropped"});  // the clip's folder; the second item is ignored

    open()->drop(QUrl::fromLocalFile(root + "/Dropped/Cam"));
    // Nothing exists at this path, yet it is handled like a file: its parent folder is picked.
    open()->drop(QUrl::fromLocalFile(root + "/Dropped/nothing-here.mp4"));
    EXPECT_EQ(picked, (QStringList{root + "/Dropped", root + "/Dropped/Cam", root + "/Dropped"}));
}

TEST_F(Picker, RowsDrawTheirIconAndBadge) {
    // The arguments are the name, the footage flag and an optional note. The flag gives the badge
    // "TeslaCam", a note without the flag gives its own text, and neither gives no badge.
    FolderRow tesla("TeslaCam", true, std::nullopt), plain("Docs", false, std::nullopt), drive("USB", false, "Drive");
    EXPECT_EQ(tesla.badge(), "TeslaCam");
    EXPECT_FALSE(plain.badge());
    EXPECT_EQ(drive.badge(), "Drive");
    // The rows have no parent or layout here, so they need a size before they are drawn. At a
    // height of 32, y 16 is the middle, where the icon is sampled for its colour.
    for (FolderRow* row : {&tesla, &plain}) row->resize(400, 32);
    EXPECT_TRUE(near(shot(&tesla).pixelColor(20, 16), Theme::accent));
    EXPECT_TRUE(near(shot(&plain).pixelColor(20, 16), Theme::dim));
}
