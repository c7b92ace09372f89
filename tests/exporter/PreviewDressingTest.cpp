// The export preview's overlay: which layers it holds for each shape, readout choice and
// product-mark setting, in which order and at which size, and a build overtaken by a newer one
// never reaching the preview.
#include "SheetFixture.h"

#include "ClipWriter.h"
#include "exporter/PreviewDressing.h"
#include "exporter/PreviewView.h"
#include "kit/Check.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"
#include "render/Hud.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
// A 1448 x 938 front clip with driving data, 2 s long, written once.
QString frontClip() {
    static QTemporaryDir dir;
    static const QString clip = [] {
        ClipPlan plan;
        plan.width = 1448;
        plan.height = 938;
        plan.seconds = 2;
        const QString path = dir.filePath("2024-05-01_12-00-00-front.mp4");
        EXPECT_TRUE(ClipWriter::write(path, plan).ok());
        return path;
    }();
    return clip;
}

// The burn-in of the clip's recording: its slot and one item over the whole picture, which
// makes the burned-in overlay.
std::shared_ptr<const BurnIn> oneItem() {
    auto burnIn = std::make_shared<BurnIn>();
    Slot slot;
    slot.urls = {{Camera::front, frontClip()}};
    slot.length = MediaTime::fromSeconds(2, 600);
    burnIn->slots = {slot};
    burnIn->items = [](const PlacedPieces& placed) {
        auto item = std::make_shared<Layer>();
        item->setFrame(QRectF(QPointF(0, 0), placed.frame()));
        return std::vector<std::shared_ptr<const Layer>>{item};
    };
    return burnIn;
}

// Names the root's layers by what they are, bottom to top.
std::vector<std::string> layersOf(const Layer& root, QSizeF size) {
    std::vector<std::string> names;
    const QRectF mark = Hud::watermark(size)->frame();
    for (const auto& layer : root.sublayers) {
        const QRectF frame = layer->frame();
        if (frame == mark) names.push_back("mark");
        else if (frame == QRectF(QPointF(0, 0), size)) names.push_back("burn");
        else if (!layer->tracks.opacity.empty()) names.push_back(frame.width() == size.width() ? "strip" : "card");
        else names.push_back("?");
    }
    return names;
}
}  // namespace

TEST(PreviewDressing, LayersOrderAndFrameForEachShapeReadoutAndMark) {
    struct Case {
        bool vertical, hud, wm;
        std::vector<std::string> layers;
    };
    const Case cases[] = {
        {false, true, true, {"burn", "strip", "mark"}},
        {false, true, false, {"burn", "strip"}},
        {false, false, true, {"burn", "mark"}},
        {false, false, false, {"burn"}},
        // 9:16 leaves out the burned-in overlay, as the export does, and reads the card.
        {true, true, true, {"card", "mark"}},
        {true, true, false, {"card"}},
        {true, false, true, {"mark"}},
        {true, false, false, {}},
    };
    for (const Case& c : cases) {
        PreviewDressing::Snapshot snapshot;
        snapshot.pieces = {{frontClip(), 0.05, 1.5}};
        snapshot.options.hud = c.hud;
        snapshot.options.wm = c.wm;
        snapshot.options.vertical = c.vertical;
        snapshot.options.burnIn = oneItem();
        const PreviewDressing::Dressed dressed = PreviewDressing::build(snapshot);
        const QSizeF size = c.vertical ? QSizeF(526, 938) : QSizeF(1448, 938);
        const std::string label = std::string(c.vertical ? "vertical" : "wide") + (c.hud ? " hud" : "") + (c.wm ? " wm" : "");
        EXPECT_EQ(dressed.size, size) << label;
        ASSERT_TRUE(dressed.layer) << label;
        EXPECT_EQ(dressed.layer->frame(), QRectF(QPointF(0, 0), size)) << label;
        EXPECT_EQ(layersOf(*dressed.layer, size), c.layers) << label;
    }
    // Without a readable video there is nothing to lay over.
    PreviewDressing::Snapshot nothing;
    nothing.pieces = {{"/nowhere/2024-05-01_12-00-00-front.mp4", 0, 1}};
    nothing.options.burnIn = oneItem();
    EXPECT_FALSE(PreviewDressing::build(nothing).layer);
}

class PreviewDressingSheet : public SheetTest {};

TEST_F(PreviewDressingSheet, ABuildOvertakenByANewerOneIsDropped) {
    open(editing({{0, Camera::front}}, {}));  // the whole recording: three pieces to read out
    waitForPreview(true);
    // A build with the readout and the mark, overtaken at once by one with neither, which
    // finishes long before it: only the newer may reach the preview.
    Defaults::standard().set("wm", "on");
    sheet->hudBox()->setOn(true);
    sheet->dress();
    Defaults::standard().set("wm", "off");
    sheet->hudBox()->setOn(false);
    sheet->dress();
    Queue::drain();  // both builds finished and their hand-overs handled
    Defaults::standard().remove("wm");
    ASSERT_TRUE(sheet->preview()->over());
    EXPECT_EQ(layersOf(*sheet->preview()->over(), sheet->preview()->picture()), std::vector<std::string>());
}
