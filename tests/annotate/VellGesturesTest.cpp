// Presses on the canvas in editor space: what each press takes, how far from an item it still
// takes it, the handles, the plain click that plays, and the crop slid with the share strip open.
#include "WorkspaceFixture.h"

#include "annotate/VellRender.h"
#include "platform/Defaults.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

namespace {
VellItem at(VellKind kind, std::int64_t id, QPointF a, QPointF b) {
    VellItem i = item(kind, id, 0, 5);
    i.x = a.x(), i.y = a.y(), i.x2 = b.x(), i.y2 = b.y();
    return i;
}
}  // namespace

TEST_F(Workspace, APressTakesTheItemItLandsNear) {
    VellController& vell = *made;
    VellItem zoom = at(VellKind::zoom, 3, {1200, 700}, {1240, 740});
    zoom.bx = 700, zoom.by = 200;
    VellDoc doc;
    doc.items = {at(VellKind::frame, 1, {200, 300}, {400, 420}), at(VellKind::arrow, 2, {600, 600}, {800, 600}), zoom};
    open(doc);
    seek(1);

    enum class Took { nothing, body, inset };
    struct Case {
        const char* what;
        QPointF press;
        std::optional<std::int64_t> selected;
        Took took;
    };
    const Case cases[] = {
        {"13 left of a frame", {187, 360}, 1, Took::body},
        {"15 left of a frame", {185, 360}, std::nullopt, Took::nothing},
        {"17 off an arrow's line", {700, 617}, 2, Took::body},
        {"17 beyond its tip", {817, 600}, 2, Took::body},
        {"19 beyond its tip", {819, 600}, std::nullopt, Took::nothing},
        {"170 right of and 110 below an inset's centre", {870, 310}, 3, Took::inset},
        {"185 right of it", {885, 310}, std::nullopt, Took::nothing},
        {"in a zoom item's grown box", {1250, 720}, 3, Took::body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vell.down(c.press);
        EXPECT_EQ(vell.selected(), c.selected);
        EXPECT_TRUE(vell.gesturing());
        vell.drag(c.press + QPointF(10, 5));
        if (c.selected) {
            const VellItem& moved = vell.doc().items[size_t(*c.selected - 1)];
            const VellItem& before = vell.saved().items[size_t(*c.selected - 1)];
            EXPECT_EQ(moved.bx, before.bx + 10);  // the inset goes along either way
            EXPECT_EQ(moved.x, c.took == Took::inset ? before.x : before.x + 10);
            EXPECT_EQ(moved.y2, c.took == Took::inset ? before.y2 : before.y2 + 5);
        }
        vell.escape();
        EXPECT_EQ(vell.doc(), vell.saved());
    }

    // An item whose span ended more than 0.02 s before the playhead is not taken.
    vell.change(1, [](VellItem& i) { i.to = 0.97; });
    vell.down({300, 360});
    EXPECT_FALSE(vell.selected());
    vell.up();
    EXPECT_EQ(vell.undoSteps(), 1u);
}

TEST_F(Workspace, TheSelectedItemsHandlesTakeItsPoints) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {at(VellKind::arrow, 4, {100, 800}, {110, 800})};
    open(doc);
    vell.select(4);
    vell.down({105, 800});  // within 18 of both points: the first
    vell.drag({50, 850});
    vell.drag({60, 860});
    vell.up();
    const VellItem& arrow = vell.doc().items[0];
    EXPECT_EQ(QPointF(arrow.x, arrow.y), QPointF(60, 860));
    EXPECT_EQ(QPointF(arrow.x2, arrow.y2), QPointF(110, 800));
    EXPECT_EQ(vell.undoSteps(), 1u);
    vell.select(4);
    vell.down({112, 810});
    vell.drag({300, 300});
    vell.up();
    EXPECT_EQ(QPointF(vell.doc().items[0].x2, vell.doc().items[0].y2), QPointF(300, 300));
    // While the engine plays no handle is offered: the press takes the body instead.
    vell.select(4);
    play();
    vell.down({300, 300});
    EXPECT_FALSE(engine->isPlaying());  // a press on an item pauses
    vell.drag({310, 300});
    vell.up();
    EXPECT_EQ(vell.doc().items[0].x, 70);
}

TEST_F(Workspace, APlainClickPlaysAndOneThatDismissesDoesNot) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {at(VellKind::frame, 1, {200, 300}, {400, 420})};
    open(doc);
    vell.down({1000, 100});
    vell.up();
    EXPECT_EQ(host.toggles, 1);
    vell.select(1);
    vell.down({1000, 100});
    EXPECT_FALSE(vell.selected());
    vell.up();
    vell.offer(item(VellKind::arrow, 0, 0, 1));
    vell.down({1000, 100});
    EXPECT_FALSE(vell.ask());
    vell.up();
    EXPECT_EQ(host.toggles, 1);
    EXPECT_EQ(vell.undoSteps(), 0u);
}

TEST_F(Workspace, TheCropSlidesWithinThePicture) {
    VellController& vell = *made;
    VellDoc doc;
    doc.items = {at(VellKind::frame, 1, {200, 300}, {400, 420})};
    open(doc);
    ASSERT_EQ(vell.editorHeight(), 938);
    struct Case {
        QString shape;
        double by, cropX;
    };
    const Case cases[] = {
        {"9:16", 100, 0.5 + 100 / 920.375},
        {"9:16", 2000, 1},
        {"9:16", -2000, 0},
        {"16:9", 100, 0.5},  // spans the whole width: nothing to slide
        {"1:1", -51, 0.5 - 51.0 / 510},
    };
    for (const Case& c : cases) {
        Defaults::standard().set("vellShape", c.shape);  // the shape follows the user
        open(doc);
        vell.share(true);
        vell.down({300, 360});  // over the frame, but the share strip's presses slide the crop
        EXPECT_FALSE(vell.selected());
        vell.drag({300 + c.by, 360});
        EXPECT_NEAR(vell.doc().cropX, c.cropX, 1e-9) << c.shape.toStdString() << " " << c.by;
        vell.up();
        EXPECT_EQ(vell.undoSteps(), c.cropX == 0.5 ? 0u : 1u);
    }
}
