// The camera compass: its outline resource, drawing with a camera highlighted, and picks by
// wedge and by dot, scaled.
#include "kit/Theme.h"
#include "player/CompassView.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/OutputDir.h"
#include "support/Pictures.h"

#define QTEST_QPA_MOUSE_HANDLING
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
const CompassView::Mount& mount(Camera camera) {
    for (const auto& m : CompassView::cams())
        if (m.camera == camera) return m;
    throw std::logic_error("no mount");
}

QPointF centroid(const QPolygonF& triangle) { return (triangle[0] + triangle[1] + triangle[2]) / 3; }

QString writeOutline(const QTemporaryDir& dir, const QByteArray& json) {
    const QString path = dir.filePath("outline.json");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(json);
    return path;
}
}  // namespace

TEST(CompassView, TheOutlineResourceFitsThePictureAndMatchesTheCameras) {
    const CompassView compass;
    EXPECT_EQ(compass.layerSizes(), (std::array<size_t, 4>{1, 1, 2, 2}));
    EXPECT_EQ(compass.sizeHint(), QSize(160, 228));
    // The front camera sits at the top of the windscreen, inside the body's outline, and the
    // back one on the tailgate.
    EXPECT_EQ(CompassView::placed(mount(Camera::front)), QPointF(90, 104));
    EXPECT_EQ(CompassView::placed(mount(Camera::back)), QPointF(90, 212));
}

TEST(CompassView, PicksByWedgeThenByDotInTableOrder) {
    const CompassView compass(nullptr, "/nonexistent/outline.json");
    const QPointF pillar = CompassView::placed(mount(Camera::leftPillar));
    EXPECT_EQ(compass.pick(pillar + QPointF(5, 0)), Camera::leftPillar);  // near its dot, in no wedge
    EXPECT_EQ(compass.pick(pillar + QPointF(7, 0)), std::nullopt);
    EXPECT_EQ(compass.pick(centroid(CompassView::wedge(mount(Camera::front)))), Camera::front);
    EXPECT_EQ(compass.pick(QPointF(90, 225)), Camera::back);

    // Where two wedges overlap, the camera earlier in the table wins.
    int overlaps = 0;
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 228; ++y) {
            std::vector<Camera> holders;
            for (const auto& m : CompassView::cams())
                if (CompassView::wedge(m).containsPoint(QPointF(x, y), Qt::OddEvenFill)) holders.push_back(m.camera);
            if (holders.size() < 2) continue;
            ++overlaps;
            EXPECT_EQ(compass.pick(QPointF(x, y)), holders.front()) << x << ", " << y;
        }
    EXPECT_GT(overlaps, 0);
}

TEST(CompassView, APressIsScaledAndReported) {
    auto window = hostWindow({400, 400});
    auto* compass = new CompassView(window.get());
    compass->setScale(0.6);
    compass->setGeometry(10, 10, 96, 137);
    compass->show();
    std::vector<Camera> picked;
    compass->onPick = [&](Camera c) { picked.push_back(c); };
    QTest::mouseClick(compass, Qt::LeftButton, {}, QPoint(54, 62));  // the picture point (90, 103.3)
    QTest::mouseClick(compass, Qt::LeftButton, {}, QPoint(93, 2));   // the top-right corner: nothing
    EXPECT_EQ(picked, std::vector<Camera>{Camera::front});
}

TEST(CompassView, DrawsEveryLayerAndHighlightsTheActiveCamera) {
    auto window = hostWindow({340, 480});
    auto* compass = new CompassView(window.get());
    compass->setScale(2);
    compass->setGeometry(10, 10, 320, 456);
    compass->setActive(Camera::back);
    compass->show();
    spinPosted();
    const QImage image = shot(compass);
    image.save(testOutputDir() + "/compass-back.png");
    auto at = [&](QPointF p) { return image.pixelColor((p * 2).toPoint()); };
    // The back wedge is filled at half strength, the front one only outlined.
    const QColor back = Theme::cam(Camera::back);
    const QColor filled = at(QPointF(90, 222));  // the back wedge reaches past the bottom edge
    EXPECT_GT(filled.red(), 120);
    EXPECT_GT(filled.green(), 80);
    EXPECT_LT(std::abs(filled.red() - back.red()), 80);
    const QColor open = at(centroid(CompassView::wedge(mount(Camera::front))));
    EXPECT_LT(open.red(), 90);
    // The back camera's dot is white and larger.
    EXPECT_TRUE(near(at(CompassView::placed(mount(Camera::back)) + QPointF(0, 2.5)), Qt::white, 40));
    // The glass roof shows inside the body.
    EXPECT_TRUE(near(at(QPointF(90, 128)), Theme::rgb(0x12161A), 12));
    EXPECT_TRUE(near(at(QPointF(90, 128 + 30 * 1.5)), Theme::rgb(0x2D363C), 12));  // the bed cover
}

TEST(CompassView, AnUnreadableOrMalformedOutlineLeavesOnlyItsLayersEmpty) {
    QTemporaryDir dir;
    const CompassView missing(nullptr, dir.filePath("none.json"));
    EXPECT_EQ(missing.layerSizes(), (std::array<size_t, 4>{0, 0, 0, 0}));
    const CompassView folder(nullptr, dir.path());  // not a regular file
    EXPECT_EQ(folder.layerSizes(), (std::array<size_t, 4>{0, 0, 0, 0}));
    const CompassView list(nullptr, writeOutline(dir, "[1, 2]"));
    EXPECT_EQ(list.layerSizes(), (std::array<size_t, 4>{0, 0, 0, 0}));
    const CompassView mixed(nullptr, writeOutline(dir, R"({"body": [[[0, 0], [1, 0], [1], [0, 1]]],
        "glass": [[["a", 0]]], "tonneau": {"x": 1}, "mirrors": [[[0.5, 0.5, 9]]], "extra": 1})"));
    EXPECT_EQ(mixed.layerSizes(), (std::array<size_t, 4>{1, 0, 0, 1}));
}
