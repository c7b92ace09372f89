/*
 * Tests the menu of a recording list row, from its items down to the request sent to the file
 * manager. Rows are built from the standard footage, looked up by an event's start, and handed to
 * the item builder, the popup and the path lookup. The actions are lambdas that only count or
 * record, so a test can see which item ran and with what value. The last tests cover the desktop
 * side: the D-Bus message that selects a file, and the folder opened in its place when no file
 * manager answers.
 */
#include "BrowserFixture.h"

#include "browser/RecordingList.h"
#include "browser/RowMenu.h"
#include "platform/Desktop.h"
#include "support/EventLoop.h"
#include "support/UrlCatcher.h"

#include <QFileInfo>

namespace {
// Clip rows are listed only for recordings whose id is in `expanded`, so a test that looks for a
// clip row has to pass that id.
std::vector<Row> standardRows(const QSet<QString>& expanded = {}) {
    return RecordingList::rows(Footage::standard().events, "all", {}, expanded, {});
}

// A recording and its clips share one id, so isRecording() tells them apart, and false picks the
// first clip row. A match refers into the caller's vector and dies with it; with no match the
// result is a static empty row.
const Row& rowOf(const std::vector<Row>& rows, const QString& start, bool recordingRow = true) {
    const QString id = Footage::standardEvent(start).id;
    for (const Row& row : rows)
        if (row.id == id && row.isRecording() == recordingRow) return row;
    static const Row none;
    return none;
}
}  // namespace

TEST_F(BrowserTest, RowMenuOffersOpenFavouriteAndShowInFolder) {
    std::vector<Row> rows = standardRows();
    EXPECT_TRUE(RowMenu::items(rows[0], {}).empty());  // a day header
    EXPECT_FALSE(RowMenu::show(rows[0], QPoint(10, 10), {}));

    int opened = 0, revealed = 0;
    std::vector<bool> stored;
    const RowMenu::Actions actions{[&] { ++opened; }, [&](bool fav) { stored.push_back(fav); }, [&] { ++revealed; }};
    std::vector<PopItem> items = RowMenu::items(rowOf(rows, "2024-03-01 09:15:00"), actions);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "Open");
    EXPECT_EQ(items[1].title, "Favorite");
    EXPECT_EQ(items[2].title, "Show in Folder");
    for (const PopItem& item : items) EXPECT_FALSE(item.checked || item.disabled || item.separator);
    for (PopItem& item : items) item.action();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(revealed, 1);
    // The item passes on the state to store, not the present one: the row is no favourite yet, so
    // it hands over true.
    EXPECT_EQ(stored, std::vector<bool>{true});

    RecordingList::storeFav(Footage::standardEvent("2024-03-01 12:00:00").id, true);
    // Rows are built again after storeFav so that they pick up the new flag; those made earlier
    // are snapshots.
    rows = standardRows({Footage::standardEvent("2024-03-01 12:00:00").id});
    items = RowMenu::items(rowOf(rows, "2024-03-01 12:00:00"), actions);
    EXPECT_EQ(items[1].title, "Remove from favorites");
    items[1].action();
    EXPECT_EQ(stored.back(), false);
    // A clip row of that favourite carries no flag: it offers "Favorite" and stores true.
    items = RowMenu::items(rowOf(rows, "2024-03-01 12:00:00", false), actions);
    EXPECT_EQ(items[1].title, "Favorite");
    items[1].action();
    EXPECT_EQ(stored.back(), true);

    auto window = hostWindow({400, 300});
    QPointer<PopMenu> menu = RowMenu::show(rowOf(rows, "2024-03-01 12:00:00"), window->mapToGlobal(QPoint(40, 40)), actions);
    ASSERT_TRUE(menu);
    EXPECT_EQ(PopMenu::current(), menu.data());
    menu->close();
}

TEST(RowMenuReveal, TheFirstClipsFrontFileOrAnother) {
    const std::vector<Row> rows = standardRows({Footage::standardEvent("2024-03-01 12:00:00").id});
    const EventRecord& saved = Footage::standardEvent("2024-03-01 12:00:00");
    EXPECT_EQ(RowMenu::revealPath(rowOf(rows, "2024-03-01 12:00:00")), saved.clips[0].files.at("front"));
    EXPECT_EQ(RowMenu::revealPath(rowOf(rows, "2024-03-01 12:00:00", false)), saved.clips[0].files.at("front"));
    Row row = rowOf(rows, "2024-03-01 12:00:00");
    // The row holds a pointer to a const record, so the changes are made on a copy, and each
    // reveal() wraps the copy's present state in a new shared record.
    EventRecord record = *row.event;
    auto reveal = [&] {
        row.event = std::make_shared<const EventRecord>(record);
        return RowMenu::revealPath(row);
    };
    // The clip is reduced step by step: without "front" another camera's file is taken, and with
    // no files, then no clips, there is no path at all.
    record.clips[0].files.erase("front");
    EXPECT_EQ(reveal(), saved.clips[0].files.at("back"));
    record.clips[0].files.clear();
    EXPECT_FALSE(reveal());
    record.clips.clear();
    EXPECT_FALSE(reveal());
    EXPECT_FALSE(RowMenu::revealPath(rows[0]));
}

TEST(DesktopReveal, AsksTheFileManagerToSelectTheFile) {
    // The space in the folder name shows that paths are sent as encoded URIs: "Tesla Cam" has to
    // arrive as "Tesla%20Cam".
    const QDBusMessage call = Desktop::showItemsCall({"/footage/Tesla Cam/2024-03-01_12-00-00-front.mp4"});
    EXPECT_EQ(call.service(), "org.freedesktop.FileManager1");
    EXPECT_EQ(call.path(), "/org/freedesktop/FileManager1");
    EXPECT_EQ(call.interface(), "org.freedesktop.FileManager1");
    EXPECT_EQ(call.member(), "ShowItems");
    ASSERT_EQ(call.arguments().size(), 2);
    EXPECT_EQ(call.arguments()[0].toStringList(),
              QStringList{"file:///footage/Tesla%20Cam/2024-03-01_12-00-00-front.mp4"});
    EXPECT_EQ(call.arguments()[1].toString(), "");
}

TEST(DesktopReveal, WithoutAFileManagerOpensTheFolderNeverTheFile) {
    // No session bus in the test's environment, or none with a file manager: the fallback.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    UrlCatcher files(QStringLiteral("file"));
    const QString file = Footage::standardEvent("2024-03-01 12:00:00").clips[0].files.at("front");
    Desktop::reveal({file});
    ASSERT_TRUE(spinUntil([&] { return !files.opened.isEmpty(); }, 10));
    EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absolutePath())});
    // An empty list opens nothing, so after the posted events have run the count is still the one
    // from the call before.
    Desktop::reveal({});
    spinPosted();
    EXPECT_EQ(files.opened.size(), 1);
}
