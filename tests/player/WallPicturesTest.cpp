// The camera wall with its overlays on generated footage, fed as the recording screen feeds them:
// pictures at 1200 x 700 and 2000 x 1500, normal and four-up, with the chevrons lit on each
// side, the path straight and curving, the driving-data card, a camera picked on the compass,
// the no-data panel, the live banner and the open Display card.
#include "core/EventLoader.h"
#include "core/PitchStore.h"
#include "core/TelemetryStore.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/ChevronView.h"
#include "player/CompassView.h"
#include "player/HudView.h"
#include "player/LiveBanner.h"
#include "player/OnVideoMenu.h"
#include "player/OverlayPicture.h"
#include "player/PathView.h"
#include "player/PlaybackEngine.h"
#include "player/TurnSearch.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"
#include "support/OutputDir.h"
#include "support/OverlayRecording.h"

#define QTEST_QPA_MOUSE_HANDLING
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
constexpr double kWait = 30;
const QString kPlace = "University Ave, Palo Alto";

// Feeds a generated recording through a PlaybackEngine into a wall and saves what the window
// shows. SetUp waits until the turns are found; a test then calls showAt to pause at a time and
// hand over that moment's data, and shoot to resize, wait for the overlays' pictures and grab the
// window. The checks read widget state; the saved images are not compared with anything. The
// window is declared after the engine, so it is destroyed first, while the engine's players still
// exist.
class WallPictures : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the engine and the stores are used, so that code reading the variable finds
        // the temporary folder, which is deleted with the fixture.
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
        Defaults::standard().set("car", "cybertruck");
        Defaults::standard().set("heading", "on");
        engine = readyEngine(overlayRecording());
        // A fatal failure here skips the test body but TearDown still runs, so TearDown must not
        // rely on the engine or the wall.
        ASSERT_TRUE(engine);
        window = hostWindow({1200, 700});
        grid = new CamGrid(engine->players(), window.get());
        grid->setFourOffered(true);
        grid->setGeometry(window->rect());
        grid->show();
        grid->onPick = [this](Camera camera) {  // as the main window answers a compass pick
            grid->setMainCamera(camera);
            grid->chevrons->setOnFront(camera == Camera::front);
            grid->fsdPath->setOnFront(camera == Camera::front);
        };
        search.feed(*grid, engine);
        search.start(*engine);
        spinPosted();
        QStringList fronts;
        for (const Slot& slot : engine->timeline().slots) fronts << slot.urls.at(Camera::front);
        PitchStore::shared().prepare(fronts);  // the pitch is known before the first picture
        // The turns are not there as soon as the search starts, and a test takes turns[0] by
        // index, so both must be in before it begins.
        ASSERT_TRUE(spinUntil([&] { return search.turns().size() == 2; }, kWait));
    }
    void TearDown() override {
        for (const char* key : {"car", "heading"}) Defaults::standard().remove(key);
        unsetenv("ZENTREL_SUPPORT");
    }

    // Pauses at `t` and gives the card what the refresh tick gives it there.
    void showAt(double t) {
        bool arrived = false;
        engine->seek(t, [&] { arrived = true; });
        ASSERT_TRUE(spinUntil([&] { return arrived; }, kWait));
        const Slot& slot = engine->timeline().slots[size_t(engine->timeline().slotIndex(t))];
        const QString front = slot.urls.at(Camera::front);
        tele.ensure(front);
        // The sample is looked up by time in the clip's own file, while t runs on the timeline, so
        // the part skipped at the clip's start is added back: 1.5 s after a slot's start is read
        // at 1.5 s + skip().
        const double into = t - slot.startSec() + EventLoader::skip().seconds();
        std::optional<Telemetry::Sample> sample;
        // The sample may not be there right after ensure(), so it is asked for until it is; the
        // assignment inside the condition keeps it for the card.
        ASSERT_TRUE(spinUntil([&] { return (sample = tele.sample(front, into, slot.rawDuration.at(Camera::front).seconds())).has_value(); }, kWait));
        grid->hud->setBlinkOn(true);
        grid->hud->setSample(sample);
        grid->hud->setNoData(std::nullopt);
        grid->hud->setPlace(kPlace);
        grid->hud->show();
        grid->hud->redraw();
        grid->chevrons->refresh();
        grid->fsdPath->refresh();
    }

    QImage shoot(QSize size, const QString& name) {
        window->resize(size);
        grid->setGeometry(QRect(QPoint(), size));
        spinPosted();  // the layouts
        // EXPECT, because ASSERT needs a function returning void. The posted events must run
        // first: before the resize is handled nothing may be pending yet, and this wait could end
        // on the old pictures.
        EXPECT_TRUE(spinUntil([&] {
            return !grid->chevrons->picture().pending() && !grid->fsdPath->picture().pending() && !grid->hud->picture().pending();
        }));
        const QImage image = window->grab().toImage();
        image.save(testOutputDir() + "/" + name);
        return image;
    }

    QTemporaryDir support;
    std::shared_ptr<PlaybackEngine> engine;
    std::unique_ptr<QWidget> window;
    CamGrid* grid = nullptr;
    TelemetryStore tele;
    TurnSearch search;
};
}  // namespace

TEST_F(WallPictures, NormalAndFourUpAtTwoSizes) {
    const std::vector<Turn> turns = search.turns();
    const double straight = turns[0].from + 1.0;
    const double curving = engine->timeline().slots[1].startSec() + 1.5;

    showAt(straight);
    shoot({1200, 700}, "wall-overlays-1200x700.png");
    EXPECT_FALSE(grid->chevrons->picture().shown().isEmpty());  // the left-turn set
    // At 1200 x 700 the overlay is 1012 wide, so the lit set's centre must fall between 506 and
    // 759: right of the middle, by less than a quarter of the width.
    EXPECT_LT(grid->chevrons->picture().shown().center().x(), grid->chevrons->width() / 2 + grid->chevrons->width() / 4);
    EXPECT_GT(grid->chevrons->picture().shown().center().x(), grid->chevrons->width() / 2);
    EXPECT_FALSE(grid->fsdPath->picture().shown().isEmpty());
    EXPECT_EQ(grid->hud->card().sample->ap, 1);

    showAt(curving);
    shoot({2000, 1500}, "wall-overlays-2000x1500.png");
    EXPECT_LT(grid->chevrons->picture().shown().center().x(), grid->chevrons->width() / 2);  // the right-turn set
    EXPECT_FALSE(grid->fsdPath->picture().shown().isEmpty());

    grid->setQuad(true);
    grid->live->show();
    shoot({1200, 700}, "wall-overlays-quad-1200x700.png");
    EXPECT_FALSE(grid->chevrons->isVisible());
    EXPECT_FALSE(grid->compass->isVisible());
    showAt(straight);
    shoot({2000, 1500}, "wall-overlays-quad-2000x1500.png");
}

TEST_F(WallPictures, ACameraPickedOnTheCompassTheNoDataPanelAndTheDisplayCard) {
    showAt(engine->timeline().slots[1].startSec() + 1.5);
    shoot({2000, 1500}, "wall-overlays-front-2000x1500.png");
    const QPointF back = CompassView::placed(CompassView::cams()[1]) * grid->compass->scale();
    QTest::mouseClick(grid->compass, Qt::LeftButton, {}, back.toPoint());
    EXPECT_EQ(grid->mainCamera(), Camera::back);
    EXPECT_EQ(grid->compass->active(), Camera::back);
    shoot({2000, 1500}, "wall-overlays-back-2000x1500.png");
    EXPECT_TRUE(grid->chevrons->picture().shown().isEmpty());  // only over the front camera

    grid->hud->setSample(std::nullopt);
    grid->hud->setNoData(QString("Parked"));
    grid->hud->redraw();
    shoot({1200, 700}, "wall-overlays-nodata-1200x700.png");

    // Goes back to the front camera through the handler a compass click uses, which also tells the
    // chevrons and the path.
    grid->onPick(Camera::front);
    grid->hud->setNoData(std::nullopt);
    showAt(1.0);
    // Opened while the window is still 1200 x 700, so the card must stay open through the resize
    // inside shoot.
    grid->onVideo->toggle();
    shoot({2000, 1500}, "wall-overlays-display-2000x1500.png");
    EXPECT_TRUE(grid->onVideo->isOpen());
    grid->onVideo->close();
}
