// The car's one description: its size, its cameras where the compass draws them, and the
// committed top outline written from it.
#include "CarShape.h"
#include "TopOutline.h"
#include "core/Camera.h"
#include "player/CompassView.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

// Q_INIT_RESOURCE can't be used inside a namespace, hence a plain static function. It registers
// the resources explicitly, since a linker may drop them from a static library.
static void initResources() { Q_INIT_RESOURCE(intro); }

TEST(CarShape, IsACybertruckSizedBody) {
    const CarShape car = CarShape::cybertruck();
    EXPECT_NEAR(car.length, 5.7, 0.05);
    EXPECT_NEAR(car.width, 2.0, 0.05);
    EXPECT_NEAR(car.height, 1.9, 0.05);
    double highest = 0;
    for (const CarShape::Station& s : car.body) highest = std::max(highest, s.top);
    EXPECT_DOUBLE_EQ(highest, car.height);
    // y grows from the first station to the last, so reversing the station order would turn this
    // difference negative.
    EXPECT_DOUBLE_EQ(car.body.back().y - car.body.front().y, car.length);
    EXPECT_EQ(car.wheels.size(), 2u);
}

TEST(CarShape, ItsCamerasAreWhereTheCompassDrawsThem) {
    const CarShape car = CarShape::cybertruck();
    ASSERT_EQ(car.mounts.size(), 6u);
    for (const CarShape::Mount& mount : car.mounts) {
        const auto camera = Cameras::from(mount.camera);
        ASSERT_TRUE(camera) << mount.camera.toStdString();
        // The compass's table has x toward the car's left and y toward its front.
        const auto& table = CompassView::cams()[size_t(Cameras::raw(*camera))];
        // The table is indexed by the camera's raw number, so a table in another order is caught
        // here, before its values are compared.
        ASSERT_EQ(table.camera, *camera);
        // The description's x runs to the car's right and its y to the back, so both signs flip:
        // (0.5, 1) in the table is (-0.5, -1) here.
        EXPECT_NEAR(mount.position.x, -table.position.x(), 1e-9) << mount.camera.toStdString();
        EXPECT_NEAR(mount.position.y, -table.position.y(), 1e-9) << mount.camera.toStdString();
        // A cross product of zero says the two directions lie on one line, and the positive dot
        // product below rules out opposite ones. Height is left out because the table is flat.
        const double cross = mount.look.x * -table.look.y() - mount.look.y * -table.look.x();
        const double dot = mount.look.x * -table.look.x() + mount.look.y * -table.look.y();
        EXPECT_NEAR(cross, 0, 1e-9) << mount.camera.toStdString();
        EXPECT_GT(dot, 0) << mount.camera.toStdString();
        EXPECT_GT(mount.position.z, car.sill);
        EXPECT_LE(mount.position.z, car.topAt(mount.position.y));
    }
}

TEST(CarShape, TheCommittedOutlineIsTheOneTheDescriptionGives) {
    initResources();
    QFile resource(CompassView::outlineResource);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray committed = resource.readAll();
    // Trimming both sides keeps a final newline in the file from counting as a difference.
    EXPECT_EQ(committed.trimmed(), TopOutline::json(CarShape::cybertruck()).trimmed())
        << "run: build/tools/car/zt-car top resources/public/intro/cybertruck-top.json";
    // Every point falls inside the compass's 160 x 228 picture.
    const QJsonObject outline = QJsonDocument::fromJson(committed).object();
    for (const QString& layer : {"body", "tonneau", "glass", "mirrors"}) {
        ASSERT_FALSE(outline.value(layer).toArray().isEmpty()) << layer.toStdString();
        for (const QJsonValue& polygon : outline.value(layer).toArray())
            for (const QJsonValue& point : polygon.toArray()) {
                // One unit is 30 pixels and the origin sits at (90, 128), so the point (1, -2)
                // lands on (120, 68).
                const double x = 90 + 30 * point[0].toDouble(), y = 128 + 30 * point[1].toDouble();
                EXPECT_TRUE(x >= 0 && x <= 160 && y >= 0 && y <= 228) << layer.toStdString() << " " << x << ", " << y;
            }
    }
}
