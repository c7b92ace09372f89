/*
 * Renders the browser's widgets with prepared data and saves the results as PNG files in the test
 * output directory, with a few checks beside the pictures. The sidebar test measures the standard
 * footage, hands it to a list source, tabs and calendar, and only then lays the widgets out,
 * because their heights follow from their content. The calendar test works on days of the current
 * month, and the picker test on a folder tree it builds on disk. Posted events are run before a
 * shot wherever sizes or display settle a turn later.
 */
#include "BrowserFixture.h"
#include "ListSource.h"

#include "browser/DurationProbe.h"
#include "browser/FolderPicker.h"
#include "browser/MiniCalendar.h"
#include "kit/CutBox.h"
#include "kit/Paint.h"
#include "kit/TabsFlow.h"
#include "kit/Theme.h"
#include "kit/ThinScroller.h"
#include "platform/Defaults.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>

namespace {
QString id(const QString& start) { return Footage::standardEvent(start).id; }

// A failed write fails the test but lets it go on, and the message gives the full path.
void save(const QImage& image, const QString& name) {
    const QString path = testOutputDir() + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// The sidebar as the window lays it out: "CLIPS", the tabs, the calendar and the list.
struct Sidebar {
    // Members are built in declaration order, so the window has to come first: the widgets below
    // are created inside it. The table alone starts without a parent.
    std::unique_ptr<QWidget> window = hostWindow({292, 940});
    CutBox* side = new CutBox(window.get());
    QLabel* clips = new QLabel("CLIPS", side);
    TabsFlow* tabs = new TabsFlow(side);
    MiniCalendar* calendar = new MiniCalendar(side);
    QScrollArea* scroll = new QScrollArea(side);
    ClipTable* table = new ClipTable;

    Sidebar() {
        side->setGeometry(window->rect());
        clips->setFont(Theme::head(12));
        QPalette palette = clips->palette();
        palette.setColor(QPalette::WindowText, Theme::dim);
        clips->setPalette(palette);
        tabs->spacing = 2;
        // The scroll area takes ownership of the table here and, being resizable, keeps it as wide
        // as the viewport.
        scroll->setWidget(table);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBar(new ThinScroller);
        scroll->setStyleSheet("background: transparent;");
        side->show();
        for (QWidget* w : std::initializer_list<QWidget*>{clips, tabs, calendar, scroll}) w->show();
    }
    // Stacks the widgets downwards, so tabs and calendar must be filled before the call.
    // QRect::bottom() is y + height - 1, hence the + 1 before each gap: a label at y 12 with
    // height 16 has its bottom at 27, and the tabs start at 28 + 6 = 34.
    void layOut() {
        clips->setGeometry(QRect(QPoint(14, 12), clips->sizeHint()));
        tabs->setGeometry(8, clips->geometry().bottom() + 1 + 6, 276, tabs->height());
        spinPosted();  // the tabs fix their height for their width a turn later
        // The second pass takes the height settled for a width of 276, or 30 if there is none. The
        // calendar and the list are placed from it.
        tabs->setGeometry(8, clips->geometry().bottom() + 1 + 6, 276, int(tabs->fixedHeight().value_or(30)));
        const int calTop = tabs->geometry().bottom() + 1 + 8;
        calendar->setGeometry(8, calTop, 276, int(calendar->wantedHeight()));
        const int listTop = calTop + int(calendar->wantedHeight()) + 6;
        // The list gets the height that is left, less a margin of 8 at the bottom.
        scroll->setGeometry(0, listTop, 292, side->height() - 8 - listTop);
        spinPosted();
    }
};
}  // namespace

TEST_F(BrowserTest, PictureOfTheSidebar) {
    // Declared ahead of the sidebar and so destroyed after it: the table is given a pointer to
    // this object.
    ListSource source;
    source.events = Footage::standard().events;
    DurationProbe::Batch batch;
    // Each entry is made with the index of its event, so events that yield no measurement can be
    // left out of the batch.
    for (size_t i = 0; i < source.events.size(); ++i)
        if (auto entry = DurationProbe::measure(source.events[i], i)) batch.push_back(*entry);
    DurationProbe::apply(source.events, batch);
    const QString saved = id("2024-03-01 12:00:00"), sentry = id("2024-03-01 09:15:00");
    RecordingList::storeFav(saved, true);
    source.expanded = {saved};
    // Clip 1 is opened inside the expanded recording, which puts recording, clip and camera rows
    // into one picture.
    source.expandedClips = {clipKey(saved, 1)};
    source.fsdEvents = {sentry};
    source.currentEventID = saved;
    source.loadedID = saved;
    source.loadedCount = 3;
    source.shownClip = 1;

    Sidebar bar;
    source.table = bar.table;
    bar.table->setSource(&source);
    RecordingList::fillTabs(*bar.tabs, RecordingList::tabs(source.events, source.filter), [](const QString&) {});
    bar.calendar->setDays(RecordingList::dayCounts(source.events, source.filter));
    bar.calendar->setFsdDays({"2024-03-01"});
    // The standard footage also has a recording dated today, so the month of the two recordings
    // used here is picked explicitly from the menu.
    for (PopItem& item : bar.calendar->monthMenuItems())
        if (item.title.startsWith("March 2024")) item.action();
    source.rebuild();
    bar.layOut();
    ASSERT_EQ(bar.table->selectedRow(), *RecordingList::rowOf(source.rows, saved));
    save(shot(bar.window.get(), 2), "browser-list.png");
}

TEST_F(BrowserTest, PictureOfTheCalendar) {
    auto window = hostWindow({292, 260});
    auto* calendar = new MiniCalendar(window.get());
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // Days count from 1, and values below 1 reach into the month before: in March 2024, key(2) is
    // 2 March and key(-3) is 26 February.
    auto key = [&](int day) { return MiniCalendar::key(first.addDays(day - 1)); };
    MiniCalendar::DayCounts counts{
        {key(-3), {{"Recent", 2}}},
        {key(2), {{"Saved", 2}, {"Sentry", 1}}},
        {key(5), {{"Recent", 3}, {"Clips", 1}}},
        {key(9), {{"Sentry", 2}}},
        {key(17), {{"Saved", 1}}},
        {key(24), {{"Recent", 1}, {"Saved", 1}, {"Sentry", 1}, {"Clips", 1}}},
        {MiniCalendar::key(today), {{"Recent", 1}}},
    };
    calendar->setDays(counts);
    calendar->setFsdDays({key(5), key(24)});
    calendar->setGeometry(8, 8, 276, int(calendar->wantedHeight()));
    calendar->show();
    calendar->select({key(2), key(9)});
    // Grabbing renders the calendar at its new geometry before the cell rectangles are read for
    // the mouse position.
    calendar->grab();
    for (const auto& [rect, k] : calendar->cells())
        if (k == key(17)) QTest::mouseMove(calendar, rect.center().toPoint());
    // The 16 is the offset of 8 above the calendar and the same again below it.
    window->resize(292, int(calendar->wantedHeight()) + 16);
    save(shot(window.get(), 2), "browser-calendar.png");
    // Checked after the shot, so the hover has outlasted the resize and the rendering.
    EXPECT_EQ(calendar->hoverDay(), key(17));
}

TEST_F(BrowserTest, PictureOfTheFolderPicker) {
    const QString home = QDir::homePath();
    const QString root = home + "/pictures";
    // Clip files written to exports by an earlier run must not show up in the pictures of this
    // one.
    QDir(root).removeRecursively();
    const QByteArray savedTmp = qgetenv("TMPDIR");
    QDir().mkpath(root + "/tmp");
    qputenv("TMPDIR", (root + "/tmp").toUtf8());
    for (const QString& dir : {root + "/mnt/TESLA DRIVE/TeslaCam/SavedClips", root + "/mnt/BACKUP", home + "/Videos",
                               home + "/Documents", root + "/Footage/TeslaCam/RecentClips", root + "/Footage/2024 trip",
                               root + "/Footage/Archive/RecentClips", root + "/Footage/exports"})
        QDir().mkpath(dir);
    Defaults::standard().set(FolderPicker::recentKey(), QJsonArray{root + "/Footage/TeslaCam"});

    auto window = hostWindow({1100, 720});
    const QStringList mounts{root + "/mnt/TESLA DRIVE", root + "/mnt/BACKUP"};
    // No starting folder is given here, unlike in the two pickers below. The callback holds its
    // own copy of the mount list.
    FolderPicker picker(window.get(), "Open TeslaCam folder", std::nullopt, "Open", [mounts] { return mounts; });
    picker.show();
    spinPosted();
    save(shot(window.get()), "folder-picker.png");

    FolderPicker browsing(window.get(), "Open TeslaCam folder", root + "/Footage", "Open", [mounts] { return mounts; });
    picker.close();
    browsing.show();
    spinPosted();
    save(shot(window.get()), "folder-picker-folder.png");
    // TeslaCam, 2024 trip, Archive and exports: the direct subfolders only, not the RecentClips
    // folders inside them.
    EXPECT_EQ(browsing.entries().size(), 4u);

    // Opening for writing is enough to create the files, which stay empty and are closed at the
    // end of each pass.
    for (const char* name : {"2024-03-01_12-00-00-front.mp4", "2024-03-01_12-00-00-back.mp4"}) {
        QFile clip(root + "/Footage/exports/" + name);
        ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    }
    FolderPicker clips(window.get(), "Open TeslaCam folder", root + "/Footage/exports", "Open", [mounts] { return mounts; });
    browsing.close();
    clips.show();
    spinPosted();
    save(shot(window.get()), "folder-picker-clips.png");

    for (const QString& dir : {home + "/Videos", home + "/Documents", root}) QDir(dir).removeRecursively();
    // qgetenv returns an empty value for an unset and for an empty variable alike, so both cases
    // end as unset.
    if (savedTmp.isEmpty()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTmp);
}
