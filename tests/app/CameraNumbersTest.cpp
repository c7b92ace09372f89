// Cars with fewer than six cameras: the big pictures, the strip and the number keys go by one
// numbering, that of the cameras the recording has.
#include "ListFixture.h"

#include "FootageTree.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/ChipLabel.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
// `time` finds the recording again in the event list, and the place of a camera in `cameras`,
// counted from 1, is the number the test expects for it.
struct Car {
    QString time;                 // the recording's start
    std::vector<Camera> cameras;  // in camera order
};

// One RecentClips minute of each car, 160 x 104, 1 s.
QString writeCars(const QTemporaryDir& dir, const std::vector<Car>& cars) {
    QList<FootageTree::Recording> recordings;
    for (const Car& car : cars) {
        FootageTree::Recording r;
        r.start = QDateTime(QDate(2024, 6, 3), QTime::fromString(car.time, "HH:mm:ss"));
        // Emptied first, so that just the car's own cameras are written.
        r.cameras.clear();
        for (Camera camera : car.cameras) r.cameras << Cameras::key(camera);
        r.clip.width = 160;
        r.clip.height = 104;
        r.clip.seconds = 1;
        recordings << r;
    }
    const QString root = dir.filePath("TeslaCam");
    const FootageResult written = FootageTree::write(root, recordings);
    // ASSERT needs a void function, so a failed write is recorded here and the root returned all
    // the same.
    EXPECT_TRUE(written.ok()) << written.error.toStdString();
    return root;
}

void press(NativeApp& app, int key) {
    // Press and release go to one widget, even if the press moves the focus. The event text is
    // right for digits, since Qt::Key_1 is also the character code of "1".
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : app.chrome().window();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key)));
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(key)));
    QApplication::sendEvent(target, &up);
}
}  // namespace

TEST_F(WindowTest, CarsWithFourOrThreeCamerasNumberThemAlikeOnChipsStripAndKeys) {
    using C = Camera;
    // The second car lacks the back camera, so its left repeater is number 2 where the first car's
    // is 3; numbers fixed per camera would fail on it.
    const std::vector<Car> cars{
        {"10:00:00", {C::front, C::back, C::leftRepeater, C::rightRepeater}},
        {"11:00:00", {C::front, C::leftRepeater, C::rightRepeater}},
    };
    QTemporaryDir dir;
    const QString root = writeCars(dir, cars);
    // Set before launch() and taken back by the destructor, so a failed ASSERT that leaves the
    // test early clears it too.
    const struct ReducedMotion {
        ReducedMotion() { setenv("ZENTREL_REDUCE_MOTION", "1", 1); }
        ~ReducedMotion() { unsetenv("ZENTREL_REDUCE_MOTION"); }
    } reduced;
    launch();
    app->folders().openFolder(root);
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == cars.size(); }, 20));

    for (const Car& car : cars) {
        // Looked up by start time, so the order of the list does not matter.
        const auto event = std::find_if(app->panel().allEvents().begin(), app->panel().allEvents().end(),
                                        [&](const EventRecord& e) { return e.time == car.time; });
        ASSERT_NE(event, app->panel().allEvents().end());
        app->load(*event);
        ASSERT_TRUE(waitPlaying(*app, event->id)) << app->chrome().status().text().toStdString();
        ASSERT_TRUE(waitUncovered(*app));
        const CamGrid& wall = *app->screen().grid();
        // The checks below count through car.cameras, so the wall must hold the same cameras in
        // the same order.
        ASSERT_EQ(wall.order(), car.cameras);

        for (size_t i = 0; i < car.cameras.size(); ++i) {
            const Camera camera = car.cameras[i];
            const QString n = QString::number(i + 1);
            press(*app, Qt::Key_1 + int(i));
            EXPECT_EQ(app->screen().engine()->mainCamera(), camera) << n.toStdString();
            // The views are indexed by the camera's raw value, not by the number shown on them.
            ASSERT_TRUE(spinUntil([&] { return wall.bigViews[size_t(Cameras::raw(camera))]->isVisible(); }, 5));
            const CamView* big = wall.bigViews[size_t(Cameras::raw(camera))];
            const CamView* tile = wall.tileViews[size_t(Cameras::raw(camera))];
            EXPECT_EQ(big->chip->text(), " " + n + "  " + Cameras::label(camera).toUpper() + "  ");
            EXPECT_TRUE(tile->chip->text().startsWith(" " + n + "  " + Cameras::label(camera)))
                << tile->chip->text().toStdString();
            // The tooltips give the number the chips show.
            EXPECT_EQ(big->shownNumber(), int(i) + 1);
            EXPECT_EQ(tile->shownNumber(), int(i) + 1);
        }
        // The key after the last camera picks nothing.
        const Camera last = car.cameras.back();
        // Key_5 for the car with four cameras, Key_4 for the one with three: the main camera must
        // stay the one the loop picked last.
        press(*app, Qt::Key_1 + int(car.cameras.size()));
        EXPECT_EQ(app->screen().engine()->mainCamera(), last);
    }
}
