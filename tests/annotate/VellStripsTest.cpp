// The strips over the canvas: which one shows and when it is built again, where it goes, and
// what the ask, item and share strips' controls do to the document.
#include "WorkspaceFixture.h"

#include "annotate/VellCanvas.h"
#include "annotate/VellControls.h"
#include "annotate/VellJson.h"
#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

TEST_F(Workspace, TheAskStripOffersTheKindsAndMakesThePickedOne) {
    VellController& vell = *made;
    reopen();
    VellItem pending = item(VellKind::arrow, 0, 0, 0);
    vell.offer(pending);
    vell.update();
    VellStrip* strip = vell.strip();
    ASSERT_TRUE(strip);
    EXPECT_EQ(stripTitles(strip), (QStringList{"Arrow", "Frame", "Spotlight", "Magnify", "Label"}));
    auto chips = strip->findChildren<VellChip*>();
    // Resting on a chip shows the pending box as that kind; leaving it shows the box again.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(chips[3], &enter);
    EXPECT_EQ(vell.preview(), VellKind::zoom);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chips[3], &leave);
    EXPECT_FALSE(vell.preview());
    const QPointer<VellStrip> kept(strip);
    vell.update();
    EXPECT_TRUE(kept);  // the same state: the same strip

    QTest::mouseClick(chips[1], Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !vell.doc().items.empty(); }));
    EXPECT_EQ(vell.doc().items[0].kind, VellKind::frame);
    EXPECT_EQ(vell.selected(), 1);
    EXPECT_FALSE(vell.ask());
    EXPECT_EQ(vell.undoSteps(), 1u);
    EXPECT_TRUE(stripTitles(vell.strip()).contains("Play it"));  // the new item's own strip
}

TEST_F(Workspace, TheItemStripFitsItsKind) {
    VellController& vell = *made;
    VellItem label = item(VellKind::label, 2, 0, 2);
    VellDoc doc;
    doc.items = {item(VellKind::arrow, 1, 0, 2), label, item(VellKind::spot, 3, 0, 2)};
    open(doc);
    const QStringList timing{"Stays", "\u2212", "dial", "+", "Play it"};
    const QStringList swatches(4, "swatch");
    struct Case {
        std::int64_t id;
        QStringList words;
        bool focused;
    };
    const Case cases[] = {
        {1, QStringList{"[Add words (optional)]"} + swatches + QStringList{"Delete"}, false},
        {2, QStringList{"[Type here]"} + swatches + QStringList{"Delete"}, true},  // a new label is for typing in
        {3, {"Delete"}, false},
    };
    for (const Case& c : cases) {
        vell.select(c.id);
        vell.update();
        spinPosted();
        EXPECT_EQ(stripTitles(vell.strip()), c.words + timing) << c.id;
        auto fields = vell.strip()->findChildren<VellField*>();
        EXPECT_EQ(!fields.empty() && fields[0]->hasFocus(), c.focused) << c.id;
        vell.escape();
    }
    // Escape removed the label left without text.
    EXPECT_EQ(vell.doc().items.size(), 2u);
}

TEST_F(Workspace, TheItemStripsControlsChangeTheItem) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::arrow, 1, 0, 2)};
    open(doc);
    vell.select(1);
    vell.update();
    VellStrip* strip = vell.strip();
    ASSERT_TRUE(strip);

    // Words: each keystroke changes the item, the end of editing makes the step.
    auto* field = strip->findChildren<VellField*>()[0];
    field->setFocus();
    QTest::keyClicks(field, "Look");
    EXPECT_EQ(vell.doc().items[0].text, "Look");
    EXPECT_EQ(vell.undoSteps(), 0u);
    EXPECT_TRUE(field->hasFocus());  // typing keeps the strip and its field
    field->clearFocus();
    EXPECT_EQ(vell.undoSteps(), 1u);

    // "−" and "+" step by half seconds to the nearest half second.
    QTest::mouseClick(buttonOf(strip, "\u2212"), Qt::LeftButton);
    EXPECT_NEAR(vell.doc().items[0].to, 1.5, 1e-9);
    vell.stay(1, 1.3);
    QTest::mouseClick(buttonOf(strip, "+"), Qt::LeftButton);
    EXPECT_NEAR(vell.doc().items[0].to, 2, 1e-9);  // 1.8 to the half second
    EXPECT_EQ(strip->findChildren<VellDial*>()[0]->value(), 2);
    EXPECT_EQ(vell.undoSteps(), 3u);

    // A colour rebuilds the strip with its swatch marked; a move only places it again.
    const QPointer<VellStrip> before(strip);
    QTest::mouseClick(strip->findChildren<VellSwatch*>()[3], Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !before; }));
    EXPECT_EQ(vell.doc().items[0].color, 3);
    EXPECT_TRUE(vell.strip()->findChildren<VellSwatch*>()[3]->on());
    strip = vell.strip();
    const QPoint placed = strip->pos();
    vell.down({300, 360});
    vell.drag({300, 300});
    EXPECT_FALSE(strip->isVisible());  // out of the way while dragging
    const QPointer<VellStrip> dragged(strip);
    vell.up();  // built again for the item where it is now
    EXPECT_NE(vell.strip(), dragged.data());
    EXPECT_TRUE(!dragged || !dragged->isVisible());  // gone, or going
    ASSERT_TRUE(vell.strip());
    EXPECT_TRUE(vell.strip()->isVisible());
    EXPECT_EQ(vell.strip()->x(), placed.x());
    EXPECT_NEAR(vell.strip()->y(), placed.y() - 60 * vell.canvas()->scale(), 1);
    strip = vell.strip();

    QTest::mouseClick(buttonOf(strip, "Delete"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return vell.doc().items.empty(); }));
    EXPECT_FALSE(vell.strip());
}

TEST_F(Workspace, AnItemStripOnlyForAnItemOnScreenWhilePaused) {
    VellController& vell = *made;
    VellItem back = item(VellKind::frame, 2, 0, 5);
    back.cam = Cameras::raw(Camera::back);
    VellItem hidden = item(VellKind::frame, 3, 0, 5);
    hidden.hidden = true;
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 1, 2), back, hidden};
    open(doc);
    struct Case {
        std::int64_t id;
        double at;
        bool strip;
    };
    for (const Case& c : {Case{1, 2.015, true}, Case{1, 2.03, false}, Case{1, 0.99, true}, Case{2, 1.5, false},
                          Case{3, 1.5, false}}) {
        seek(c.at);
        vell.select(c.id);
        vell.update();
        EXPECT_EQ(vell.strip() != nullptr, c.strip) << c.id << " at " << c.at;
    }
    seek(1.5);
    vell.select(1);
    play();
    vell.update();
    EXPECT_FALSE(vell.strip());
}

TEST_F(Workspace, AStripNearTheCornerStaysInsideTheCanvas) {
    VellController& vell = *made;
    VellItem corner = item(VellKind::frame, 1, 0, 5);
    corner.x = 1400, corner.y = 900, corner.x2 = 1440, corner.y2 = 930;
    VellDoc doc;
    doc.items = {corner, item(VellKind::frame, 2, 0, 5)};
    open(doc);
    const QRect canvas = vell.canvas()->geometry();
    vell.select(1);
    vell.update();
    QRect placed = vell.strip()->geometry().translated(-canvas.topLeft());
    EXPECT_EQ(placed.right() + 1, canvas.width() - 8);
    EXPECT_EQ(placed.bottom() + 1, canvas.height() - 8);
    // Below an item's box, 18 down.
    vell.select(2);
    vell.update();
    placed = vell.strip()->geometry().translated(-canvas.topLeft());
    EXPECT_EQ(placed.topLeft(), vell.canvas()->onScreen({200, 420 + 18 / vell.canvas()->scale()}).toPoint());
}

TEST_F(Workspace, TheShareStripFollowsTheWatermarkMode) {
    VellController& vell = *made;
    reopen();
    vell.share(true);
    vell.update();
    const QStringList first{"Vertical", "This moment, 6 s", "Zentrel mark", "Export", "Cancel"};
    EXPECT_EQ(stripTitles(vell.strip()), first);
    // Centred at the bottom, 56 above it.
    const QRect canvas = vell.canvas()->geometry(), strip = vell.strip()->geometry();
    EXPECT_NEAR(strip.center().x(), canvas.center().x(), 1);
    EXPECT_EQ(strip.bottom() + 1, canvas.bottom() + 1 - 56);

    const QStringList sliders{"Bottom right", "Size", "slider", "Strength", "slider"};
    QTest::mouseClick(buttonOf(vell.strip(), "Zentrel mark"), Qt::LeftButton);
    pickRow(1);
    EXPECT_EQ(vell.doc().mark.mode, "text");
    const QStringList text = first.mid(0, 2) + QStringList{"My text", "Export", "Cancel", "[@yourname]"} + sliders;
    EXPECT_EQ(stripTitles(vell.strip()), text);
    QTest::mouseClick(buttonOf(vell.strip(), "My text"), Qt::LeftButton);
    pickRow(2);
    EXPECT_TRUE(stripTitles(vell.strip()).contains("Choose a logo"));
    EXPECT_FALSE(stripTitles(vell.strip()).contains("Delete logo"));

    QImage logo(40, 20, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    const QString file = support.path() + "/logo.png";
    ASSERT_TRUE(logo.save(file));
    EXPECT_FALSE(vell.setLogo(support.path()));  // not an image file
    ASSERT_TRUE(vell.setLogo(file));
    EXPECT_EQ(stripTitles(vell.strip()).mid(5, 2), (QStringList{"Replace logo", "Delete logo"}));
    QTest::mouseClick(buttonOf(vell.strip(), "Delete logo"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !vell.doc().mark.logo; }));
    EXPECT_TRUE(stripTitles(vell.strip()).contains("Choose a logo"));

    // A choice is saved at once, with no undo step, and remembered for every recording.
    EXPECT_EQ(vell.undoSteps(), 0u);
    EXPECT_EQ(vell.saved(), vell.doc());
    EXPECT_EQ(VellJson::decodeDoc(fileBytes(docPath()))->mark.mode, "img");
    EXPECT_EQ(VellJson::decodeMark(*Defaults::standard().data("vellMark"))->mode, "img");

    // The whole clip: the range and its title follow.
    QTest::mouseClick(buttonOf(vell.strip(), "This moment, 6 s"), Qt::LeftButton);
    pickRow(1);
    EXPECT_TRUE(vell.wholeClip());
    EXPECT_EQ(vell.exportRange(), vell.span());
    EXPECT_EQ(stripTitles(vell.strip())[1], "Whole clip");

    QTest::mouseClick(buttonOf(vell.strip(), "Cancel"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !vell.strip(); }));
    EXPECT_FALSE(vell.sharing());
}

TEST_F(Workspace, PlayItPlaysTheItemsMomentOnce) {
    VellController& vell = *made;
    const double end = engine->totalSec();
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 0.2, 1.0), item(VellKind::frame, 2, end - 1, end)};
    open(doc);
    seek(3);
    vell.replay(1);
    ASSERT_TRUE(vell.replaying());
    EXPECT_NEAR(vell.replaying()->until, 1.5, 1e-9);
    ASSERT_TRUE(tickUntil([&] { return vell.replaying() && vell.replaying()->started && engine->isPlaying(); }));
    ASSERT_TRUE(tickUntil([&] { return !vell.replaying(); }));
    EXPECT_FALSE(engine->isPlaying());
    ASSERT_TRUE(spinUntil([&] { return std::abs(engine->currentTime() - 0.22) < 0.01 && vell.selected() == 1; }));
    // An item at the recording's end plays up to 0.15 s before it.
    vell.replay(2);
    EXPECT_NEAR(vell.replaying()->until, vell.total() - 0.15, 1e-9);
}
