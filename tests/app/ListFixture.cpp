/*
 * Writes one small footage folder that tests on this fixture share, then starts the app on it and
 * gives tests ways to find, click and wait for rows. A test calls launchOnList() first, since the
 * lookups read the panel's list, which is filled only once the folder has been read. Row numbers
 * from rowOf() feed clickRow(), and the two waits poll the running app until it catches up or time
 * runs out.
 */
#include "ListFixture.h"

#include "DriveState.h"
#include "FootageTree.h"
#include "app/NativeApp.h"
#include "browser/ClipTable.h"
#include "player/PlaybackEngine.h"
#include "screens/LoadingView.h"
#include "support/EventLoop.h"

#include <QLabel>

#include <QTemporaryDir>
#include <cstdlib>
#include <stdexcept>

QString ListTest::root;

namespace {
// The first second of the drive from which the car drives itself for the length of a clip.
double selfDriving(uint32_t seed) {
    // Tries a start every half second and samples 1.2 s from it in steps of 0.1 s, a little more
    // than the 1 s clip: t = 4 needs ap == 1 from 4.0 to about 5.2. The first failing sample ends
    // that try.
    for (double t = 0; t < 300; t += 0.5) {
        bool all = true;
        for (double u = t; u <= t + 1.2 && all; u += 0.1) all = DriveState::at(u, seed).ap == 1;
        if (all) return t;
    }
    throw std::runtime_error("the drive script has no self-driving stretch");
}
}  // namespace

void ListTest::SetUpTestSuite() {
    // Suites derived from this fixture run this again; a root already set keeps them on the same
    // folder.
    if (!root.isEmpty()) return;
    static QTemporaryDir dir;  // lives for the program
    root = dir.filePath("TeslaCam");
    ClipPlan clip;
    clip.width = 160;
    clip.height = 104;
    clip.seconds = 1;

    FootageTree::Recording saved;
    saved.kind = FootageTree::Kind::Saved;
    saved.start = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
    saved.clips = 2;
    saved.clip = clip;
    saved.clip.driveStart = selfDriving(saved.clip.seed);

    FootageTree::Recording recent;
    recent.kind = FootageTree::Kind::Recent;
    recent.start = QDateTime(QDate(2024, 5, 2), QTime(8, 0));
    recent.clip = clip;

    FootageTree::Recording sentry;
    sentry.kind = FootageTree::Kind::Sentry;
    sentry.start = QDateTime(QDate(2024, 5, 1), QTime(18, 30));
    sentry.clip = clip;
    sentry.clip.seed = 3;

    const FootageResult written = FootageTree::write(root, {saved, recent, sentry});
    if (!written.ok()) throw std::runtime_error(written.error.toStdString());
}

void ListTest::SetUp() {
    WindowTest::SetUp();
    setenv("ZENTREL_REDUCE_MOTION", "1", 1);
}

void ListTest::TearDown() {
    WindowTest::TearDown();
    unsetenv("ZENTREL_REDUCE_MOTION");
}

void ListTest::launchOnList() {
    setenv("ZENTREL_FOLDER", root.toLocal8Bit().constData(), 1);
    launch();
    // Three is the number of recordings written above, so adding one there means changing it here.
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 3; }, 20));
    ASSERT_TRUE(waitPlaying(*app, app->panel().allEvents().front().id)) << app->chrome().status().text().toStdString();
    ASSERT_TRUE(waitUncovered(*app));
}

const EventRecord& ListTest::record(const QString& kind) const {
    for (const EventRecord& e : app->panel().allEvents())
        if (e.kind == kind) return e;
    throw std::runtime_error(("no " + kind + " recording").toStdString());
}

int rowOf(const NativeApp& app, const QString& id, std::optional<int> clip, std::optional<Camera> camera) {
    for (size_t i = 0; i < app.panel().rows().size(); ++i) {
        const Row& row = app.panel().rows()[i];
        // Optionals match exactly: with no clip given, only the recording row fits, not its clip
        // rows.
        if (row.id == id && row.child == clip && row.angle == camera) return int(i);
    }
    return -1;
}

void clickRow(NativeApp& app, int row) {
    // A -1 from rowOf() fails here, before any click.
    ASSERT_GE(row, 0);
    app.panel().table()->scrollRowToVisible(row);
    QTest::mouseClick(app.panel().table(), Qt::LeftButton, {}, app.panel().table()->rectOfRow(row).center());
}

bool waitPlaying(NativeApp& app, const QString& id, double seconds) {
    // The id is checked too, so a previous recording still playing doesn't count.
    return spinUntil(
        [&] { return app.screen().loadedID() == id && app.screen().engine() && app.screen().engine()->isPlaying(); },
        seconds);
}

bool waitUncovered(NativeApp& app) {
    // The view fades out after the controller has let go of it.
    return spinUntil(
        [&] {
            for (const LoadingView* view : app.chrome().window()->findChildren<LoadingView*>())
                if (view->isVisible()) return false;
            return true;
        },
        10);
}
