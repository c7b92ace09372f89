// The lanes view: its geometry, and presses on a row's name, bar, "Hide" and "Delete" over the
// overlay recording's clips.
#include "WorkspaceFixture.h"

#include "annotate/DevTag.h"
#include "annotate/VellLanes.h"
#include "kit/Theme.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/Pictures.h"

#include <QTest>
#include <QWheelEvent>

TEST(VellLanesGeometry, HeightsBarsAndTimes) {
    EXPECT_EQ(VellLanes::wantedHeight(0), 0);
    EXPECT_EQ(VellLanes::wantedHeight(2), 70);
    EXPECT_EQ(VellLanes::wantedHeight(7), 118);  // four rows in view
    EXPECT_EQ(VellLanes::barWidth(800), 512);
    EXPECT_EQ(VellLanes::barWidth(250), 10);
    EXPECT_NEAR(VellLanes::xOf(10, 0, 60, 800), 245.33, 0.005);
    EXPECT_NEAR(VellLanes::xOf(12, 0, 60, 800), 262.4, 1e-9);
    EXPECT_EQ(VellLanes::xOf(-5, 0, 60, 800), 160);     // before the clip: its start
    EXPECT_EQ(VellLanes::xOf(5, 4, 4, 800), 160 + 512); // an empty span counts as 0.1 s
}

TEST(DevTag, ReadsDevCentredOnAmber) {
    DevTag tag;
    EXPECT_EQ(tag.size(), QSize(52, 24));
    const QImage picture = shot(&tag);
    EXPECT_TRUE(near(picture.pixelColor(4, 12), Theme::rgb(0xD9A93A)));
    // The word, in the background colour, sits in the middle (0.6 right, for the kerning after
    // its last letter).
    QRect word;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (near(picture.pixelColor(x, y), Theme::bg, 40)) word |= QRect(x, y, 1, 1);
    ASSERT_FALSE(word.isEmpty());
    EXPECT_NEAR(word.center().x(), 26, 2);
    EXPECT_NEAR(word.center().y(), 12, 2);
    EXPECT_GT(word.width(), 24);
}

class Lanes : public Workspace {
protected:
    void SetUp() override {
        Workspace::SetUp();
        lanes = made->lanes();
        lanes->setParent(window.get());
        lanes->setGeometry(0, 580, 800, 118);
        lanes->show();
    }
    void TearDown() override {
        lanes->setParent(nullptr);
        Workspace::TearDown();
    }
    // The row's y in the view, and the x of `t` on the clip under the playhead.
    double rowY(int row) const { return VellLanes::top + VellLanes::rowH * row + 10; }
    double x(double t) const {
        const auto [a, b] = made->span();
        return VellLanes::xOf(t, a, b, 800);
    }
    void dragBar(int row, double from, double by) {
        QTest::mousePress(lanes, Qt::LeftButton, {}, QPoint(int(std::lround(from)), int(rowY(row))));
        QTest::mouseMove(lanes, QPoint(int(std::lround(from + by)), int(rowY(row))));
        QTest::mouseRelease(lanes, Qt::LeftButton, {}, QPoint(int(std::lround(from + by)), int(rowY(row))));
    }
    VellLanes* lanes = nullptr;
};

TEST_F(Lanes, RowsFollowTheItemsAndScroll) {
    VellController& vell = *made;
    reopen();
    EXPECT_EQ(lanes->sizeHint().height(), 0);
    VellDoc doc;
    for (int i = 1; i <= 7; ++i) doc.items.push_back(item(VellKind::frame, i, 0, 1));
    open(doc);
    vell.update();
    EXPECT_EQ(lanes->sizeHint().height(), 118);
    QWheelEvent wheel(QPointF(300, 50), lanes->mapToGlobal(QPointF(300, 50)), {}, QPoint(0, -2400), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(lanes, &wheel);
    EXPECT_EQ(lanes->offset(), 72);  // three rows past the four in view
    // Scrolled down, a press lands on the row under it.
    QTest::mousePress(lanes, Qt::LeftButton, {}, QPoint(40, int(rowY(0))));
    ASSERT_TRUE(spinUntil([&] { return vell.selected() == 4; }));
}

TEST_F(Lanes, BarsDragAnItemsStartEndOrSpan) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 0.5, 2), item(VellKind::arrow, 2, 4, 5)};
    open(doc);
    const auto [a, b] = vell.span();
    ASSERT_EQ(a, 0);

    // Within 9 of the start: the start, never closer than 0.3 s to the end.
    dragBar(0, x(0.5) + 4, 100);
    EXPECT_NEAR(vell.doc().items[0].from, 0.5 + b * 100 / 512, 0.01);
    EXPECT_EQ(vell.doc().items[0].to, 2);
    EXPECT_EQ(vell.undoSteps(), 1u);
    dragBar(0, x(vell.doc().items[0].from), 400);
    EXPECT_NEAR(vell.doc().items[0].from, 1.7, 1e-9);
    // Near the end: the end; elsewhere on the bar: the whole span.
    dragBar(0, x(2) - 5, 30);
    EXPECT_NEAR(vell.doc().items[0].to, 2 + b * 30 / 512, 0.01);
    const double length = vell.doc().items[0].to - vell.doc().items[0].from;
    dragBar(0, (x(1.7) + x(vell.doc().items[0].to)) / 2, -400);
    EXPECT_NEAR(vell.doc().items[0].from, 0, 1e-9);  // stops at the recording's start
    EXPECT_NEAR(vell.doc().items[0].to - vell.doc().items[0].from, length, 1e-9);
    EXPECT_EQ(vell.undoSteps(), 4u);

    // On the next clip, a whole span dragged past the recording's end stops there.
    seek(4.5);
    dragBar(1, x(4.5), 2000);
    EXPECT_NEAR(vell.doc().items[1].to, vell.total(), 1e-9);
    EXPECT_NEAR(vell.doc().items[1].from, vell.total() - 1, 1e-9);
}

TEST_F(Lanes, TheNameRevealsAndTheWordsHideAndDelete) {
    VellController& vell = *made;
    VellItem back = item(VellKind::zoom, 2, 4, 5);
    back.cam = Cameras::raw(Camera::back);
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 0.5, 2), back};
    open(doc);
    std::optional<Camera> picked;
    grid->onPick = [&](Camera camera) { picked = camera; };

    // The name: the camera and the playhead go to the item, which is then selected; no drag.
    QTest::mousePress(lanes, Qt::LeftButton, {}, QPoint(60, int(rowY(1))));
    QTest::mouseMove(lanes, QPoint(400, int(rowY(1))));
    QTest::mouseRelease(lanes, Qt::LeftButton, {}, QPoint(400, int(rowY(1))));
    EXPECT_EQ(picked, Camera::back);
    ASSERT_TRUE(spinUntil([&] { return vell.selected() == 2 && std::abs(engine->currentTime() - 4.02) < 0.01; }));
    EXPECT_EQ(vell.doc(), vell.saved());

    const double w = VellLanes::barWidth(800);
    QTest::mouseClick(lanes, Qt::LeftButton, {}, QPoint(int(160 + w + 20), int(rowY(0))));
    EXPECT_TRUE(vell.doc().items[0].hidden);
    EXPECT_EQ(vell.undoSteps(), 1u);
    QTest::mouseClick(lanes, Qt::LeftButton, {}, QPoint(int(160 + w + 80), int(rowY(1))));
    ASSERT_EQ(vell.doc().items.size(), 1u);
    EXPECT_FALSE(vell.selected());
    EXPECT_EQ(vell.undoSteps(), 2u);
    // Below the last row: nothing.
    QTest::mouseClick(lanes, Qt::LeftButton, {}, QPoint(int(160 + w + 80), int(rowY(3))));
    EXPECT_EQ(vell.doc().items.size(), 1u);
}
