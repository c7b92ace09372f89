// The start folder listed in the sidebar: day headers, tabs, the calendar of recording days, the
// first recording opened, clip lengths and self-driving marks arriving later; the calendar's day
// filter and fold, and the tabs; the row menu; the pictures of the window with its list and with the folder
// picker over it.
#include "ListFixture.h"

#include "browser/ClipTable.h"
#include "browser/EmptyCard.h"
#include "browser/EventRow.h"
#include "browser/FolderPicker.h"
#include "browser/MiniCalendar.h"
#include "browser/RowMenu.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/PopMenu.h"
#include "kit/Sheet.h"
#include "kit/TabsFlow.h"
#include "platform/Defaults.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/UrlCatcher.h"

#include <QCursor>
#include <QFileInfo>
#include <QJsonArray>
#include <QScrollArea>

namespace {
QStringList tabTitles(const NativeApp& app) {
    QStringList titles;
    for (QWidget* view : app.panel().tabsStack()->arrangedSubviews()) titles << static_cast<Btn*>(view)->title();
    return titles;
}
}  // namespace

TEST_F(ListTest, TheStartFolderIsListedByDayWithItsCalendar) {
    launchOnList();
    const EventRecord &saved = record("Saved"), &clips = record("Clips"), &sentry = record("Sentry");

    // One header a day, newest first; the newest recording is picked and plays.
    std::vector<QString> layout;
    for (const Row& row : app->panel().rows()) layout.push_back(row.header ? row.title : row.event->kind);
    EXPECT_EQ(layout, (std::vector<QString>{"2024-05-02", "Saved", "Clips", "2024-05-01", "Sentry"}));
    EXPECT_EQ(app->panel().table()->selectedRow(), rowOf(*app, saved.id));
    EXPECT_EQ(app->screen().currentEventID(), saved.id);
    EXPECT_FALSE(app->folders().emptyCard()->isVisible());
    EXPECT_EQ(tabTitles(*app), (QStringList{"All 3", "Sentry", "Saved", "Clips"}));

    // The calendar shows May 2024 between the tabs and the list, as high as it wants to be.
    ASSERT_TRUE(app->panel().calendar()->isVisible());
    EXPECT_EQ(app->panel().calendar()->month(), QDate(2024, 5, 1));
    EXPECT_EQ(app->panel().calendar()->days(), (std::map<QString, int>{{"2024-05-01", 1}, {"2024-05-02", 2}}));
    EXPECT_EQ(app->chrome().calHeightC(), app->panel().calendar()->wantedHeight());
    EXPECT_EQ(app->panel().calendar()->height(), int(app->panel().calendar()->wantedHeight()));
    EXPECT_EQ(app->panel().calendar()->geometry().top(), app->panel().tabsStack()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(app->panel().listScroll()->geometry().top(), app->panel().calendar()->geometry().bottom() + 1 + 6);
    EXPECT_EQ(app->panel().listScroll()->geometry().bottom() + 1, app->chrome().sideView()->height() - 8);

    // Exact lengths replace the estimates; the days scan marks the self-driving recording.
    ASSERT_TRUE(spinUntil([&] {
        return app->panel().rows()[size_t(rowOf(*app, saved.id))].detail == "Saved · 2 clips · 0:02 of footage";
    })) << app->panel().rows()[size_t(rowOf(*app, saved.id))].detail.toStdString();
    EXPECT_EQ(app->panel().rows()[size_t(rowOf(*app, clips.id))].detail, "0:01");
    EXPECT_EQ(app->panel().rows()[size_t(rowOf(*app, sentry.id))].detail, "Sentry · 0:01");
    ASSERT_TRUE(spinUntil([&] { return app->panel().fsdEvents().contains(saved.id); }, 20));
    EXPECT_EQ(app->panel().fsdEvents(), QSet<QString>{saved.id});
    EXPECT_EQ(app->panel().calendar()->fsdDays(), QSet<QString>{"2024-05-02"});
    auto* savedRow = dynamic_cast<EventRow*>(app->panel().table()->rowView(rowOf(*app, saved.id)));
    ASSERT_TRUE(savedRow);
    EXPECT_TRUE(savedRow->fsd());
    EXPECT_EQ(app->panel().table()->selectedRow(), rowOf(*app, saved.id));  // the rebuilds kept it
    EXPECT_EQ(app->screen().loadedID(), saved.id);                          // and did not reopen it

    spinPosted();
    app->chrome().window()->grab().save(testOutputDir() + "/window-list.png");
}

TEST_F(ListTest, TheCalendarAndTheTabsFilterTheList) {
    launchOnList();
    const EventRecord& sentry = record("Sentry");
    const qreal open = app->panel().calendar()->wantedHeight();
    app->panel().calendar()->select({"2024-05-01"});
    ASSERT_EQ(app->panel().rows().size(), 2u);
    EXPECT_EQ(app->panel().rows()[1].id, sentry.id);
    // The recording shown stays on screen; its row is gone from the list.
    EXPECT_EQ(app->panel().table()->selectedRow(), -1);
    EXPECT_EQ(app->screen().loadedID(), record("Saved").id);

    // Folding to the header gives the list the room.
    app->panel().calendar()->grab();  // the hit areas come from the drawing
    QTest::mouseClick(app->panel().calendar(), Qt::LeftButton, {},
                      app->panel().calendar()->foldRect().center().toPoint());
    EXPECT_EQ(app->chrome().calHeightC(), 32);
    EXPECT_EQ(app->panel().calendar()->height(), 32);
    EXPECT_EQ(app->panel().listScroll()->geometry().top(), app->panel().calendar()->geometry().bottom() + 1 + 6);
    QTest::mouseClick(app->panel().calendar(), Qt::LeftButton, {},
                      app->panel().calendar()->foldRect().center().toPoint());
    EXPECT_EQ(app->chrome().calHeightC(), open);

    app->panel().calendar()->clearSelection();
    EXPECT_EQ(app->panel().rows().size(), 5u);

    // A tab lists its kind, and the calendar counts only what it lists.
    Btn* saved = nullptr;
    for (QWidget* view : app->panel().tabsStack()->arrangedSubviews())
        if (static_cast<Btn*>(view)->title() == "Saved") saved = static_cast<Btn*>(view);
    ASSERT_TRUE(saved);
    QTest::mouseClick(saved, Qt::LeftButton);
    EXPECT_EQ(app->panel().filter(), "Saved");
    EXPECT_EQ(tabTitles(*app), (QStringList{"All", "Sentry", "Saved 1", "Clips"}));
    ASSERT_EQ(app->panel().rows().size(), 2u);
    EXPECT_EQ(app->panel().rows()[1].id, record("Saved").id);
    EXPECT_EQ(app->panel().calendar()->days(), (std::map<QString, int>{{"2024-05-02", 1}}));
    EXPECT_EQ(app->panel().table()->selectedRow(), 1);  // the recording shown is listed again
}

TEST_F(ListTest, PictureOfTheFolderPickerOverTheWindow) {
    launchOnList();
    Defaults::standard().set(FolderPicker::recentKey(), QJsonArray{root});
    app->folders().chooseFolder();
    ASSERT_TRUE(app->folders().picker());
    EXPECT_EQ(app->folders().picker()->heading(), "Open TeslaCam folder");
    EXPECT_EQ(app->folders().picker()->chooseBtn()->title(), "Open");
    EXPECT_FALSE(app->folders().picker()->dir());  // the folder opened last lies in the temporary folder
    ASSERT_TRUE(app->folders().picker()->sheet()->shown());
    spinPosted();
    app->chrome().window()->grab().save(testOutputDir() + "/window-picker.png");

    // The next one replaces it.
    const QPointer<FolderPicker> first = app->folders().picker();
    app->folders().chooseFolder();
    EXPECT_NE(app->folders().picker(), first);
    EXPECT_FALSE(first && first->sheet()->shown());
    EXPECT_TRUE(app->folders().picker()->sheet()->shown());
    app->folders().picker()->close();
    Defaults::standard().remove(FolderPicker::recentKey());
}

namespace {
// Opens the row's menu with a right click and clicks its entry.
void pick(NativeApp& app, int row, int entry, const QString& title) {
    app.panel().table()->scrollRowToVisible(row);
    const QPoint centre = app.panel().table()->rectOfRow(row).center();
    QCursor::setPos(app.panel().table()->mapToGlobal(centre));  // the menu opens at the pointer
    QTest::mouseClick(app.panel().table(), Qt::RightButton, {}, centre);
    ASSERT_TRUE(PopMenu::current());
    const auto rows = PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(RowMenu::items(app.panel().rows()[size_t(row)], {})[size_t(entry)].title, title);
    QTest::mouseClick(rows[entry], Qt::LeftButton);
    EXPECT_FALSE(PopMenu::current());
}
}  // namespace

TEST_F(ListTest, TheRowMenuOpensFavoursAndShowsTheFootage) {
    launchOnList();
    const EventRecord &saved = record("Saved"), &clips = record("Clips"), &sentry = record("Sentry");
    QTest::mouseClick(app->panel().table(), Qt::RightButton, {}, app->panel().table()->rectOfRow(0).center());
    EXPECT_FALSE(PopMenu::current());  // a day header has none

    // Marking another recording a favourite selects its row without opening it.
    const int opens = app->screen().loadToken();
    pick(*app, rowOf(*app, clips.id), 1, "Favorite");
    EXPECT_TRUE(RecordingsPanel::isFav(clips.id));
    EXPECT_EQ(app->panel().table()->selectedRow(), rowOf(*app, clips.id));
    EXPECT_EQ(app->screen().loadToken(), opens);
    EXPECT_EQ(app->screen().loadedID(), saved.id);
    EXPECT_EQ(tabTitles(*app), (QStringList{"All 3", "\u2605 1", "Sentry", "Saved", "Clips"}));
    pick(*app, rowOf(*app, clips.id), 1, "Remove from favorites");
    EXPECT_FALSE(RecordingsPanel::isFav(clips.id));
    EXPECT_EQ(tabTitles(*app), (QStringList{"All 3", "Sentry", "Saved", "Clips"}));

    // The row the list selected by itself still opens: from its menu, or by a click.
    ASSERT_EQ(app->panel().table()->selectedRow(), rowOf(*app, clips.id));
    pick(*app, rowOf(*app, clips.id), 0, "Open");
    ASSERT_TRUE(waitPlaying(*app, clips.id));
    pick(*app, rowOf(*app, saved.id), 1, "Favorite");
    EXPECT_EQ(app->panel().table()->selectedRow(), rowOf(*app, saved.id));
    EXPECT_EQ(app->screen().loadedID(), clips.id);
    clickRow(*app, rowOf(*app, saved.id));
    ASSERT_TRUE(waitPlaying(*app, saved.id));
    // Pressing the row of the recording shown opens nothing again.
    const int shown = app->screen().loadToken();
    clickRow(*app, rowOf(*app, saved.id));
    EXPECT_EQ(app->screen().loadToken(), shown);
    pick(*app, rowOf(*app, saved.id), 1, "Remove from favorites");

    // "Show in Folder" selects the first clip's front file; with no file manager on the bus the
    // folder opens, never the clip.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    UrlCatcher files(QStringLiteral("file"));
    pick(*app, rowOf(*app, sentry.id), 2, "Show in Folder");
    ASSERT_TRUE(spinUntil([&] { return !files.opened.isEmpty(); }, 10));
    EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(sentry.clips[0].files.at("front")).path())});

    // "Open" picks the row, which opens its recording.
    pick(*app, rowOf(*app, sentry.id), 0, "Open");
    EXPECT_EQ(app->panel().table()->selectedRow(), rowOf(*app, sentry.id));
    ASSERT_TRUE(waitPlaying(*app, sentry.id));
}
