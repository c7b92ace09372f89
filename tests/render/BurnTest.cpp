// The burned-in overlay: the 30 keys a second, the path ribbon and the chevrons on generated
// front clips (a piece that cannot be placed still moves the later ones on), the settings that
// leave them out, the items on top, and a picture.
#include "ReadoutClips.h"
#include "core/PitchStore.h"
#include "player/ChevronView.h"
#include "render/Burn.h"
#include "support/MediaClips.h"
#include "support/OutputDir.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {
Slot slotOf(double start, std::map<Camera, QString> urls) {
    Slot slot;
    slot.urls = std::move(urls);
    slot.timelineStart = MediaTime::fromSeconds(start, 600);
    slot.length = MediaTime::fromSeconds(60, 600);
    return slot;
}

// A straight drive under FSD at 12 m/s, 36 points a second, from well before 0 s to 20 s.
std::vector<TurnFinder::P> straightDrive() {
    std::vector<TurnFinder::P> drive;
    for (int i = -360; i <= 720; ++i) drive.push_back({i / 36.0, 0, true, 0, 12});
    return drive;
}

// The layers of the ribbon (gradients) and of the chevrons (pictures) in an overlay.
struct Parts {
    int ribbon = 0, chevrons = 0;
};
Parts partsOf(const std::shared_ptr<const Layer>& root) {
    Parts parts;
    if (!root) return parts;
    for (const auto& sub : root->sublayers) {
        if (sub->mask) ++parts.ribbon;
        else if (!sub->contents.isNull()) ++parts.chevrons;
    }
    return parts;
}

// The front clip of the path's picture space (494 x 320 gives the 938 editor rows), measured for
// its camera pitch.
QString pathClip() {
    const QString clip = MediaClips::clip("burn-front.mp4", 36, 3, {494, 320});
    PitchStore::shared().prepare({clip});
    return clip;
}

struct Vehicle {
    ScopedDefault car{"car", "cybertruck"};
};
}  // namespace

TEST(Burn, ThirtyKeysASecond) {
    EXPECT_EQ(Burn::keys(8).size(), 240u);
    const std::vector<double> keys = Burn::keys(1.5);
    ASSERT_EQ(keys.size(), 45u);
    EXPECT_DOUBLE_EQ(keys.back(), 44 / 30.0);
    EXPECT_TRUE(Burn::keys(0).empty());
    // Tracks hold each value from its key to the next.
    const Track<double> held = Burn::track<double>(0.1, {1, 2, 3});
    EXPECT_EQ(held.at(0.02, 0), 1);
    EXPECT_EQ(held.at(0.04, 0), 2);
    EXPECT_EQ(held.at(0.09, 0), 3);
}

TEST(Burn, NothingToShow) {
    Vehicle vehicle;
    const QString clip = pathClip();
    Burn::Source source{{slotOf(0, {{Camera::front, clip}})}, {{0, 3, -1}}, straightDrive(), {}};
    EXPECT_FALSE(Burn::layer({494, 320}, {{clip, 0.05, 0}}, source));              // no length
    EXPECT_FALSE(Burn::layer({494, 320}, {{"/elsewhere-front.mp4", 0, 2}}, source));  // in no slot
    ScopedDefault noPath("fsdpath", "off");
    ScopedDefault noChevrons("chevrons", "off");
    EXPECT_FALSE(Burn::layer({494, 320}, {{clip, 0.05, 2}}, source));  // no layer made
}

TEST(Burn, RibbonAndChevronsOverTheFrontCamera) {
    Vehicle vehicle;
    const QString clip = pathClip();
    const Burn::Source source{{slotOf(0, {{Camera::front, clip}})}, {{1.0, 2.5, -1}}, straightDrive(), {}};
    const auto overlay = Burn::layer({494, 320}, {{clip, 0.05, 2.9}}, source);
    const Parts parts = partsOf(overlay);
    EXPECT_EQ(parts.ribbon, 2);    // the fill, then the edges
    EXPECT_EQ(parts.chevrons, 5);  // the left side only
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->sublayers[0]->mask);

    // Chevron 0 shows while the turn runs, rippling on the output's seconds.
    const auto& outer = overlay->sublayers.back();
    EXPECT_EQ(outer->tracks.opacity.at(0.95, -1), 0);
    EXPECT_EQ(outer->tracks.opacity.at(1.0 + 0.001, -1), float(ChevronView::alpha(0, 1.0005)));  // te = from
    EXPECT_GT(outer->tracks.opacity.at(1.2, -1), 0.5);
    EXPECT_EQ(outer->tracks.opacity.at(1.9, -1), 0);  // the dark part of the second
    EXPECT_EQ(outer->tracks.opacity.at(2.6, -1), 0);  // after the turn
}

TEST(Burn, APieceThatCannotBePlacedKeepsTheLaterOnesOnTime) {
    Vehicle vehicle;
    const QString clip = pathClip();
    const Burn::Source source{{slotOf(0, {{Camera::front, clip}})}, {{0.0, 0.7, 1}}, straightDrive(), {}};
    // A second of a file in no slot, then the front clip: the turn shows from 1 s of output on.
    const auto overlay = Burn::layer({494, 320}, {{"/elsewhere-front.mp4", 0, 1}, {clip, 0.05, 2}}, source);
    ASSERT_TRUE(overlay);
    const auto& outer = overlay->sublayers.back();
    EXPECT_EQ(outer->tracks.opacity.at(0.2, -1), 0);
    EXPECT_GT(outer->tracks.opacity.at(1.2, -1), 0.5);
    EXPECT_EQ(outer->tracks.opacity.at(1.75, -1), 0);
}

TEST(Burn, ThePathOnlyOnThePicturesOfItsGeometryAndTheSettings) {
    Vehicle vehicle;
    const QString other = MediaClips::clip("burn-front-944.mp4", 36, 3, {494, 322});  // 944 editor rows
    const Burn::Source source{{slotOf(0, {{Camera::front, other}})}, {{0.0, 2.0, 1}}, straightDrive(), {}};
    const Parts parts = partsOf(Burn::layer({494, 322}, {{other, 0.05, 2}}, source));
    EXPECT_EQ(parts.ribbon, 0);
    EXPECT_EQ(parts.chevrons, 5);

    const QString clip = pathClip();
    const Burn::Source straight{{slotOf(0, {{Camera::front, clip}})}, {{0.0, 2.0, 1}}, straightDrive(), {}};
    {
        ScopedDefault off("chevrons", "off");
        EXPECT_EQ(partsOf(Burn::layer({494, 320}, {{clip, 0.05, 2}}, straight)).chevrons, 0);
    }
    {
        ScopedDefault off("fsdpath", "off");
        EXPECT_EQ(partsOf(Burn::layer({494, 320}, {{clip, 0.05, 2}}, straight)).ribbon, 0);
    }
    ScopedDefault model("car", "model3");  // the path is drawn for the Cybertruck only
    EXPECT_EQ(partsOf(Burn::layer({494, 320}, {{clip, 0.05, 2}}, straight)).ribbon, 0);
}

TEST(Burn, ItemsGoOnTop) {
    Vehicle vehicle;
    const QString clip = pathClip();
    Burn::Source source{{slotOf(0, {{Camera::front, clip}})}, {}, straightDrive(), {}};
    double total = 0;
    source.items = [&total](const PlacedPieces& placement) {
        total = placement.total();
        auto item = std::make_shared<Layer>();
        item->setFrame({10, 10, 20, 20});
        item->background = Qt::red;
        return std::vector<std::shared_ptr<const Layer>>{item};
    };
    const auto overlay = Burn::layer({494, 320}, {{clip, 0.05, 2}}, source);
    ASSERT_TRUE(overlay);
    EXPECT_DOUBLE_EQ(total, 2);
    EXPECT_EQ(overlay->sublayers.back()->background, QColor(Qt::red));
    EXPECT_EQ(partsOf(overlay).ribbon, 2);
}

TEST(Burn, ARibbonThatDoublesBackOverItselfStaysFilled) {
    Vehicle vehicle;
    const QString clip = MediaClips::clip("burn-front-1448.mp4", 36, 3, {1448, 938});
    PitchStore::shared().prepare({clip});
    // 20 m ahead of the start the drive turns right round and comes back over its own road.
    std::vector<TurnFinder::P> drive;
    for (int i = -360; i <= 720; ++i) drive.push_back({i / 36.0, 0, true, i > 72 ? 180.0 : 0, 10});
    const Burn::Source source{{slotOf(0, {{Camera::front, clip}})}, {}, drive, {}};
    const auto overlay = Burn::layer({1448, 938}, {{clip, 0.05, 2.9}}, source);
    ASSERT_TRUE(overlay);
    QImage frame(1448, 938, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    Layer::draw(p, *overlay, 0.1, 938);
    p.end();
    // Down the middle of the ribbon, between its edges, from 20 m ahead to near the car.
    int filled = 0, rows = 0;
    for (int y = 700; y < 840; y += 5, ++rows) filled += frame.pixelColor(714, y).alpha() > 8 ? 1 : 0;
    EXPECT_EQ(filled, rows);
}

TEST(Burn, Picture) {
    Vehicle vehicle;
    const QString clip = MediaClips::clip("burn-front-1448.mp4", 36, 3, {1448, 938});
    PitchStore::shared().prepare({clip});
    // Turning left over the first two seconds.
    std::vector<TurnFinder::P> drive;
    for (int i = -360; i <= 720; ++i) drive.push_back({i / 36.0, -1, true, i > 0 ? -8.0 * i / 36 : 0, 10});
    const Burn::Source source{{slotOf(0, {{Camera::front, clip}})}, {{0.0, 2.5, -1}}, drive, {}};
    const auto overlay = Burn::layer({1448, 938}, {{clip, 0.05, 2.9}}, source);
    ASSERT_TRUE(overlay);
    QImage frame(1448, 938, QImage::Format_RGB32);
    QPainter p(&frame);
    QLinearGradient road(0, 0, 0, 938);
    road.setColorAt(0, QColor(90, 120, 150));
    road.setColorAt(0.5, QColor(100, 100, 96));
    road.setColorAt(1, QColor(60, 60, 58));
    p.fillRect(frame.rect(), road);
    Layer::draw(p, *overlay, 1.2, 938);
    p.end();
    frame.save(testOutputDir() + "/burn-path-chevrons-1448.png");
    // The ribbon lies golden on the road below the horizon.
    int golden = 0;
    for (int y = 600; y < 938; y += 4)
        for (int x = 0; x < 1448; x += 4) {
            const QColor c = frame.pixelColor(x, y);
            golden += c.red() > c.blue() + 40 ? 1 : 0;
        }
    EXPECT_GT(golden, 500);
}

TEST(Burn, TheExportedClipsAndTheirNeighboursAreSearched) {
    std::vector<Slot> six(6);
    for (int i = 0; i < 6; ++i) six[size_t(i)].urls = {{Camera::front, QString("/%1-front.mp4").arg(i)}, {Camera::back, QString("/%1-back.mp4").arg(i)}};
    EXPECT_EQ(Burn::searched(six, {"/2-back.mp4"}), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(Burn::searched(six, {"/0-front.mp4"}), (std::set<int>{0, 1}));
    EXPECT_EQ(Burn::searched(six, {"/5-front.mp4", "/0-back.mp4"}), (std::set<int>{0, 1, 4, 5}));
    EXPECT_TRUE(Burn::searched(six, {"/other.mp4"}).empty());
    // With nothing to search the source still carries the slots and the items.
    BurnIn burnIn{six, [](const PlacedPieces&) { return std::vector<std::shared_ptr<const Layer>>(); }};
    const Burn::Source source = Burn::source(burnIn, {"/other.mp4"});
    EXPECT_EQ(source.slots.size(), 6u);
    EXPECT_TRUE(source.items);
    EXPECT_TRUE(source.turns.empty());
    EXPECT_TRUE(source.drive.empty());
}
