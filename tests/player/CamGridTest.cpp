// The camera wall on recording players: what is shown big, quad picks and swaps, the strip, the
// overlay rules and placements, the callbacks and the workspace's layout hook.
#include "WallFixture.h"

#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Theme.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/ChevronView.h"
#include "player/ChipLabel.h"
#include "player/CompassView.h"
#include "player/FourTile.h"
#include "player/PathView.h"
#include "player/ViewRect.h"
#include "player/VideoSurface.h"
#include "support/EventLoop.h"

#define QTEST_QPA_MOUSE_HANDLING
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
using Cams = std::vector<Camera>;
constexpr Camera F = Camera::front, B = Camera::back, LP = Camera::leftPillar, LR = Camera::leftRepeater,
                 RP = Camera::rightPillar, RR = Camera::rightRepeater;

class CamGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        wall = std::make_unique<CamGrid>(players);
        wall->resize(1200, 700);
        wall->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wall.get()));
        settle();
    }
    void settle() { spinPosted(); }
    CamView* big(Camera c) const { return wall->bigViews[size_t(Cameras::raw(c))]; }
    CamView* tile(Camera c) const { return wall->tileViews[size_t(Cameras::raw(c))]; }
    Cams shownBig() const {
        Cams cams;
        for (CamView* v : wall->bigViews)
            if (v->isVisible()) cams.push_back(v->camera);
        return cams;
    }

    std::vector<std::unique_ptr<AbstractPlayer>> players = fakePlayers();
    std::unique_ptr<CamGrid> wall;
};
}  // namespace

TEST_F(CamGridTest, QuadCamerasPicksAndSwaps) {
    EXPECT_EQ(wall->order(), (Cams{F, B, LP, LR, RP, RR}));
    EXPECT_EQ(wall->quadCams(), (Cams{F, B, LR, RR}));
    wall->swapIn(LP);  // replaces slot 3
    EXPECT_EQ(wall->quadCams(), (Cams{F, B, LR, LP}));
    wall->swapIn(RP);  // then slot 2
    EXPECT_EQ(wall->quadCams(), (Cams{F, B, RP, LP}));
    wall->swapIn(B);   // already shown: nothing, and the next slot stays
    EXPECT_EQ(wall->quadCams(), (Cams{F, B, RP, LP}));
    wall->swapIn(RR);  // slot 1
    wall->swapIn(LR);  // slot 0
    EXPECT_EQ(wall->quadCams(), (Cams{LR, RR, RP, LP}));
    wall->swapIn(F);   // round again to slot 3
    EXPECT_EQ(wall->quadCams(), (Cams{LR, RR, RP, F}));

    // The picks survive leaving and re-entering quad mode.
    wall->setQuad(true);
    wall->setQuad(false);
    wall->setQuad(true);
    EXPECT_EQ(wall->quadCams(), (Cams{LR, RR, RP, F}));

    // Hidden picks drop out; other visible cameras fill up in camera order.
    wall->setVisibleCameras({F, LP, RP});
    EXPECT_EQ(wall->quadCams(), (Cams{RP, F, LP}));
    wall->swapIn(B);  // not visible, yet put into the last slot there is
    EXPECT_EQ(wall->quadCams(), (Cams{RP, F, LP}));
    wall->setVisibleCameras({});
    EXPECT_TRUE(wall->quadCams().empty());
    wall->swapIn(F);
    EXPECT_TRUE(wall->quadCams().empty());
}

TEST_F(CamGridTest, ArrangeShowsTheMainCameraOrTheQuad) {
    EXPECT_EQ(shownBig(), Cams{F});
    wall->setMainCamera(B);
    EXPECT_EQ(shownBig(), Cams{B});
    EXPECT_TRUE(tile(B)->dimmed());
    EXPECT_EQ(tile(B)->playerLayer->opacity(), 0.4);
    EXPECT_EQ(tile(B)->chip->runs()[0].color, Theme::dim);
    EXPECT_FALSE(tile(F)->dimmed());
    EXPECT_TRUE(big(B)->big());
    EXPECT_EQ(big(B)->number(), 2);
    EXPECT_EQ(big(B)->chip->text(), " 2  BACK  ");

    wall->setQuad(true);
    settle();
    EXPECT_EQ(shownBig(), (Cams{F, B, LR, RR}));
    for (CamView* t : wall->tileViews) EXPECT_FALSE(t->dimmed());
    // Slots 0 to 3: top-left, top-right, bottom-left, bottom-right of the video area.
    EXPECT_EQ(big(F)->geometry(), QRect(0, 0, 505, 326));
    EXPECT_EQ(big(B)->geometry(), QRect(507, 0, 505, 326));
    EXPECT_EQ(big(LR)->geometry(), QRect(0, 328, 505, 326));
    EXPECT_EQ(big(RR)->geometry(), QRect(507, 328, 505, 326));
    EXPECT_EQ(big(LP)->geometry(), QRect(0, 0, 1012, 654));  // hidden, over the video area
}

TEST_F(CamGridTest, StripNumbersTheVisibleCamerasUnderTheFourTile) {
    EXPECT_FALSE(wall->fourTile->isVisible());
    EXPECT_EQ(tile(F)->geometry(), QRect(1020, 0, 180, 110));  // six slots, (700 - 40) / 6 high
    wall->setFourOffered(true);
    settle();
    ASSERT_TRUE(wall->fourTile->isVisible());
    EXPECT_EQ(wall->fourTile->geometry(), QRect(1020, 0, 180, 93));
    EXPECT_EQ(wall->fourTile->cams(), (Cams{F, B, LR, RR}));
    EXPECT_FALSE(wall->fourTile->current());
    const Cams all{F, B, LP, LR, RP, RR};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(tile(all[i])->number(), int(i) + 1);
        EXPECT_EQ(tile(all[i])->geometry(), viewRect(wall->wallGeometry().tiles[i], 700));
    }
    EXPECT_EQ(tile(LR)->chip->text(), " 4  L Repeater ");
    wall->setQuad(true);
    settle();
    EXPECT_TRUE(wall->fourTile->current());

    wall->setVisibleCameras({B, LR, RP});
    settle();
    EXPECT_FALSE(wall->fourTile->isVisible());
    EXPECT_TRUE(wall->fourTile->cams().empty());
    EXPECT_FALSE(tile(F)->isVisible());
    EXPECT_EQ(tile(B)->number(), 1);
    EXPECT_EQ(tile(LR)->number(), 2);
    EXPECT_EQ(tile(RP)->number(), 3);
    EXPECT_EQ(tile(RP)->chip->text(), " 3  R Pillar ");
    EXPECT_EQ(tile(B)->geometry(), QRect(1020, 0, 180, 126));
    // The big pictures and the number keys go by the strip's numbers.
    EXPECT_EQ(big(RP)->chip->text(), " 3  R PILLAR  ");
    EXPECT_EQ(wall->cameraNumbered(3), RP);
    EXPECT_EQ(wall->cameraNumbered(4), std::nullopt);
    EXPECT_EQ(wall->numberOf(F), std::nullopt);
}

TEST_F(CamGridTest, PressesGoOutThroughTheCallbacks) {
    std::vector<Camera> bigs, picks;
    int releases = 0;
    wall->onBig = [&](Camera c) { bigs.push_back(c); };
    wall->onPick = [&](Camera c) { picks.push_back(c); };
    wall->onRelease = [&] { ++releases; };

    QTest::mouseClick(big(F), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_TRUE(bigs.empty());  // outside quad mode a big view means nothing
    wall->setQuad(true);
    settle();
    QTest::mouseClick(big(LR), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(bigs, Cams{LR});
    QTest::mousePress(tile(RP), Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(picks, Cams{RP});
    EXPECT_EQ(releases, 0);
    QTest::mouseRelease(tile(RP), Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(wall->fourTile->onClick, nullptr);  // the owner's to set

    // A compass pick is a strip pick: its release follows it (an edit's hold ends there); a
    // press that picks nothing releases nothing.
    wall->setQuad(false);
    settle();
    CompassView& compass = *wall->compass;
    const auto back = std::find_if(CompassView::cams().begin(), CompassView::cams().end(),
                                   [](const CompassView::Mount& m) { return m.camera == B; });
    const QPoint dot = (CompassView::placed(*back) * compass.scale()).toPoint();
    QTest::mousePress(&compass, Qt::LeftButton, {}, dot);
    EXPECT_EQ(picks, (Cams{RP, B}));
    QTest::mouseRelease(&compass, Qt::LeftButton, {}, dot);
    EXPECT_EQ(releases, 2);
    QTest::mouseClick(&compass, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(picks.size(), 2u);
    EXPECT_EQ(releases, 2);
}

TEST_F(CamGridTest, OverlayRulesAndPlacements) {
    EXPECT_EQ(wall->overlayRules().linesAlpha, 1);
    EXPECT_FALSE(wall->overlayRules().compassHidden);
    wall->setMainCamera(B);
    EXPECT_EQ(wall->overlayRules().compassActive, B);
    wall->setQuad(true);
    EXPECT_EQ(wall->overlayRules().linesAlpha, 0);
    EXPECT_TRUE(wall->overlayRules().compassHidden);
    wall->setQuad(false);
    wall->setVisibleCameras({F, B, LP});
    EXPECT_TRUE(wall->overlayRules().compassHidden);
    wall->setVisibleCameras({F, B, LP, LR, RP, RR});
    settle();

    // Clip row on the button line 10 above the box's bottom edge, centred under the picture.
    EXPECT_EQ(wall->prevBtn->title(), "⏮ Prev clip");
    EXPECT_EQ(wall->prevBtn->style(), Btn::Style::deck);
    EXPECT_EQ(wall->prevBtn->tip, "Previous clip ([ or P)");
    EXPECT_EQ(wall->nextBtn->tip, "Next clip (] or N)");
    EXPECT_EQ(wall->prevBtn->geometry().bottom() + 1, 690);
    EXPECT_EQ(wall->prevBtn->height(), 30);
    EXPECT_EQ(wall->clipInfo->geometry(), QRect(458, 666, 96, 18));  // 506 - 48
    EXPECT_EQ(wall->nextBtn->x(), 458 + 96 + 8);
    EXPECT_EQ(wall->prevBtn->geometry().right() + 1, 458 - 8);
    EXPECT_EQ(wall->clipInfo->parentWidget(), wall->bigBox);

    // The buffering box, hidden until shown, centred in the box around "Loading...".
    EXPECT_FALSE(wall->buf->isVisible());
    EXPECT_EQ(wall->bufText->text(), "Loading...");
    const QRect box = wall->buf->geometry();
    EXPECT_EQ(box.height(), 40);
    EXPECT_EQ(box.width(), wall->bufText->width() + 40);
    EXPECT_NEAR(box.center().x(), 506, 1);
    EXPECT_NEAR(box.center().y(), 350, 1);
    EXPECT_EQ(wall->bufText->x(), 20);
}

TEST_F(CamGridTest, TheOwnersLayoutComesLastOnEveryLayoutAndTheEditorHeightReachesTheLines) {
    std::vector<QRectF> seen;
    wall->onLayout = [&](CamGrid& g) {
        EXPECT_EQ(&g, wall.get());
        seen.push_back(g.wallGeometry().videoArea);
        EXPECT_EQ(g.fourTile->isVisible(), g.fourOffered());  // the strip is already laid out
    };
    wall->resize(2000, 1500);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), QRectF(0, 0, 1762, 1500));
    wall->setFourOffered(true);
    wall->setQuad(true);
    settle();
    EXPECT_EQ(seen.back(), QRectF(0, 46, 1762, 1454));

    EXPECT_EQ(wall->chevrons->editorHeight(), 938);
    wall->setEditorHeight(1086);
    EXPECT_EQ(wall->chevrons->editorHeight(), 1086);
    EXPECT_EQ(wall->fsdPath->editorHeight(), 1086);
}
