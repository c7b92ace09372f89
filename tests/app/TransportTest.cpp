// Driving a shown recording: seeks, steps, rate, clips, skims, the camera keys, the Escape
// chain, jumps to the trigger and to motion marks, snapping, and the tick's rules for an edit.
#include "ListFixture.h"
#include "PlaybackFixture.h"

#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/LineLabel.h"
#include "kit/PopMenu.h"
#include "kit/Scrub.h"
#include "kit/Theme.h"
#include "kit/Tip.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "player/CamGrid.h"
#include "player/CamView.h"
#include "player/FourTile.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

#include <QKeyEvent>
#include <QLabel>

namespace {
Btn* button(QWidget* in, const QString& title) {
    for (Btn* b : in->findChildren<Btn*>())
        if (b->title() == title) return b;
    return nullptr;
}

bool answer(NativeApp& app, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QString text = key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde ? QString(QChar(key)).toLower() : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    return app.keyDown(&press);
}
}  // namespace

class Transport : public PlaybackTest {
protected:
    // Paused exactly at `t`, with every camera landed.
    void pausedAt(double t) {
        if (app->screen().engine()->isPlaying()) app->screen().engine()->pause();
        app->screen().engine()->seek(t);
        ASSERT_TRUE(spinUntil([&] { return !app->screen().engine()->isStarting(); }, 10));
    }
    double now() const { return app->screen().engine()->currentTime(); }
    bool settled() const { return !app->screen().engine()->isStarting(); }
};

TEST_F(Transport, SeeksStepsClipsAndRate) {
    launchOnFootage();
    open(saved());
    const double total = app->screen().engine()->totalSec();
    pausedAt(3);

    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(now(), 4, 1e-6);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_NEAR(now(), 3, 1e-6);
    // Arrows step a frame, also as a held key repeats.
    const double frame = app->screen().engine()->frameDuration();
    key(Qt::Key_Right);
    EXPECT_NEAR(now(), 3 + frame, 1e-6);
    key(Qt::Key_Right, Qt::NoModifier, true);
    EXPECT_NEAR(now(), 3 + 2 * frame, 1e-6);
    pausedAt(0.4);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_NEAR(now(), 0, 1e-6);
    pausedAt(total - 0.5);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(now(), total - 0.1, 1e-6);  // the engine keeps 0.1 s short of the end

    // The seek buttons.
    pausedAt(3);
    QTest::mouseClick(button(app->chrome().barStack(), "-5s"), Qt::LeftButton);
    EXPECT_NEAR(now(), 0, 1e-6);
    pausedAt(total - 2);
    QTest::mouseClick(button(app->chrome().barStack(), "+5s"), Qt::LeftButton);
    EXPECT_NEAR(now(), total - 0.1, 1e-6);

    // Clip keys move to the neighbouring clip's start and stop at either end.
    pausedAt(1);
    key(Qt::Key_BracketRight);
    EXPECT_NEAR(now(), app->screen().engine()->timeline().slots[1].startSec(), 1e-6);
    key(Qt::Key_N);
    key(Qt::Key_BracketLeft);
    EXPECT_NEAR(now(), app->screen().engine()->timeline().slots[1].startSec(), 1e-6);
    key(Qt::Key_P);
    key(Qt::Key_P);
    EXPECT_NEAR(now(), 0, 1e-6);
    pausedAt(total - 1);
    key(Qt::Key_BracketRight);
    EXPECT_NEAR(now(), total - 1, 1e-6);

    // Space plays; a repeated Space is swallowed without toggling again.
    pausedAt(1);
    key(Qt::Key_Space);
    EXPECT_TRUE(app->screen().engine()->isPlaying() || app->screen().engine()->isStarting());
    key(Qt::Key_Space, Qt::NoModifier, true);
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 10));
    EXPECT_TRUE(spinUntil([&] { return app->screen().playBtn()->title() == "Pause"; }, 5));

    // The rate menu marks 1x; at 2x the playhead runs twice as fast as the clock.
    QTest::mouseClick(app->screen().rateBtn(), Qt::LeftButton);
    ASSERT_NE(PopMenu::current(), nullptr);
    PopMenu::current()->close();
    app->screen().setRate(2);
    EXPECT_EQ(app->screen().rateBtn()->title(), "2x");
    EXPECT_EQ(app->screen().engine()->rate(), 2.0f);
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 10));
    const double t0 = now(), h0 = HostClock::now();
    spinFor(1);
    EXPECT_GT((now() - t0) / (HostClock::now() - h0), 1.5);
    app->screen().setRate(0.5);
    EXPECT_EQ(app->screen().rateBtn()->title(), "0.5x");
}

TEST_F(Transport, SkimmingOnTheTimelineAndTheScrubBar) {
    launchOnFootage();
    open(saved());
    Defaults::standard().remove("skim");
    key(Qt::Key_S);
    EXPECT_TRUE(app->screen().skimOn());
    EXPECT_EQ(Defaults::standard().boolean("skim"), true);
    EXPECT_TRUE(app->screen().skimBtn()->selected());

    // Hovering while playing changes nothing.
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 10));
    app->screen().timeline()->onHover(5, false);
    EXPECT_FALSE(app->screen().skimOrigin());

    pausedAt(2);
    app->screen().timeline()->onHover(5, false);
    ASSERT_EQ(app->screen().skimOrigin(), 2.0);
    EXPECT_TRUE(app->screen().engine()->isSkimming());
    ASSERT_NE(Tip::current(), nullptr);
    EXPECT_EQ(Tip::current()->findChild<QLabel*>()->text(), "0:05.0");
    app->screen().timeline()->onHover(7.5, true);
    EXPECT_EQ(app->screen().skimOrigin(), 2.0);
    EXPECT_EQ(app->screen().engine()->skimTolerance, 0);
    spinFor(0.3);
    // The scrub bar and playhead stay at the origin while the skimmer follows the picture.
    EXPECT_NEAR(app->screen().scrub()->value(), 2, 1e-6);
    EXPECT_NEAR(app->screen().timeline()->playhead(), 2, 1e-6);
    EXPECT_TRUE(app->screen().timeline()->skimmer());
    EXPECT_TRUE(app->screen().timeLabel()->text().contains("0:02.0"));

    // Leaving puts the picture back where it stood.
    app->screen().timeline()->onLeave();
    EXPECT_FALSE(app->screen().skimOrigin());
    ASSERT_TRUE(spinUntil([&] { return !app->screen().engine()->isSkimming() && settled(); }, 10));
    EXPECT_NEAR(now(), 2, 1e-6);
    spinFor(0.2);
    EXPECT_FALSE(app->screen().timeline()->skimmer());

    // The scrub bar skims and lands where it is let go.
    app->screen().scrub()->onBegin();
    app->screen().scrub()->onMove(9);
    EXPECT_TRUE(app->screen().engine()->isSkimming());
    app->screen().scrub()->onEnd(11);
    ASSERT_TRUE(spinUntil([&] { return settled(); }, 10));
    EXPECT_NEAR(now(), 11, 1e-6);

    key(Qt::Key_S);
    EXPECT_FALSE(app->screen().skimOn());
    EXPECT_EQ(Defaults::standard().boolean("skim"), false);
    Defaults::standard().remove("skim");
}

// A press on the four-camera tile, delivered through the window as the window system delivers
// it, turns quad mode off and on again, on any of its cells and also as the second press of a
// double click; a press on a big picture in quad mode leaves quad mode for that camera.
TEST_F(Transport, TheFourCameraTileTurnsQuadModeOffAndOn) {
    launchOnFootage();
    open(saved());
    ASSERT_TRUE(waitUncovered(*app));
    CamGrid& wall = *app->screen().grid();
    QWindow* window = app->chrome().window()->windowHandle();
    const auto press = [&](QWidget* on, QPoint at, int delay = -1) {
        QTest::mouseClick(window, Qt::LeftButton, {}, on->mapTo(app->chrome().window(), at), delay);
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(wall.quad());
    const QRect tile = wall.fourTile->rect();
    for (const QPoint at : {tile.center(), QPoint(8, 8), QPoint(tile.width() - 8, tile.height() - 8)}) {
        press(wall.fourTile, at);
        EXPECT_FALSE(wall.quad()) << at.x() << "," << at.y();
        EXPECT_FALSE(app->screen().fourUp());
        EXPECT_FALSE(wall.fourTile->current());
        press(wall.fourTile, at);
        EXPECT_TRUE(wall.quad()) << at.x() << "," << at.y();
        EXPECT_TRUE(app->screen().fourUp());
        EXPECT_TRUE(wall.fourTile->current());
    }
    // Two presses quick enough to make a double click: each one counts.
    QTest::mouseDClick(window, Qt::LeftButton, {}, wall.fourTile->mapTo(app->chrome().window(), tile.center()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(wall.quad());
    // The back camera's big picture in quad mode: that camera big, then the tile brings quad back.
    CamView* back = wall.bigViews[size_t(Cameras::raw(Camera::back))];
    press(back, back->rect().center());
    EXPECT_FALSE(wall.quad());
    EXPECT_EQ(wall.mainCamera(), Camera::back);
    press(wall.fourTile, tile.center());
    EXPECT_TRUE(wall.quad());
}

TEST_F(Transport, CameraKeysPickAndHoldCameras) {
    launchOnFootage();
    open(saved());
    ASSERT_TRUE(app->screen().grid()->quad());
    // Outside edit mode: a camera outside the quad is swapped in, one inside leaves quad mode.
    key(Qt::Key_3);  // L Pillar
    release(Qt::Key_3);
    EXPECT_TRUE(app->screen().grid()->quad());
    EXPECT_EQ(app->screen().grid()->quadCams().back(), Camera::leftPillar);
    key(Qt::Key_2);
    EXPECT_FALSE(app->screen().grid()->quad());
    EXPECT_FALSE(app->screen().fourUp());
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::back);
    EXPECT_EQ(app->screen().grid()->mainCamera(), Camera::back);
    release(Qt::Key_2);
    EXPECT_FALSE(app->keys().cutInKey());
    for (int notCamera : {Qt::Key_7, Qt::Key_9, Qt::Key_0}) EXPECT_FALSE(answer(*app, notCamera));

    // In edit mode a held key cuts its camera in; only the last key pressed releases it.
    app->edit().setEdit(true);
    pausedAt(2);
    key(Qt::Key_4);  // L Repeater
    EXPECT_EQ(app->screen().engine()->displayedMain(), Camera::leftRepeater);
    ASSERT_TRUE(app->edit().model().held);
    EXPECT_NEAR(app->edit().model().held->t, 2, 1e-6);
    key(Qt::Key_5);  // pressed while 4 is down: remembered as the key, ignored as a camera
    EXPECT_EQ(app->keys().cutInKey(), Qt::Key_5);
    EXPECT_EQ(app->edit().model().held->cam, Camera::leftRepeater);
    QKeyEvent up4(QEvent::KeyRelease, Qt::Key_4, Qt::NoModifier);
    EXPECT_FALSE(app->keyUp(&up4));
    EXPECT_TRUE(app->edit().model().held);
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QString(), true);
    EXPECT_TRUE(app->keyUp(&repeat));  // a repeating key is still held
    EXPECT_TRUE(app->edit().model().held);
    release(Qt::Key_5);
    EXPECT_FALSE(app->edit().model().held);
    EXPECT_FALSE(app->screen().engine()->cutInCamera());
    const std::vector<TimelineView::Switch> expected{{0, Camera::front}, {2, Camera::leftRepeater}};
    EXPECT_EQ(app->screen().timeline()->switches(), expected);
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::leftRepeater);
    EXPECT_EQ(app->edit().model().history().size(), 1u);
    EXPECT_TRUE(Defaults::standard().has("edit:" + saved().id));
    // The Edit menu's Undo and Redo step through it, in edit mode only.
    app->menuUndo();
    EXPECT_EQ(app->screen().timeline()->switches().size(), 1u);
    EXPECT_FALSE(Defaults::standard().has("edit:" + saved().id));  // back to the default edit
    app->edit().setEdit(false);
    app->menuRedo();
    EXPECT_EQ(app->screen().timeline()->switches().size(), 1u);
    app->edit().setEdit(true);
    app->menuRedo();
    EXPECT_EQ(app->screen().timeline()->switches(), expected);
    Defaults::standard().remove("edit:" + saved().id);
}

TEST_F(Transport, EscapeClearsTheSelectionAndTheLoopKeepsPlaybackInIt) {
    launchOnFootage();
    open(saved());
    app->edit().setEdit(true);
    EXPECT_FALSE(answer(*app, Qt::Key_L));  // no selection: not handled
    app->edit().setSel(TimeRange{1, 2});
    EXPECT_TRUE(app->edit().clearBtn()->isVisibleTo(app->edit().clearBtn()->parentWidget()));
    key(Qt::Key_L);
    EXPECT_TRUE(app->edit().looping());
    EXPECT_TRUE(app->edit().loopBtn()->selected());
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 10));
    double latest = 0;
    spinUntil(
        [&] {
            latest = std::max(latest, now());
            return false;
        },
        2.5);
    EXPECT_LT(latest, 3.0);
    EXPECT_GE(now(), 0.7);

    key(Qt::Key_Escape);
    EXPECT_FALSE(app->edit().model().selRange);
    EXPECT_FALSE(app->screen().timeline()->sel());
    EXPECT_FALSE(app->edit().looping());
    EXPECT_FALSE(app->edit().loopBtn()->selected());
    EXPECT_FALSE(app->edit().clearBtn()->isVisibleTo(app->edit().clearBtn()->parentWidget()));

    // X removes the selection, and playing the edit skips what was removed.
    app->edit().setSel(TimeRange{1, 3});
    key(Qt::Key_X);
    const std::vector<TimeRange> cut{{1, 3}};
    EXPECT_EQ(app->screen().timeline()->cuts(), cut);
    EXPECT_FALSE(app->edit().model().selRange);
    pausedAt(0.5);
    app->screen().engine()->play();
    ASSERT_TRUE(spinUntil([&] { return now() >= 3.2; }, 10));
    EXPECT_LT(now(), 5);
    // Paused inside it, the status line says so, and stops saying so outside it.
    pausedAt(2);
    EXPECT_TRUE(spinUntil(
        [&] { return app->chrome().status().text() == "Playing a part you cut out. It will not be in your export."; },
        5));
    pausedAt(4);
    EXPECT_TRUE(spinUntil([&] { return app->chrome().status().text().isEmpty(); }, 5));

    // The saved edit is there at the next open, and the start message says so until playing.
    QStringList said;
    app->load(saved());
    ASSERT_TRUE(spinUntil(
        [&] {
            if (said.isEmpty() || said.back() != app->chrome().status().text()) said << app->chrome().status().text();
            return app->screen().loadedID() == saved().id && app->screen().engine()->isPlaying() &&
                   app->chrome().status().text().isEmpty();
        },
        20));
    EXPECT_EQ(app->screen().timeline()->cuts(), cut);
    EXPECT_TRUE(said.contains(app->screen().timeline()->trigLabel +
                              ". Starting 8 seconds before it. Then 2 more clips of footage that carries on from it. "
                              "This recording has a saved edit: open Edit video to see or reset it."))
        << said.join(" | ").toStdString();
    Defaults::standard().remove("edit:" + saved().id);
}

TEST_F(Transport, JumpsToTheEventAndToMotionMarks) {
    launchOnFootage();
    open(saved());
    const double trig = *app->screen().trigT();
    pausedAt(10);
    app->screen().jumpBtn()->onClick();  // a second before the trigger, still paused (it lives in the edit box)
    EXPECT_NEAR(now(), trig - 1, 1e-6);
    EXPECT_FALSE(app->screen().engine()->isPlaying());
    QTest::mouseClick(app->screen().momentBtn(), Qt::LeftButton);  // 15 s before it, which is 0, and plays
    ASSERT_TRUE(spinUntil([&] { return app->screen().engine()->isPlaying(); }, 10));
    EXPECT_LT(now(), 1.5);

    app->screen().timeline()->setPins({{5, Camera::back}, {15, Camera::rightRepeater}});
    pausedAt(3.4);
    key(Qt::Key_M);  // 5 s leads in at 3 s, not ahead by more than 0.5 s: the next one
    EXPECT_GE(now(), 13 - 1e-6);
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::rightRepeater);
    pausedAt(13.3);  // 15 s leads in at 13 s, not behind by more than 0.5 s: the one before
    key(Qt::Key_M, Qt::ShiftModifier);
    EXPECT_GE(now(), 3 - 1e-6);
    EXPECT_LT(now(), 4.5);
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::back);

    // Playback goes on from each jump's lead-in, past it: the previous mark is the one before
    // the mark last jumped to, every time.
    app->screen().timeline()->setPins({{3, Camera::back}, {6, Camera::leftPillar}, {9, Camera::rightRepeater}});
    pausedAt(11);
    for (double lead : {7.0, 4.0, 1.0}) {
        key(Qt::Key_M, Qt::ShiftModifier);
        ASSERT_TRUE(spinUntil([&] { return settled() && now() >= lead + 1; }, 10)) << lead;
        EXPECT_LT(now(), lead + 2.5) << lead;
    }
    EXPECT_EQ(app->screen().engine()->mainCamera(), Camera::back);

    // A pin plays from 2 s before it; in edit mode its camera is only a preview.
    app->edit().setEdit(true);
    pausedAt(10);
    app->screen().timeline()->onPin(2);
    EXPECT_EQ(app->edit().model().viewOverride, Camera::rightRepeater);
    EXPECT_EQ(app->screen().timeline()->switches().size(), 1u);
    app->screen().timeline()->onPin(7);  // no such pin
    EXPECT_EQ(app->edit().model().viewOverride, Camera::rightRepeater);
}

TEST_F(Transport, TheTickMarksMissingCamerasAndFillsTheSelfDrivingBand) {
    launchOnFootage();
    open(following());
    const double second = app->screen().engine()->timeline().slots[1].startSec();
    pausedAt(second + 1);
    const CamView* back = app->screen().grid()->tileViews[size_t(Cameras::raw(Camera::back))];
    ASSERT_TRUE(spinUntil([&] { return back->noFootage(); }, 5));
    EXPECT_TRUE(app->screen().grid()->bigViews[size_t(Cameras::raw(Camera::back))]->noFootage());
    EXPECT_TRUE(back->prep->isHidden());
    EXPECT_TRUE(app->screen().grid()->clipInfo->text().startsWith("Clip 2 of 2"));
    EXPECT_EQ(app->panel().shownClip(), 1);
    EXPECT_TRUE(app->screen().grid()->buf->isHidden());
    pausedAt(1);
    ASSERT_TRUE(spinUntil([&] { return !back->noFootage(); }, 5));

    // Every clip's spans become known in the background and the band follows.
    ASSERT_TRUE(spinUntil([&] { return app->screen().timeline()->fsdDone(); }, 30));
    EXPECT_FALSE(app->screen().timeline()->fsdReading());
    EXPECT_EQ(app->screen().fsdHave(), 2);
}

TEST_F(Transport, GSwitchesSnappingAndTheSnapButtonShowsUntilTheLastFlashEnds) {
    launchOnFootage();
    open(saved());
    Defaults::standard().remove("snap");
    ASSERT_TRUE(Snap::on());

    // Outside edit mode the switch is stored but the button stays hidden.
    key(Qt::Key_G);
    EXPECT_FALSE(Snap::on());
    EXPECT_EQ(Defaults::standard().boolean("snap"), false);
    EXPECT_FALSE(app->edit().snapBtn()->selected());
    EXPECT_TRUE(app->edit().snapBtn()->isHidden());

    // In edit mode two switches 1 s apart keep it up until 1.6 s after the second.
    app->edit().setEdit(true);
    ASSERT_TRUE(spinUntil([&] { return app->edit().snapFlash() == 0; }, 3));
    app->showSnap();
    EXPECT_TRUE(app->edit().snapBtn()->isHidden());
    key(Qt::Key_G);
    EXPECT_TRUE(Snap::on());
    EXPECT_TRUE(app->edit().snapBtn()->selected());
    EXPECT_FALSE(app->edit().snapBtn()->isHidden());
    spinFor(1.0);
    key(Qt::Key_G);
    const double second = HostClock::now();
    spinFor(1.0);
    EXPECT_FALSE(app->edit().snapBtn()->isHidden());  // the first flash is over, the second is not
    ASSERT_TRUE(spinUntil([&] { return app->edit().snapBtn()->isHidden(); }, 2));
    EXPECT_GE(HostClock::now() - second, 1.5);
    EXPECT_FALSE(Snap::on());

    // The shortcuts key is taken even while its sheet is still to come.
    EXPECT_TRUE(answer(*app, Qt::Key_Question, Qt::ShiftModifier));
    Defaults::standard().remove("snap");
}
