// The main window after start-up: its size, its views and where they stand, the drop card and
// the picture of the empty window.
#include "PlaybackFixture.h"

#include "app/MainLayout.h"
#include "browser/EmptyCard.h"
#include "edit/TimelineView.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Label.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>

TEST_F(WindowTest, OpensOnTheEmptyCardAtItsContentSize) {
    launch();
    EXPECT_EQ(content()->size(), QSize(1480, 900));
    EXPECT_EQ(app->chrome().window()->geometry().topLeft(), QPoint(80, 80));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Theme::bg);

    // Shown: the header's brand row, the sidebar and the holder with the empty card in its
    // drop state. Hidden until a recording shows: the actions, the transport bar, the timeline box.
    EXPECT_TRUE(app->folders().emptyCard()->isVisible());
    EXPECT_EQ(app->folders().emptyCard()->title->text(), "Drop clips here");
    EXPECT_TRUE(app->folders().emptyCard()->openBtn->isVisible());
    EXPECT_TRUE(app->chrome().sideView()->isVisible());
    EXPECT_FALSE(app->folders().dropCard()->isVisible());
    EXPECT_FALSE(app->chrome().barStack()->isVisible());
    EXPECT_FALSE(app->chrome().tlBox()->isVisible());
    for (Btn* b : {app->edit().undoBtn(), app->edit().redoBtn(), app->edit().editBtn(), app->sheets().exportBtn()})
        EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(app->chrome().status().text(), "");
    // The brand row starts with the application's icon, the product mark.
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    const QList<QLabel*> icons = content()->findChildren<QLabel*>();
    const auto icon = std::find_if(icons.begin(), icons.end(), [](QLabel* l) { return l->size() == QSize(30, 30); });
    ASSERT_NE(icon, icons.end());
    EXPECT_FALSE((*icon)->pixmap().isNull());
    EXPECT_EQ((*icon)->mapTo(content(), QPoint()).x(), 84);

    // The holder stands 12 right of the 292-wide sidebar and 12 from the right edge, and ends
    // above the transport bar, the timeline box and the status line.
    const QRect holder = app->chrome().holder()->geometry();
    EXPECT_EQ(holder.x(), 316);
    EXPECT_EQ(holder.width(), 1480 - 328);
    EXPECT_EQ(holder.y(), app->chrome().sideView()->geometry().y());
    EXPECT_EQ(holder.y() + holder.height(), 900 - 84);
    EXPECT_EQ(app->chrome().sideView()->geometry().x(), 12);
    EXPECT_EQ(app->chrome().sideView()->width(), 292);
    EXPECT_EQ(app->chrome().sideView()->geometry().bottom() + 1, 900 - 12);
    EXPECT_EQ(app->folders().emptyCard()->geometry(), QRect(QPoint(0, 0), holder.size()));
    EXPECT_EQ(app->chrome().status().view()->geometry(), QRect(316, 900 - 28, 1152, 16));
    EXPECT_EQ(app->folders().dropCard()->geometry(), content()->rect());

    app->chrome().window()->grab().save(testOutputDir() + "/window-empty.png");
}

TEST_F(WindowTest, SkimmingFollowsItsStoredSetting) {
    EXPECT_FALSE(NativeApp().screen().skimOn());
    Defaults::standard().set("skim", true);
    launch();
    EXPECT_TRUE(app->screen().skimOn());
    EXPECT_TRUE(app->screen().skimBtn()->selected());
    Defaults::standard().remove("skim");
}

TEST_F(WindowTest, ResizingLaysTheWindowOutAgainAndStopsAtTheMinimum) {
    launch();
    const int menu = app->chrome().window()->height() - content()->height();
    app->chrome().window()->resize(1200, 700 + menu);
    ASSERT_TRUE(spinUntil([&] { return content()->size() == QSize(1200, 700); }));
    EXPECT_EQ(app->chrome().holder()->geometry(),
              QRect(316, app->chrome().sideView()->y(), 1200 - 328, 700 - 84 - app->chrome().sideView()->y()));
    EXPECT_EQ(app->chrome().status().view()->geometry(), QRect(316, 700 - 28, 872, 16));
    // The box of the empty card stays centred in the holder.
    EXPECT_EQ(app->folders().emptyCard()->box->geometry().center().x(),
              app->folders().emptyCard()->rect().center().x());

    app->chrome().window()->resize(400, 300);
    EXPECT_TRUE(spinUntil([&] { return content()->size() == QSize(1000, 620); }));
}

TEST_F(WindowTest, ShownHeaderButtonsTakeTheirPlaceAtTheRight) {
    launch();
    EXPECT_EQ(app->chrome().headRView()->width(), 0);
    app->edit().editBtn()->show();
    app->sheets().exportBtn()->show();
    ASSERT_TRUE(spinUntil([&] { return app->chrome().headRView()->width() > 0; }));
    const QRect actions = app->chrome().headRView()->geometry();
    EXPECT_EQ(actions.right() + 1, 1480 - 16);
    EXPECT_EQ(actions.width(), app->edit().editBtn()->width() + 8 + app->sheets().exportBtn()->width());
    // Centred on the brand row, which starts 10 from the top and ends 10 above the sidebar.
    EXPECT_NEAR(actions.center().y(), (10 + app->chrome().sideView()->y() - 10) / 2.0, 1);
}

TEST_F(WindowTest, TallerTimelineBoxPushesTheHolderUp) {
    launch();
    app->chrome().setTlHeight(160);
    EXPECT_EQ(app->chrome().tlBox()->geometry(), QRect(316, 900 - 32 - 160, 1152, 160));
    EXPECT_EQ(app->chrome().barStack()->geometry(), QRect(316, 900 - 32 - 160 - 42, 1152, 32));
    EXPECT_EQ(app->chrome().holder()->geometry().bottom() + 1, 900 - 32 - 160 - 52);
    // The timeline fills the box below the info line's rows, 12 in from the sides.
    EXPECT_EQ(app->screen().timeline()->geometry(), QRect(12, 10 + 8 + 8, 1152 - 24, 160 - 10 - 26));
}

namespace {
// Sends a file drag into the window's content view and answers whether the drop card shows on
// top of everything at the middle of its panel, where its title starts.
bool dragShowsTheDropCard(NativeApp& app, QMimeData& data) {
    QWidget* content = app.chrome().contentView();
    QDragEnterEvent enter(QPoint(700, 400), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(content, &enter);
    EmptyCard* card = app.folders().dropCard();
    if (!enter.isAccepted() || !card->isVisible()) return false;
    const QWidget* top = content->childAt(card->title->mapTo(content, card->title->rect().center()));
    return top == card->title;
}
}  // namespace

// Over the empty card and over a playing recording alike, the drop card lies above all.
TEST_F(PlaybackTest, AFileDragOverTheWindowShowsTheDropCardAboveAll) {
    launch();
    EXPECT_EQ(app->folders().dropCard()->title->text(), "Drop to import");
    EXPECT_TRUE(app->folders().dropCard()->body->text().startsWith("Clips, a TeslaCam folder, or the zip from "));
    EXPECT_FALSE(app->folders().dropCard()->openBtn->isVisibleTo(app->folders().dropCard()));
    QTemporaryDir dir;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.path())});
    EXPECT_TRUE(dragShowsTheDropCard(*app, data));
    EXPECT_TRUE(shot(app->chrome().window()).save(testOutputDir() + "/drop-card.png"));
    QDragLeaveEvent leave;
    QApplication::sendEvent(content(), &leave);
    EXPECT_FALSE(app->folders().dropCard()->isVisible());

    app->folders().openFolder(root);
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 3; }, 20));
    open(saved());
    EXPECT_TRUE(dragShowsTheDropCard(*app, data));
    EXPECT_TRUE(shot(app->chrome().window()).save(testOutputDir() + "/drop-card-recording.png"));
    QApplication::sendEvent(content(), &leave);
    EXPECT_FALSE(app->folders().dropCard()->isVisible());
}

TEST_F(WindowTest, DebugLineDescribesTheEmptyCard) {
    launch();
    const QString line = app->debugLine();
    const QRegularExpression form(
        R"(^\[dbg\] empty hidden=false frame=\(0\.0, 0\.0, 1152\.0, \d+\.0\) )"
        R"(box=\(336\.0, \d+\.0, 480\.0, \d+\.0\) holder=\(316\.0, \d+\.0, 1152\.0, \d+\.0\) )"
        R"(title=Drop clips here\n$)");
    EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
}
