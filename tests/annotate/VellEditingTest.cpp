// Editing the document on the workspace over the overlay recording: items made from a pending
// box, their kinds, durations, copies, the undo steps around every change, escape, and the
// workspace's keys, among them Ctrl+Z going to the workspace first and on to the menu.
#include "WorkspaceFixture.h"

#include "annotate/VellJson.h"
#include "kit/Sheet.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace {
VellItem pending(double x, double y, double x2, double y2) {
    VellItem i;
    i.x = x, i.y = y, i.x2 = x2, i.y2 = y2;
    i.text = "words";
    i.color = 2;
    i.size = 1.5;
    return i;
}

QKeyEvent press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers);
}
}  // namespace

TEST_F(Workspace, MadeItemsTakeTheBoxAsDrawnAndStartAtThePlayhead) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::arrow, 3, 0, 1), item(VellKind::frame, 9, 0, 1)};
    open(doc);
    EXPECT_FALSE(vell.made(VellKind::frame));  // nothing pending

    struct Case {
        VellKind kind;
        QRectF drawn;  // from its first point to its second
        QPointF first, second, inset;
    };
    const Case cases[] = {
        {VellKind::frame, {{900, 500}, QPointF(700, 300)}, {700, 300}, {900, 500}, {510, 215}},
        {VellKind::arrow, {{900, 500}, QPointF(700, 300)}, {900, 500}, {700, 300}, {510, 215}},
        {VellKind::zoom, {{990, 190}, QPointF(1010, 210)}, {990, 190}, {1010, 210}, {710, 135}},
        {VellKind::zoom, {{90, 400}, QPointF(110, 420)}, {90, 400}, {110, 420}, {390, 225}},
        {VellKind::zoom, {{1190, 400}, QPointF(1210, 420)}, {1190, 400}, {1210, 420}, {910, 225}},
        {VellKind::zoom, {{710, 400}, QPointF(730, 420)}, {710, 400}, {730, 420}, {1010, 225}},
    };
    for (const Case& c : cases) {
        vell.offer(pending(c.drawn.left(), c.drawn.top(), c.drawn.right(), c.drawn.bottom()));
        const std::optional<VellItem> made = vell.made(c.kind);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->id, 10);
        EXPECT_EQ(made->kind, c.kind);
        EXPECT_EQ(QPointF(made->x, made->y), c.first) << VellKinds::raw(c.kind).toStdString();
        EXPECT_EQ(QPointF(made->x2, made->y2), c.second);
        EXPECT_EQ(QPointF(made->bx, made->by), c.inset) << c.drawn.center().x();
        EXPECT_EQ(made->text, "words");
        EXPECT_EQ(made->color, 2);
        EXPECT_EQ(made->size, 1.5);
        EXPECT_EQ(made->cam, 0);
    }
    // An item lasts as long as the last one was given, from the tenth at or before the
    // playhead, and never past the end.
    Defaults::standard().set("vellLasts", 3.5);
    seek(1.37);
    std::optional<VellItem> made = vell.made(VellKind::label);
    EXPECT_NEAR(made->from, 1.3, 1e-9);
    EXPECT_NEAR(made->to, 4.8, 1e-9);
    seek(5.5);
    made = vell.made(VellKind::label);
    EXPECT_NEAR(made->from, 5.5, 1e-9);
    EXPECT_EQ(made->to, vell.total());
    Defaults::standard().set("vellLasts", "long");  // not a number: two seconds
    seek(1);
    EXPECT_NEAR(vell.made(VellKind::label)->to, 3, 1e-9);
    // Items are made for the camera shown big.
    grid->setMainCamera(Camera::back);
    spinPosted();
    vell.offer(pending(0, 0, 10, 10));
    EXPECT_EQ(vell.made(VellKind::spot)->cam, Cameras::raw(Camera::back));
}

TEST_F(Workspace, TheArrowIsOfferedOnlyForABoxDraggedOutFarEnough) {
    VellController& vell = *made;
    reopen();
    const std::vector<VellKind> boxes{VellKind::frame, VellKind::spot, VellKind::zoom, VellKind::label};
    std::vector<VellKind> withArrow{VellKind::arrow};
    withArrow.insert(withArrow.end(), boxes.begin(), boxes.end());
    EXPECT_TRUE(vell.choices().empty());
    vell.offer(pending(100, 100, 110, 108));  // a tap: hypot(24, 20)
    EXPECT_EQ(vell.choices(), boxes);
    vell.offer(pending(100, 100, 160, 100));  // hypot(60, 20) > 60
    EXPECT_EQ(vell.choices(), withArrow);
    vell.offer(pending(100, 100, 140, 140));  // hypot(40, 40) < 60
    EXPECT_EQ(vell.choices(), boxes);
}

TEST_F(Workspace, HowLongAnItemStaysIsRoundedKeptInsideAndRemembered) {
    VellController& vell = *made;
    const double end = engine->totalSec();
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 1, 2), item(VellKind::frame, 2, end - 2, end - 1)};
    open(doc);
    struct Case {
        std::int64_t id;
        double asked, lasts;
    };
    for (const Case& c : {Case{1, 2.25, 2.3}, Case{1, 0.1, 0.3}, Case{2, 10, 2}, Case{2, -4, 0.3}}) {
        vell.stay(c.id, c.asked);
        const VellItem& timed = vell.doc().items[size_t(c.id - 1)];
        EXPECT_NEAR(timed.to - timed.from, c.lasts, 1e-9) << c.asked;
        EXPECT_NEAR(*Defaults::standard().number("vellLasts"), c.lasts, 1e-9);
    }
    EXPECT_EQ(vell.undoSteps(), 0u);  // the control's release commits
    // A playhead left past the new end is brought back onto the item.
    seek(2);
    vell.stay(1, 0.5);
    ASSERT_TRUE(spinUntil([&] { return std::abs(engine->currentTime() - 1.02) < 0.01; }, kWait));
    vell.stay(99, 3);  // no such item
    EXPECT_NEAR(*Defaults::standard().number("vellLasts"), 0.5, 1e-9);
}

namespace {
struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};
}  // namespace

// A drag of the duration dial changes the item's end at every step. While the playhead stays
// inside the span the canvas shows the same picture and is not repainted for it; a step that
// ends the item before the playhead is.
TEST_F(Workspace, ADurationDragRepaintsTheCanvasOnlyWhenItsPictureChanges) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items.push_back(item(VellKind::frame, 1, 1, 4));
    open(doc);
    seek(2.5);
    vell.select(1);
    spinPosted();
    PaintCount counted;
    vell.canvas()->installEventFilter(&counted);
    for (int step = 1; step <= 20; ++step) {
        vell.stay(1, 2 + step / 10.0);
        spinPosted();
    }
    EXPECT_LT(counted.paints, 5);
    counted.paints = 0;
    vell.stay(1, 1);  // ends at 2 s, before the playhead
    ASSERT_TRUE(spinUntil([&] { return counted.paints > 0; }, kWait));
    vell.canvas()->removeEventFilter(&counted);
}

TEST_F(Workspace, EveryCommittedChangeIsOneStepOfUndoAndRedo) {
    VellController& vell = *made;
    VellDoc doc;
    VellItem first = item(VellKind::frame, 4, 0, 2);
    first.x = 100, first.y = 100, first.x2 = 200, first.y2 = 150;
    doc.items = {first};
    open(doc);
    EXPECT_FALSE(vell.duplicate());  // nothing selected
    EXPECT_FALSE(vell.undo());
    EXPECT_FALSE(vell.redo());

    vell.select(4);
    ASSERT_TRUE(vell.duplicate());
    ASSERT_EQ(vell.doc().items.size(), 2u);
    const VellItem& copy = vell.doc().items[1];
    EXPECT_EQ(copy.id, 5);
    EXPECT_EQ(vell.selected(), 5);
    EXPECT_EQ(QRectF(QPointF(copy.x, copy.y), QPointF(copy.x2, copy.y2)), QRectF(QPointF(140, 140), QPointF(240, 190)));
    EXPECT_EQ(QPointF(copy.bx, copy.by), QPointF(940, 340));
    EXPECT_EQ(vell.undoSteps(), 1u);
    const VellDoc afterFirst = vell.doc();

    vell.change(5, [](VellItem& i) { i.color = 3; });
    vell.commit();
    vell.commit();  // nothing changed since: no step
    EXPECT_EQ(vell.undoSteps(), 2u);
    // The file holds what was committed.
    EXPECT_EQ(VellJson::decodeDoc(fileBytes(docPath()))->items[1].color, 3);

    ASSERT_TRUE(vell.undo());
    EXPECT_EQ(vell.doc(), afterFirst);
    EXPECT_EQ(vell.saved(), afterFirst);
    EXPECT_EQ(VellJson::decodeDoc(fileBytes(docPath()))->items[1].color, 0);
    ASSERT_TRUE(vell.redo());
    EXPECT_EQ(vell.doc().items[1].color, 3);
    ASSERT_TRUE(vell.undo());
    ASSERT_TRUE(vell.undo());
    EXPECT_EQ(vell.doc().items.size(), 1u);
    EXPECT_EQ(vell.redoSteps(), 2u);
    // A new step forgets what could be redone; an uncommitted change goes with an undo.
    vell.remove(4);
    EXPECT_TRUE(vell.doc().items.empty());
    EXPECT_FALSE(vell.selected());
    EXPECT_EQ(vell.redoSteps(), 0u);
    vell.change(4, [](VellItem& i) { i.hidden = true; });  // no such item any more: nothing
    EXPECT_EQ(vell.doc(), vell.saved());
}

TEST_F(Workspace, EscapeLeavesTheEditingAndALabelWithoutText) {
    VellController& vell = *made;
    VellDoc doc;
    VellItem label = item(VellKind::label, 2, 0, 5);
    label.text = "x";
    doc.items = {item(VellKind::frame, 1, 0, 5), label};
    open(doc);

    // A drag given up with Escape leaves no trace; released, it is one step.
    vell.down({300, 360});
    EXPECT_EQ(vell.selected(), 2);  // the later item wins
    vell.drag({350, 400});
    EXPECT_EQ(vell.doc().items[1].x, 250);
    vell.escape();
    EXPECT_EQ(vell.doc(), vell.saved());
    EXPECT_FALSE(vell.gesturing());
    EXPECT_FALSE(vell.selected());
    EXPECT_EQ(vell.undoSteps(), 0u);
    vell.down({300, 360});
    vell.drag({350, 400});
    vell.up();
    EXPECT_EQ(vell.undoSteps(), 1u);
    EXPECT_EQ(vell.doc().items[1].y2, 460);

    struct Case {
        QString text;
        bool kept;
    };
    for (const Case& c : {Case{"a", true}, Case{"\t a \u00a0", true}, Case{"   \t", false}}) {
        vell.change(2, [&](VellItem& i) { i.text = c.text; });
        vell.select(2);
        vell.offer(item(VellKind::arrow, 0, 0, 1));
        vell.share(true);
        vell.escape();
        EXPECT_FALSE(vell.ask());
        EXPECT_FALSE(vell.sharing());
        EXPECT_EQ(vell.doc().items.size(), c.kept ? 2u : 1u) << c.text.toStdString();
        EXPECT_EQ(vell.doc(), vell.saved());  // committed
    }
}

TEST_F(Workspace, TheWorkspaceKeys) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 0, 5)};
    open(doc);
    QKeyEvent escape = press(Qt::Key_Escape), remove = press(Qt::Key_Backspace), forward = press(Qt::Key_Delete);
    EXPECT_FALSE(vell.keyDown(&escape));  // nothing to leave: the window's Escape
    EXPECT_FALSE(vell.keyDown(&remove));
    vell.select(1);
    vell.share(true);
    EXPECT_FALSE(vell.keyDown(&forward));  // the share strip keeps its item
    EXPECT_EQ(vell.doc().items.size(), 1u);
    EXPECT_TRUE(vell.keyDown(&escape));
    EXPECT_FALSE(vell.sharing());
    vell.select(1);
    EXPECT_TRUE(vell.keyDown(&forward));
    EXPECT_TRUE(vell.doc().items.empty());
    QKeyEvent other = press(Qt::Key_X);
    EXPECT_FALSE(vell.keyDown(&other));
    QKeyEvent turn = press(Qt::Key_T, Qt::ShiftModifier);
    EXPECT_TRUE(vell.keyDown(&turn));
}

TEST_F(Workspace, CtrlZGoesToTheWorkspaceFirstAndOnToTheMenu) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {item(VellKind::frame, 1, 0, 5)};
    open(doc);
    int menuUndos = 0, menuRedos = 0;
    auto* undo = new QAction(window.get());
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QObject::connect(undo, &QAction::triggered, [&] { ++menuUndos; });
    auto* redo = new QAction(window.get());
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QObject::connect(redo, &QAction::triggered, [&] { ++menuRedos; });
    window->addActions({undo, redo});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto key = [&](int k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), k, m);
    };

    vell.select(1);
    key(Qt::Key_D);
    EXPECT_EQ(vell.doc().items.size(), 2u);
    key(Qt::Key_Z);  // the workspace has a step to undo
    EXPECT_EQ(vell.doc().items.size(), 1u);
    EXPECT_EQ(menuUndos, 0);
    key(Qt::Key_Z);  // it has none: the menu's
    EXPECT_EQ(menuUndos, 1);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vell.doc().items.size(), 2u);
    EXPECT_EQ(menuRedos, 0);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(menuRedos, 1);
    vell.select(std::nullopt);
    key(Qt::Key_D);  // nothing selected: not taken
    EXPECT_EQ(vell.doc().items.size(), 2u);

    // In the timeline's edit mode the edit undoes, unless a workspace item is selected.
    host.editing = true;
    key(Qt::Key_Z);
    EXPECT_EQ(menuUndos, 2);
    EXPECT_EQ(vell.doc().items.size(), 2u);
    vell.select(1);
    key(Qt::Key_Z);
    EXPECT_EQ(vell.doc().items.size(), 1u);
    EXPECT_EQ(menuUndos, 2);
    host.editing = false;

    // A text field being edited takes its own Ctrl+Z.
    vell.redo();
    auto* field = new QLineEdit(window.get());
    field->show();
    field->setFocus();
    QTest::keyClicks(field, "ab");
    key(Qt::Key_Z);
    EXPECT_NE(field->text(), "ab");
    EXPECT_EQ(vell.doc().items.size(), 2u);
    EXPECT_EQ(menuUndos, 2);

    // Behind a sheet, wherever the focus is, the keys are the sheet's or the menu's: the
    // document and its file stay as they are.
    vell.change(2, [](VellItem& i) { i.hidden = true; });
    vell.commit();
    vell.undo();
    vell.select(1);
    const VellDoc before = vell.doc();
    const QByteArray stored = fileBytes(docPath());
    Sheet sheet(window.get());
    sheet.panel()->resize(300, 200);
    sheet.show();
    for (QWidget* focus : {sheet.panel(), static_cast<QWidget*>(vell.canvas())}) {
        focus->setFocus();
        key(Qt::Key_Z);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        key(Qt::Key_D);
    }
    EXPECT_EQ(vell.doc(), before);
    EXPECT_EQ(fileBytes(docPath()), stored);
    EXPECT_EQ(menuUndos, 4);
    EXPECT_EQ(menuRedos, 3);
    sheet.close();
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // the sheet gone, the workspace's again
    EXPECT_TRUE(vell.doc().items[1].hidden);
}
