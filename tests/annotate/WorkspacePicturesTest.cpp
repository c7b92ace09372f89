// Pictures of the workspace on the overlay recording, for a person to look at: the items of
// every kind over the wall with a selected frame's handles and item strip, the lanes below, the
// ask strip over a pending box (and with "Magnify" previewed), the share strip with the crop's
// shade and the watermark (text, then a logo), and the outcome of an export with its menu.
#include "WorkspaceFixture.h"

#include "annotate/VellCanvas.h"
#include "annotate/VellJson.h"
#include "annotate/VellLanes.h"
#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <QPainter>
#include <QTest>

namespace {
VellItem placed(VellKind kind, std::int64_t id, QRectF box, std::int64_t color) {
    VellItem i = item(kind, id, 0.5, 2.5);
    i.x = box.left(), i.y = box.top(), i.x2 = box.right(), i.y2 = box.bottom();
    i.color = color;
    return i;
}

class WorkspacePictures : public Workspace {
protected:
    void SetUp() override {
        Workspace::SetUp();
        window->resize(1200, 840);
        lanes = made->lanes();
        lanes->setParent(window.get());
        lanes->setGeometry(0, 712, 1200, 118);
        lanes->show();
        VellItem arrow = placed(VellKind::arrow, 1, {QPointF(330, 640), QPointF(520, 520)}, 0);
        arrow.text = "Look here";
        VellItem label = placed(VellKind::label, 3, {QPointF(980, 300), QPointF(1180, 420)}, 3);
        label.text = "Plate";
        VellItem zoom = placed(VellKind::zoom, 5, {QPointF(700, 560), QPointF(760, 600)}, 1);
        zoom.bx = 1180, zoom.by = 720;
        VellItem later = placed(VellKind::frame, 6, {QPointF(100, 100), QPointF(300, 200)}, 1);
        later.cam = Cameras::raw(Camera::back);
        later.from = 65.8, later.to = 70;
        later.name = "Cyclist";
        doc.items = {placed(VellKind::spot, 4, {QPointF(90, 300), QPointF(250, 460)}, 0), arrow,
                     placed(VellKind::frame, 2, {QPointF(640, 380), QPointF(820, 520)}, 2), label, zoom, later};
    }
    void TearDown() override {
        lanes->setParent(nullptr);
        Workspace::TearDown();
    }
    // Opens the document at the playhead `t` with the zoom inset's picture grabbed.
    void openAt(double t) {
        open(doc);
        seek(t);
        ASSERT_TRUE(tickUntil([this] { return !made->frame().isNull(); }));
    }
    void save(const QString& name, bool settle = true) {
        made->update();
        if (settle) spinPosted();  // the strip placed
        window->grab().toImage().save(testOutputDir() + "/" + name);
    }
    VellDoc doc;
    VellLanes* lanes = nullptr;
};
}  // namespace

TEST_F(WorkspacePictures, ItemsLanesStripsAndTheCropShade) {
    VellController& vell = *made;
    openAt(1);
    vell.select(2);
    save("workspace-items.png");

    vell.escape();
    VellItem pending = item(VellKind::arrow, 0, 0, 0);
    pending.x = 820, pending.y = 330, pending.x2 = 940, pending.y2 = 420;
    vell.offer(pending);
    save("workspace-ask.png");
    hoverChip("Magnify");
    save("workspace-ask-preview.png");

    vell.escape();
    // The watermark follows the user: the remembered one is the one shown.
    VellMark mark;
    mark.mode = "text";
    mark.text = "@zentrel.driver";
    Defaults::standard().setData("vellMark", *VellJson::encode(mark));
    openAt(1);
    vell.share(true);
    save("workspace-share.png");

    QImage logo(240, 120, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xE9, 0xB9, 0x49));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, 120, 120));
        p.setPen(Qt::white);
        p.setFont(QFont(QFont().family(), 48, QFont::Bold));
        p.drawText(QRectF(120, 0, 120, 120), Qt::AlignCenter, "ZT");
    }
    const QString file = support.path() + "/logo.png";
    ASSERT_TRUE(logo.save(file));
    mark.mode = "img";
    mark.corner = "tl";
    Defaults::standard().setData("vellMark", *VellJson::encode(mark));
    openAt(1);
    vell.share(true);
    ASSERT_TRUE(vell.setLogo(file));
    save("workspace-share-logo.png");

    // An export of the moment, and the menu offered for its file.
    chooseWholeClip();
    for (Btn* b : vell.strip()->findChildren<Btn*>()) {
        if (b->title() != "Export") continue;
        QTest::mouseClick(b, Qt::LeftButton);  // the strip is built again at once
        break;
    }
    save("workspace-exporting.png", false);  // at once: a short clip is soon written
    ASSERT_TRUE(spinUntil([&] { return !vell.exporting(); }, kWait));
    ASSERT_TRUE(PopMenu::current());
    save("workspace-exported.png");
    PopMenu::current()->close();
}
