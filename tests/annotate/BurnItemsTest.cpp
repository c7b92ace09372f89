// The annotation items burned into an export as layers: where and when each shows, its fades as
// the output's keys step, its size at any output width, and zoom insets drawn from grabbed frames
// 12 times a second through a small cache.
#include "annotate/BurnItems.h"


#include <QPainter>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {
// One 20 s clip of the front and back cameras at the front camera's proportions.
std::vector<Slot> slots() {
    Slot slot;
    slot.urls = {{Camera::front, "/front.mp4"}, {Camera::back, "/back.mp4"}};
    slot.length = MediaTime(20, 1);
    return {slot};
}

// The front clip from its start (recording time = output time), into a 1920 x 1080 picture.
PlacedPieces wholeFront(double dur = 20) {
    return PlacedPieces(QSizeF(1920, 1080), {{"/front.mp4", 0.05, dur}}, slots(), [](const QString&) { return QSize(1448, 938); });
}

VellItem item(VellKind kind, double from, double to) {
    VellItem i;
    i.id = 1;
    i.kind = kind;
    i.x = 400, i.y = 500, i.x2 = 700, i.y2 = 500;
    i.bx = 1000, i.by = 300;
    i.from = from;
    i.to = to;
    return i;
}

VellDoc doc(std::vector<VellItem> items) {
    VellDoc d;
    d.items = std::move(items);
    return d;
}

using Layers = std::vector<std::shared_ptr<const Layer>>;

// The layers at output time `t` over a 1920 x 1080 picture, y down.
QImage paintedAt(const Layers& layers, double t, QSize size = {1920, 1080}) {
    Layer root;
    root.setFrame(QRectF(QPointF(0, 0), QSizeF(size)));
    root.sublayers = layers;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Layer::draw(p, root, t, size.height());
    p.end();
    return image;
}

std::vector<double> stateAt(const Layers& layers, double t) {
    std::vector<double> state;
    for (const auto& layer : layers) layer->appendState(t, state);
    return state;
}

// Counts grabs and answers a green picture at twice the editor's width.
struct Grabs {
    std::mutex lock;
    std::vector<double> seconds;
    BurnItems::Grab grab() {
        return [this](const QString& file, double at) -> std::optional<QImage> {
            EXPECT_EQ(file, "/front.mp4");
            const std::lock_guard<std::mutex> hold(lock);
            seconds.push_back(at);
            QImage image(2896, 1876, QImage::Format_RGB32);
            image.fill(QColor(40, 200, 60));
            return image;
        };
    }
    size_t count() {
        const std::lock_guard<std::mutex> hold(lock);
        return seconds.size();
    }
};
}  // namespace

TEST(BurnItems, ItemsFadeAsTheKeysStep) {
    const Layers layers = BurnItems::layers(wholeFront(), doc({item(VellKind::frame, 10, 12)}));
    ASSERT_EQ(layers.size(), 1u);
    const Layer& frame = *layers[0];
    const std::pair<double, double> cases[] = {{9.9, 0}, {10.0, 0}, {10.1, 0.4}, {10.125, 0.4},  // held from the key at 10.1
                                               {11, 1}, {11.9, 0.5}, {12.0, 0}, {12.1, 0}};
    for (const auto& [t, opacity] : cases) EXPECT_NEAR(frame.tracks.opacity.at(t, frame.opacity), opacity, 1e-6) << t;
}

TEST(BurnItems, OnlyShownItemsOfACameraOnScreenGetLayers) {
    VellItem hidden = item(VellKind::arrow, 0, 5);
    hidden.hidden = true;
    VellItem back = item(VellKind::arrow, 0, 5);
    back.cam = Cameras::raw(Camera::back);
    const VellItem late = item(VellKind::arrow, 30, 40);  // after the export's end
    EXPECT_TRUE(BurnItems::layers(wholeFront(), doc({hidden, item(VellKind::chev, 0, 5), back, late})).empty());
    EXPECT_TRUE(BurnItems::layers(wholeFront(0), doc({item(VellKind::arrow, 0, 5)})).empty());  // nothing to export

    // A still arrow lands where the front camera's picture puts it, and only in its span.
    const Layers shown = BurnItems::layers(wholeFront(), doc({item(VellKind::arrow, 0, 5)}));
    ASSERT_EQ(shown.size(), 1u);
    const QImage image = paintedAt(shown, 2);
    const PlacedPieces::Placed q = wholeFront().placed()[0];
    const QPoint shaft(int(q.ox + q.k * 550), int(q.oy + q.k * 500));
    EXPECT_EQ(image.pixelColor(shaft).rgb(), QColor(0x4C, 0xC3, 0xD9).rgb());
    EXPECT_EQ(qAlpha(image.pixel(int(q.ox + q.k * 550), int(q.oy + q.k * 560))), 0);
    EXPECT_EQ(qAlpha(paintedAt(shown, 5.1).pixel(shaft)), 0);
}

TEST(BurnItems, ItemsKeepTheirLookAtAnyOutputWidth) {
    // Still items are drawn at their piece's scale, so their shadows grow with the picture; zoom
    // insets are drawn in editor units and scaled as a whole.
    const auto frames = [](double width) {
        const PlacedPieces placed(QSizeF(width, width * 938 / 1448), {{"/front.mp4", 0.05, 5}}, slots(),
                                  [](const QString&) { return QSize(1448, 938); });
        std::vector<QRectF> out;
        for (const auto& layer : BurnItems::layers(placed, doc({item(VellKind::arrow, 0, 5), item(VellKind::zoom, 0, 5)}),
                                                   [](const QString&, double) { return std::nullopt; }))
            out.push_back(layer->frame());
        return out;
    };
    const std::vector<QRectF> small = frames(1448), large = frames(2896);
    ASSERT_EQ(small.size(), 2u);
    ASSERT_EQ(large.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(large[i].width(), 2 * small[i].width(), 3) << i;
        EXPECT_NEAR(large[i].height(), 2 * small[i].height(), 3) << i;
        EXPECT_NEAR(large[i].x(), 2 * small[i].x(), 3) << i;
    }
}

TEST(BurnItems, ZoomInsetsAreDrawnTwelveTimesASecondFromABoundedCache) {
    Grabs grabs;
    const Layers layers = BurnItems::layers(wholeFront(), doc({item(VellKind::zoom, 0, 10)}), grabs.grab(), 2);
    ASSERT_EQ(layers.size(), 1u);
    const PlacedPieces::Placed q = wholeFront().placed()[0];
    const QPoint inside(int(q.ox + q.k * 1000), int(q.oy + q.k * 300));
    EXPECT_EQ(paintedAt(layers, 1.05).pixelColor(inside).rgb(), QColor(40, 200, 60).rgb());
    ASSERT_EQ(grabs.count(), 1u);
    // Grabbed at the first key of its twelfth of a second (1.0 s), in the file's time.
    EXPECT_NEAR(grabs.seconds[0], 1.0 + 0.05, 1e-9);
    paintedAt(layers, 1.0);
    paintedAt(layers, 1.07);  // the same twelfth
    EXPECT_EQ(grabs.count(), 1u);
    EXPECT_EQ(stateAt(layers, 1.0), stateAt(layers, 1.07));
    EXPECT_NE(stateAt(layers, 1.0), stateAt(layers, 1.1));
    paintedAt(layers, 1.1);  // frame 13
    paintedAt(layers, 1.2);  // frame 14: frame 12 leaves the cache of two
    paintedAt(layers, 1.1);
    EXPECT_EQ(grabs.count(), 3u);
    paintedAt(layers, 1.0);
    EXPECT_EQ(grabs.count(), 4u);
    paintedAt(layers, 10.5);  // after its span: nothing grabbed
    EXPECT_EQ(grabs.count(), 4u);

    // Workers asking for one frame at once share one grab.
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) workers.emplace_back([&] { paintedAt(layers, 5.0); });
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(grabs.count(), 5u);

    // A failed grab draws the inset without its picture.
    const Layers blind = BurnItems::layers(wholeFront(), doc({item(VellKind::zoom, 0, 10)}),
                                           [](const QString&, double) { return std::nullopt; });
    EXPECT_EQ(paintedAt(blind, 3).pixelColor(inside).rgb(), QColor(Qt::black).rgb());
}
