// The saved card: its message per kind, replacing a card, leaving by Escape (once), by a press
// outside the panel, by 10 s without the pointer on the panel (the count held while it is there),
// "Show in Folder", and Reduce Motion.
#include "exporter/SavedCard.h"

#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/MarkView.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/UrlCatcher.h"

#include <gtest/gtest.h>

#include <QGraphicsEffect>
#include <QLabel>
#include <QTest>

namespace {
QList<SavedCard*> cardsOn(QWidget* content) { return content->findChildren<SavedCard*>(QString(), Qt::FindDirectChildrenOnly); }

void ticks(SavedCard* card, int n) {
    for (int i = 0; i < n && !card->leaving(); ++i) card->tick();
}
}  // namespace

TEST(SavedCard, KindOfTheFile) {
    for (auto [path, kind] : std::vector<std::pair<QString, QString>>{
             {"/a/b.gif", "GIF"}, {"/a/b.png", "photo"}, {"/a/b.mp4", "video"}, {"/a/b.GIF", "video"}, {"/a/b", "video"}})
        EXPECT_EQ(SavedCard::kindOf(path), kind) << path.toStdString();
    auto host = hostWindow({1000, 700});
    SavedCard* card = SavedCard::show("/x/Zentrel clip.png", host.get());
    QStringList texts;
    for (QLabel* label : card->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("SAVED"));
    EXPECT_TRUE(texts.contains("Your photo is ready."));
    EXPECT_TRUE(card->card()->geometry().center().x() - 500 <= 1);
    EXPECT_EQ(card->card()->width(), 440);
}

TEST(SavedCard, ReplacedAtOnceAndLeavingOnce) {
    auto host = hostWindow({1000, 700});
    EXPECT_FALSE(SavedCard::dismiss(host.get()));
    SavedCard::show("/x/a.mp4", host.get());
    SavedCard* second = SavedCard::show("/x/b.mp4", host.get());
    EXPECT_EQ(cardsOn(host.get()), QList<SavedCard*>{second});  // the first gone without a fade
    EXPECT_TRUE(SavedCard::dismiss(host.get()));
    EXPECT_FALSE(SavedCard::dismiss(host.get()));
    EXPECT_TRUE(spinUntil([&] { return cardsOn(host.get()).isEmpty(); }));

    // A press inside the panel keeps it; one outside takes it away.
    SavedCard* card = SavedCard::show("/x/c.mp4", host.get());
    QTest::mouseClick(card, Qt::LeftButton, {}, card->card()->geometry().center() + QPoint(0, -40));
    EXPECT_FALSE(card->leaving());
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(card->leaving());
}

TEST(SavedCard, LeavesAfterTenSecondsOffThePanel) {
    auto host = hostWindow({1000, 700});
    SavedCard* card = SavedCard::show("/x/a.mp4", host.get());
    ticks(card, 299);
    EXPECT_FALSE(card->leaving());
    ticks(card, 2);
    EXPECT_TRUE(card->leaving());

    // The pointer on the panel holds the count; leaving it after 8 s gives 4 s more.
    card = SavedCard::show("/x/b.mp4", host.get());
    ticks(card, 240);
    card->card()->onPointer(true);
    ticks(card, 600);
    EXPECT_FALSE(card->leaving());
    card->card()->onPointer(false);
    EXPECT_NEAR(card->age(), 6, 1e-9);
    ticks(card, 119);
    EXPECT_FALSE(card->leaving());
    ticks(card, 2);
    EXPECT_TRUE(card->leaving());
}

TEST(SavedCard, ShowInFolderRevealsAndLeaves) {
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // no file manager: the folder opens
    UrlCatcher files(QStringLiteral("file"));
    auto host = hostWindow({1000, 700});
    SavedCard* card = SavedCard::show("/tmp/exports/a clip.gif", host.get());
    Btn* reveal = nullptr;
    for (Btn* btn : card->findChildren<Btn*>())
        if (btn->title() == "Show in Folder") reveal = btn;
    ASSERT_TRUE(reveal);
    QTest::mouseClick(reveal, Qt::LeftButton);
    EXPECT_TRUE(card->leaving());
    ASSERT_TRUE(spinUntil([&] { return !files.opened.isEmpty(); }, 10));
    EXPECT_EQ(files.opened, QList<QUrl>{QUrl::fromLocalFile("/tmp/exports")});
    if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

TEST(SavedCard, ReduceMotionShowsItAllAtOnce) {
    qputenv("ZENTREL_REDUCE_MOTION", "1");
    auto host = hostWindow({1000, 700});
    SavedCard* card = SavedCard::show("/x/a.mp4", host.get());
    EXPECT_EQ(card->mark()->lit(), std::optional<double>(6));
    EXPECT_FALSE(card->graphicsEffect());
    for (QWidget* word : card->words()) EXPECT_FALSE(word->graphicsEffect());
    ticks(card, 60);
    EXPECT_FALSE(card->burst());  // no sparks
    qunsetenv("ZENTREL_REDUCE_MOTION");

    // Without it the mark lights over 25 ticks, then the celebration runs once.
    card = SavedCard::show("/x/b.mp4", host.get());
    EXPECT_EQ(card->mark()->lit(), std::optional<double>(0));
    ticks(card, 24);
    EXPECT_FALSE(card->burst());
    ticks(card, 1);
    EXPECT_TRUE(card->burst());
}
