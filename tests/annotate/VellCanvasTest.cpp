// The canvas over the wall: the editor space fitted into it, presses through the window going
// past it to the picture except on its strip, presses sent to it becoming gestures, and what it
// draws over the items.
#define QTEST_QPA_MOUSE_HANDLING
#include "WorkspaceFixture.h"

#include "annotate/VellCanvas.h"
#include "annotate/VellRender.h"
#include "kit/Theme.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/ChevronView.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#include <QTest>

TEST(VellCanvasFit, TheEditorSpaceIsFittedAndCentred) {
    struct Case {
        QSizeF canvas;
        double height, scale;
        QPointF origin;
    };
    // The scale is the smaller of width / 1448 and height / editor height, and the space left over
    // is halved. In the first case 500 / 938 = 0.533 is below 2000 / 1448 = 1.38, so the picture
    // is about 772 wide with 614 on either side. In the second the width decides, and (2000 - 938)
    // / 2 = 531 is left above. In the third both ratios are 0.5 and nothing is left.
    const Case cases[] = {
        {{2000, 500}, 938, 500.0 / 938, {(2000 - 1448 * 500.0 / 938) / 2, 0}},
        {{1448, 2000}, 938, 1, {0, 531}},
        {{724, 543}, 1086, 0.5, {0, 0}},
    };
    for (const Case& c : cases) {
        const VellCanvas::Fit fit = VellCanvas::fit(c.canvas, c.height);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        EXPECT_NEAR(fit.origin.x(), c.origin.x(), 1e-9);
        EXPECT_NEAR(fit.origin.y(), c.origin.y(), 1e-9);
    }
}

TEST_F(Workspace, PressesGoPastTheCanvasExceptOnItsStrip) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 0, 5)};
    open(doc);
    VellCanvas* canvas = vell.canvas();
    const QPoint inside = canvas->mapTo(window.get(), canvas->onScreen({300, 360}).toPoint());
    // childAt passes over widgets that are transparent for mouse events, so it finds what a real
    // press at this point would reach.
    EXPECT_NE(window->childAt(inside), canvas);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, inside);
    EXPECT_FALSE(vell.selected());  // the canvas took no gesture

    vell.select(1);
    vell.update();
    ASSERT_TRUE(vell.strip());
    // Three pixels in from the left edge, at half height. The point may fall on the strip itself
    // or on a child of it, so both are accepted below.
    const QPoint onStrip = vell.strip()->mapTo(window.get(), QPoint(3, vell.strip()->height() / 2));
    QWidget* hit = window->childAt(onStrip);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == vell.strip() || vell.strip()->isAncestorOf(hit));
    EXPECT_EQ(canvas->toEditor(canvas->onScreen({300, 360})), QPointF(300, 360));
}

TEST_F(Workspace, PressesSentToTheCanvasAreGesturesInEditorSpace) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 0, 5)};
    open(doc);
    VellCanvas* canvas = vell.canvas();
    // The middle of the frame item, whose corners are at (200, 300) and (400, 420).
    const QPoint from = canvas->onScreen({300, 360}).toPoint();
    // The drag is given in editor units and turned into pixels, so the item should move by 100 x
    // 50 units whatever size the canvas has.
    const QPointF delta = QPointF(100, 50) * canvas->scale();
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas->mapToGlobal(QPointF(from)), Qt::LeftButton, Qt::LeftButton, {});
    // sendEvent hands the event straight to the canvas without looking for the widget under the
    // pointer, so its transparency for the mouse plays no part.
    QApplication::sendEvent(canvas, &press);
    EXPECT_EQ(vell.selected(), 1);
    // A move has no button of its own; the left button is in the held set, which marks this as a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(from) + delta, canvas->mapToGlobal(QPointF(from) + delta), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(canvas, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(from) + delta, canvas->mapToGlobal(QPointF(from) + delta),
                        Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(canvas, &release);
    // The left edge goes from 200 to 300 and the bottom from 420 to 470. Rounding the press to a
    // whole pixel does not add to the distance, because the move starts from the same rounded
    // point.
    EXPECT_NEAR(vell.doc().items[0].x, 300, 1);
    EXPECT_NEAR(vell.doc().items[0].y2, 470, 1);
    // Press, move and release together make one undo step.
    EXPECT_EQ(vell.undoSteps(), 1u);
}

TEST_F(Workspace, TheCanvasDrawsHandlesOrTheCropShade) {
    VellController& vell = *made;
    VellItem frame = item(VellKind::frame, 1, 0, 5);
    VellDoc doc;
    doc.items = {frame};
    open(doc);
    VellCanvas* canvas = vell.canvas();
    const auto at = [&](QPointF editor) { return canvas->onScreen(editor).toPoint(); };

    vell.select(1);
    vell.update();
    QImage picture = shot(canvas);
    // Opposite corners of the frame, where its handles are drawn in white.
    EXPECT_TRUE(pixelIs(picture, at({200, 300}).x(), at({200, 300}).y(), Qt::white, 8));
    EXPECT_TRUE(pixelIs(picture, at({400, 420}).x(), at({400, 420}).y(), Qt::white, 8));

    // The share strip: shade outside the crop, the accent edge, no handles.
    vell.share(true);
    vell.update();
    picture = shot(canvas);
    const QRectF crop = vell.doc().crop(vell.editorHeight());
    // The shot holds the canvas's own paint without the wall below, so alpha tells how strong the
    // shade is and a clear crop reads as 0.
    EXPECT_NEAR(picture.pixelColor(at({100, 100})).alphaF(), 0.72, 0.02);
    EXPECT_EQ(picture.pixelColor(at(crop.center())).alpha(), 0);
    EXPECT_TRUE(pixelIs(picture, at({crop.left() + 2, crop.center().y()}).x(), at({0, crop.center().y()}).y(), Theme::accent, 12));
    EXPECT_FALSE(pixelIs(picture, at({400, 420}).x(), at({400, 420}).y(), Qt::white, 8));

    // A pending box outlined in dashes, and a zoom inset where the box is while that kind is
    // previewed.
    vell.share(false);
    vell.select(std::nullopt);
    VellItem pending = item(VellKind::arrow, 0, 0, 0);
    pending.x = 1000, pending.y = 600, pending.x2 = 1100, pending.y2 = 700;
    vell.offer(pending);
    vell.update();
    picture = shot(canvas);
    // The middle of the pending box's top edge, away from its corners.
    const QPoint edge = at({1050, 600});
    int lit = 0;
    // Counts the opaque pixels in a run of 25 along the edge. A solid line would light all of them
    // and a missing outline none, so a count from 5 to 21 means dashes with gaps.
    for (int dx = -12; dx <= 12; ++dx) lit += picture.pixelColor(edge + QPoint(dx, 0)).alpha() > 200;
    EXPECT_GT(lit, 4);
    EXPECT_LT(lit, 22);  // dashes, not a line
    hoverChip("Magnify");
    picture = shot(canvas);
    const std::optional<VellItem> inset = vell.made(VellKind::zoom);
    const QColor middle = picture.pixelColor(at({inset->bx, inset->by + 40}));
    EXPECT_GT(middle.alpha(), 240);  // the inset's body, over nothing else
    EXPECT_EQ(picture.pixelColor(edge).alpha() > 200, false);

    // While the engine plays, no handles.
    vell.escape();
    vell.select(1);
    play();
    vell.update();
    picture = shot(canvas);
    EXPECT_FALSE(pixelIs(picture, at({200, 300}).x(), at({200, 300}).y(), Qt::white, 8));
}

TEST_F(Workspace, InFourUpTheCanvasLiesOverItsCamerasCellOnly) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 0, 5)};
    open(doc);
    grid->setQuad(true);
    // The cells get their new places through posted events, so geometry is read after these have
    // run.
    spinPosted();
    VellCanvas* canvas = vell.canvas();
    const auto cell = [&](Camera camera) { return grid->bigViews[size_t(Cameras::raw(camera))]->geometry(); };
    EXPECT_EQ(canvas->geometry(), cell(Camera::front));
    EXPECT_LT(canvas->width(), grid->chevrons->width() / 2 + 1);
    EXPECT_TRUE(canvas->isVisible());

    // The share strip's shade darkens the front camera's cell and none of the others.
    const QImage bare = shot(grid->bigBox);
    vell.share(true);
    vell.update();
    const QImage sharing = shot(grid->bigBox);
    sharing.save(testOutputDir() + "/workspace-four-up-share.png");
    for (const Camera other : {Camera::back, Camera::leftRepeater, Camera::rightRepeater}) {
        // Ten pixels are left off each side, which keeps the edges between cells out of the
        // comparison.
        const QRect inside = cell(other).adjusted(10, 10, -10, -10);
        EXPECT_LT(difference(sharing, bare, inside), 1) << Cameras::key(other).toStdString();
    }
    // A patch near the left edge, outside the crop. At an opacity of 0.72 the shade lets 28
    // percent of the picture through, which is well under the half allowed here.
    const QRect shaded(canvas->geometry().topLeft() + canvas->onScreen({40, 300}).toPoint(), QSize(20, 20));
    EXPECT_LT(meanGray(sharing, shaded), 0.5 * meanGray(bare, shaded));

    // With the camera shown big not among the four there is no canvas; one camera big again,
    // the canvas lies over its picture.
    grid->setMainCamera(Camera::leftPillar);
    spinPosted();
    EXPECT_FALSE(canvas->isVisible());
    grid->setQuad(false);
    spinPosted();
    EXPECT_TRUE(canvas->isVisible());
    EXPECT_EQ(canvas->geometry(), grid->chevrons->geometry());
    grid->setMainCamera(Camera::front);
    spinPosted();
}

TEST_F(Workspace, TheSpotlightsHoleIsOverItsItemInTheWindow) {
    VellController& vell = *made;
    // The wall is set away from the window's corner, so a hole placed in window coordinates
    // instead of the canvas's own would land visibly off its item. The assertion on the canvas's
    // offset below makes sure of this.
    grid->setGeometry(316, 80, 884, 620);  // as the main window places the wall
    open(VellDoc{});
    spinPosted();
    // An empty document gives the undimmed window that both checks compare with.
    const QImage bare = shot(window.get());
    VellItem spot = item(VellKind::spot, 1, 0, 5);
    spot.x = spot.x2 = 724, spot.y = spot.y2 = 469;  // the smallest hole: 13.8 x 11.5 units
    VellDoc doc;
    doc.items = {spot};
    open(doc);
    spinPosted();
    const QImage lit = shot(window.get());
    VellCanvas* canvas = vell.canvas();
    const auto at = [&](QPointF editor) { return canvas->mapTo(window.get(), canvas->onScreen(editor).toPoint()); };
    ASSERT_GT(canvas->mapTo(window.get(), QPoint()).manhattanLength(), 20);  // the canvas lies inside the window
    // The canvas lies within an 884 x 620 wall, so its scale is at most 884 / 1448 = 0.61 and the
    // hole at most about 8.4 x 7 pixels. A patch of 5 x 5 is small enough to stay inside it.
    const QRect hole(at({724, 469}) - QPoint(2, 2), QSize(5, 5));
    EXPECT_LT(difference(lit, bare, hole), 3);
    // The hole reaches about 7 units from its centre, so points 40 units away are in the dimmed
    // part. Trying different directions also catches a hole that is shifted or too large.
    for (const QPointF beside : {QPointF(724 + 40, 469), QPointF(724, 469 + 40), QPointF(724 - 40, 469 - 40)}) {
        const QRect dimmed(at(beside) - QPoint(3, 3), QSize(7, 7));
        EXPECT_LT(meanGray(lit, dimmed), 0.5 * meanGray(bare, dimmed));
    }
}
