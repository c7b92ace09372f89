// The camera wall's overlays: where each is placed at two sizes, what quad mode and the
// visible cameras hide, their stacking, compass picks, and the on-video Display menu (its rows
// for each vehicle, placement, Escape and presses, and what a change does at once).
#include "WallFixture.h"

#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/PopMenu.h"
#include "kit/SelectRow.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/ChevronView.h"
#include "player/CompassView.h"
#include "player/HudView.h"
#include "player/LiveBanner.h"
#include "player/OnVideoMenu.h"
#include "player/PathView.h"
#include "player/ViewRect.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"

#define QTEST_QPA_MOUSE_HANDLING
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Sets a CamGrid over fake players in a 1200 x 700 window and checks its overlays, largely by
// comparing widget state with WallGeometry. The geometry counts y upward from the bottom of the
// box and widgets count it downward, so expected places go through viewRect with the box's height.
// resize runs the posted events before a test reads the new places. Stored settings outlive the
// fixture, so they are cleared on both sides of each test.
class WallOverlays : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"car", "loc", "trend"}) Defaults::standard().remove(key);
        window = hostWindow({1200, 700});
        wall = new CamGrid(players, window.get());
        wall->setGeometry(0, 0, 1200, 700);
        wall->show();
        spinPosted();
    }
    void TearDown() override {
        if (PopMenu* menu = PopMenu::current()) menu->close();
        for (const char* key : {"car", "loc", "trend"}) Defaults::standard().remove(key);
    }
    void resize(QSize size) {
        window->resize(size);
        wall->setGeometry(QRect(QPoint(), size));
        spinPosted();
    }
    // The labels of the open card's rows, and its notes.
    QStringList cardTexts() const {
        QStringList texts;
        for (QLabel* label : wall->onVideo->card()->findChildren<QLabel*>()) texts << label->text();
        return texts;
    }

    // Declared ahead of the window so that it is destroyed after it: the wall goes with its parent
    // window, which is also why `wall` is never deleted here.
    std::vector<std::unique_ptr<AbstractPlayer>> players = fakePlayers();
    std::unique_ptr<QWidget> window;
    CamGrid* wall = nullptr;
};
}  // namespace

TEST_F(WallOverlays, EachOverlayTakesItsPlaceFromTheWallsGeometry) {
    for (const QSize size : {QSize(1200, 700), QSize(2000, 1500)}) {
        for (const bool quad : {false, true}) {
            wall->setQuad(quad);
            resize(size);
            const WallGeometry& g = wall->wallGeometry();
            const qreal bh = g.box.height();
            EXPECT_EQ(wall->chevrons->geometry(), viewRect(g.videoArea, bh));
            EXPECT_EQ(wall->fsdPath->geometry(), viewRect(g.videoArea, bh));
            EXPECT_EQ(wall->hud->geometry(), viewRect(g.card, bh));
            EXPECT_DOUBLE_EQ(wall->hud->card().scale, g.overlayScale);
            EXPECT_EQ(wall->compass->geometry(), viewRect(g.compass, bh));
            EXPECT_DOUBLE_EQ(wall->compass->scale(), g.overlayScale);
            EXPECT_EQ(wall->live->geometry(), viewRect(g.liveBanner(wall->live->size()), bh));
            // 30 x 24, 44 in from the right edge and 3 above the button line. At 1200 x 700 the
            // box is 1012 wide and the line is at 10, so the top is 10 + 3 + 24 = 37 up: x 968, y
            // 663 as a widget.
            EXPECT_EQ(wall->onVideo->button()->geometry(),
                      viewRect(QRectF(g.box.width() - 44, g.buttonLine + 3, 30, 24), bh));
        }
    }
    // 1200 x 700: the card on the picture's bottom edge 46 up, 50.4 high.
    resize({1200, 700});
    wall->setQuad(false);
    spinPosted();
    // QRect::bottom() is y + height - 1, hence the + 1. The card spans 46 to 96.4 upward, which is
    // 603.6 to 654 downward; rounding each edge gives 604 to 654, a height of 50.
    EXPECT_EQ(wall->hud->geometry().bottom() + 1, 700 - 46);
    EXPECT_EQ(wall->hud->height(), 50);
    EXPECT_EQ(HudView::stripBar + HudView::stripTop, 74);
}

TEST_F(WallOverlays, QuadModeAndMissingCamerasHideTheLinesAndTheCompass) {
    EXPECT_TRUE(wall->chevrons->isVisible());
    EXPECT_TRUE(wall->fsdPath->isVisible());
    EXPECT_TRUE(wall->compass->isVisible());
    wall->setMainCamera(Camera::back);
    EXPECT_EQ(wall->compass->active(), Camera::back);
    wall->setQuad(true);
    EXPECT_FALSE(wall->chevrons->isVisible());
    EXPECT_FALSE(wall->fsdPath->isVisible());
    EXPECT_FALSE(wall->compass->isVisible());
    wall->setQuad(false);
    // With three cameras the compass goes even though quad mode is off. The chevrons widget stays,
    // although back is still the main camera; what it draws there is settled separately, through
    // setOnFront.
    wall->setVisibleCameras({Camera::front, Camera::back, Camera::leftPillar});
    wall->arrange();
    EXPECT_FALSE(wall->compass->isVisible());
    EXPECT_TRUE(wall->chevrons->isVisible());
    EXPECT_FALSE(wall->live->isVisible());  // until a live cut shows it
}

TEST_F(WallOverlays, StackAboveTheVideoAndBelowTheControls) {
    // Qt keeps a widget's children in stacking order, later ones drawn on top, so comparing
    // neighbouring indexes proves the whole order.
    const QObjectList order = wall->bigBox->children();
    auto place = [&](QObject* o) { return order.indexOf(o); };
    const std::vector<QObject*> bottomToTop{wall->bigViews[5], wall->fsdPath, wall->chevrons, wall->hud, wall->compass,
                                            wall->prevBtn,     wall->nextBtn, wall->clipInfo, wall->buf, wall->live,
                                            wall->onVideo->button()};
    for (size_t i = 1; i < bottomToTop.size(); ++i) EXPECT_LT(place(bottomToTop[i - 1]), place(bottomToTop[i])) << i;
    // Presses pass through the drawing overlays to the video.
    EXPECT_TRUE(wall->chevrons->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(wall->fsdPath->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(wall->hud->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(WallOverlays, ACompassPickGoesOutThroughTheWall) {
    std::vector<Camera> picked;
    wall->onPick = [&](Camera c) { picked.push_back(c); };
    // placed() gives the spot in the compass's unscaled space; the scale, about 0.68 at this size,
    // turns it into the widget's own pixels. Entry 1 is the back camera.
    const QPointF back = CompassView::placed(CompassView::cams()[1]) * wall->compass->scale();
    QTest::mouseClick(wall->compass, Qt::LeftButton, {}, back.toPoint());
    EXPECT_EQ(picked, std::vector<Camera>{Camera::back});
}

TEST_F(WallOverlays, TheDisplayCardsRowsFollowTheVehicle) {
    const QStringList always{"Location", "Compass", "Turn chevrons", "Braking bars", "Balance color"};
    const QString note = "FSD path needs your vehicle set to Cybertruck. Choose it under Your vehicle in Settings.";
    // In these cases the path row and the note never come together: the Cybertruck gets the row,
    // an unset vehicle the note, another vehicle neither. Either one stands right after Compass,
    // hence index 2 below.
    for (const auto& [car, path, hasNote] : std::vector<std::tuple<const char*, bool, bool>>{
             {nullptr, false, true}, {"cybertruck", true, false}, {"model3", false, false}}) {
        if (car) Defaults::standard().set("car", car);
        wall->onVideo->toggle();
        ASSERT_TRUE(wall->onVideo->isOpen());
        QStringList expected = always;
        if (path) expected.insert(2, "FSD path");
        if (hasNote) expected.insert(2, note);
        EXPECT_EQ(cardTexts(), expected) << (car ? car : "unset");
        EXPECT_EQ(wall->onVideo->rows().size(), size_t(path ? 6 : 5));
        wall->onVideo->toggle();
        EXPECT_FALSE(wall->onVideo->isOpen());
    }
}

TEST_F(WallOverlays, TheDisplayButtonAndCardKeepInsideTheBox) {
    OnVideoMenu& menu = *wall->onVideo;
    wall->bigBox->resize(1000, 600);
    wall->nextBtn->setGeometry(800, 560, 100, 30);  // ends at 900
    menu.layout(10);
    EXPECT_EQ(menu.button()->geometry(), QRect(956, 600 - 37, 30, 24));
    // The button would start at 1000 - 44 = 956. A next button ending at 900 leaves it there; one
    // ending at 950 comes too close, and the button moves to the left side at x 14.
    wall->nextBtn->setGeometry(850, 560, 100, 30);  // ends at 950
    menu.layout(10);
    EXPECT_EQ(menu.button()->x(), 14);

    menu.toggle();
    const QRect card = menu.card()->geometry();
    EXPECT_EQ(card.x(), 8);                     // 44 - its width would leave the box
    EXPECT_EQ(card.bottom() + 1, 600 - 37 - 8);  // opens upward 8 above the button
    wall->nextBtn->setGeometry(800, 560, 100, 30);
    menu.layout(10);                            // the card follows the button
    EXPECT_EQ(menu.card()->x(), 986 - menu.card()->width());
    EXPECT_GT(menu.card()->width(), 28 + 116);
}

TEST_F(WallOverlays, EscapeAndPressesElsewhereCloseTheCard) {
    auto* field = new QLineEdit(window.get());
    field->setGeometry(1100, 650, 80, 30);
    field->show();
    field->setFocus();
    OnVideoMenu& menu = *wall->onVideo;
    menu.toggle();
    // The key goes to the focused field, not to the card, so the open menu has to catch Escape on
    // its way there.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(menu.isOpen());
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(field->text(), "a");  // keys reach the window again

    menu.toggle();
    QTest::keyClick(field, Qt::Key_B);  // other keys go on
    EXPECT_EQ(field->text(), "ab");
    QTest::mouseClick(menu.card(), Qt::LeftButton, {}, {10, 10});
    EXPECT_TRUE(menu.isOpen());
    int pressed = 0;
    wall->bigViews[0]->onClick = [&] { ++pressed; };
    // With QTEST_QPA_MOUSE_HANDLING the click enters through the window and goes to whatever lies
    // under that point. The chevrons and the path cover the video too, so the press reaches the
    // view because they are transparent to the mouse.
    QTest::mouseClick(wall->bigViews[0], Qt::LeftButton, {}, {200, 200});
    EXPECT_FALSE(menu.isOpen());
    EXPECT_EQ(pressed, 1);  // and the press still reached the video
    menu.toggle();
    // This press is outside the card as well. If it closed the card as a press on the video does
    // and the button then toggled, the card would open again; the two must end in closed.
    QTest::mouseClick(menu.button(), Qt::LeftButton, {}, {15, 12});  // the button toggles it shut
    EXPECT_FALSE(menu.isOpen());
    EXPECT_FALSE(menu.button()->heldForward());
}

TEST_F(WallOverlays, AChoiceInARowsMenuIsStoredAndShowsAtOnce) {
    OnVideoMenu& menu = *wall->onVideo;
    wall->hud->setPlace("University Ave, Palo Alto");
    menu.toggle();
    SelectRow* location = menu.rows().front();
    ASSERT_EQ(location->key(), "loc");
    QTest::mouseClick(location->btn(), Qt::LeftButton, {}, {10, 15});
    ASSERT_NE(PopMenu::current(), nullptr);
    // The menu's entries lie outside the card: picking one keeps the card open.
    QWidget* never = PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    ASSERT_NE(never, nullptr);
    QTest::mouseClick(never, Qt::LeftButton, {}, {20, 15});
    // The entry reads "Never show it" but is stored as "off". The driving card's place, set at the
    // start, empties without a refresh call from the test.
    EXPECT_EQ(Defaults::standard().string("loc"), "off");
    EXPECT_EQ(location->btn()->title(), "Never show it");
    EXPECT_EQ(wall->hud->card().place, "");
    EXPECT_TRUE(menu.isOpen());
}
