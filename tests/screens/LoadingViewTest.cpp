// Writes build/test-output/loading-screen.png (six cameras, three ready, the note up),
// loading-cloud.png (a download with its Cancel button) and loading-opening.png (no cameras
// known yet: the swinging bar), each a 1480 x 900 window.
#include "ScreenFixture.h"

#include "kit/Btn.h"
#include "kit/MarkView.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"
#include "screens/LoadingView.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <cstdlib>

namespace {
// Steps a loading screen by hand and checks its stage line, late note, tips, camera tiles,
// download state and departure. A test sets the view's callbacks and fields, then calls tick()
// with the elapsed seconds, which refreshes what the view reports. Leaving is different: the
// dissolve and the view's deletion need the event loop, so those tests spin it until the guarded
// pointer turns null. The reduced-motion and glass settings are shared by the whole process, so
// they are set before a view is made and removed afterwards.
const std::vector<Camera> kSix(Cameras::allCases.begin(), Cameras::allCases.end());

// A loading view over the whole of a shown 1480 x 900 window. Its own timer only runs while a
// test spins the event loop; the tests step it with tick() instead.
struct Screen {
    std::unique_ptr<QWidget> window;
    // The window owns the view as its child, but the view can delete itself first; the guarded
    // pointer then reads null instead of dangling.
    QPointer<LoadingView> view;

    explicit Screen(QSize size = {1480, 900}) : window(hostWindow(size)) {
        view = new LoadingView(window.get());
        view->setGeometry(window->rect());
        view->show();
    }
    void save(const char* name) const { EXPECT_TRUE(window->grab().save(testOutputDir() + "/" + name)) << name; }
};

// Holds the setting for the object's lifetime. It has to be made before the screen it is meant
// for, and its end removes the variable rather than restoring an earlier value.
class ReduceMotion {
public:
    ReduceMotion() { setenv("ZENTREL_REDUCE_MOTION", "1", 1); }
    ~ReduceMotion() { unsetenv("ZENTREL_REDUCE_MOTION"); }
};

// The result is in the parent's coordinates, so it fits a click sent to the window only for a
// direct child of that window.
QPoint centreOf(const QWidget* w) { return w->geometry().center(); }

// Counts the presses that reach one object itself (not its children).
class PressCounter : public QObject {
public:
    explicit PressCounter(QObject* target) : target_(target) { target->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt offers a mouse press to the parent when a child ignores it, so a press counted here
        // was not taken by anything above the target.
        if (watched == target_ && event->type() == QEvent::MouseButtonPress) ++presses;
        // Passing the event on keeps the counting from changing what the target does.
        return false;
    }

private:
    QObject* target_;
};
}  // namespace

TEST(LoadingView, StageLineTakesTheFirstRuleThatApplies) {
    using Setup = std::function<void(LoadingView&)>;
    // Makes a detail callback with a fixed answer; the inner lambda holds its own copy of the
    // text.
    auto text = [](std::optional<QString> t) { return [t] { return t; }; };
    struct Case { const char* what; Setup setup; QString stage; };
    // The cases climb in priority: default, status, detail, known cameras, download. An empty
    // detail is still an answer and blanks the line, while a detail without a value falls through
    // to the status. The camera count is named only when fewer than six are present.
    const Case cases[] = {
        {"nothing set", [](LoadingView&) {}, "Opening the recording"},
        {"status", [](LoadingView& v) { v.status = "Downloading from iCloud"; }, "Downloading from iCloud"},
        {"detail over status",
         [&](LoadingView& v) {
             v.status = "Opening the recording";
             v.detail = text("Reading the folder  ·  12 clips found");
         },
         "Reading the folder  ·  12 clips found"},
        {"empty detail counts", [&](LoadingView& v) { v.status = "S"; v.detail = text(QString("")); }, ""},
        {"detail without text", [&](LoadingView& v) { v.status = "S"; v.detail = text(std::nullopt); }, "S"},
        {"six cameras",
         [&](LoadingView& v) { v.detail = text("D"); v.setPresent(kSix); },
         "Bringing the cameras online"},
        {"one camera", [](LoadingView& v) { v.setPresent(std::vector{Camera::front}); },
         "This recording has 1 camera. Bringing the cameras online"},
        {"three cameras",
         [](LoadingView& v) { v.setPresent(std::vector{Camera::front, Camera::back, Camera::leftPillar}); },
         "This recording has 3 cameras. Bringing the cameras online"},
        {"download over everything",
         [&](LoadingView& v) {
             // All four sources are set at once, so the expected line shows that the download
             // wins.
             v.status = "S";
             v.detail = text("D");
             v.setPresent(kSix);
             v.setCloud(LoadingView::Cloud{2, 5, 1000, 9000});
         },
         "Downloading from iCloud  ·  2 of 5 files"},
    };
    for (const Case& c : cases) {
        // A new screen for each case, because a line can outlast the source that set it.
        Screen screen;
        c.setup(*screen.view);
        screen.view->tick(1);
        EXPECT_EQ(screen.view->stage(), c.stage) << c.what;
    }

    // With nothing to say the line stays as it was.
    Screen screen;
    screen.view->status = "Opening the recording X";
    screen.view->tick(1);
    // An empty status counts as nothing to say, unlike an empty detail, and the default text does
    // not come back either.
    screen.view->status.clear();
    screen.view->detail = text(std::nullopt);
    screen.view->tick(2);
    EXPECT_EQ(screen.view->stage(), "Opening the recording X");
}

TEST(LoadingView, NoteAfterEightSecondsAndTipsEverySeven) {
    Screen screen;
    LoadingView& v = *screen.view;
    // The argument is the time since the start, not a step, so the note turns up between these two
    // calls.
    v.tick(7.9);
    EXPECT_FALSE(v.showNote());
    v.tick(8.05);
    EXPECT_TRUE(v.showNote());

    // Only the 210th thirtieth of each cycle moves the tip on; it wraps from 7 to 0.
    const int first = v.tipIndex();
    // These two ticks fall in thirtieths 208 and 210, counted from 0. Thirtieth 209 makes the
    // change, so stepping over it leaves the tip alone.
    v.tick(208.5 / 30);
    v.tick(210.5 / 30);
    EXPECT_EQ(v.tipIndex(), first);
    for (int cycle = 0; cycle < 8; ++cycle) {
        const int before = v.tipIndex();
        // In the second cycle this is 419.5 thirtieths, and 419 = 210 + 209 is again the one that
        // changes the tip.
        v.tick((209.5 + 210 * cycle) / 30);
        EXPECT_EQ(v.tipIndex(), (before + 1) % 8);
        // Eight steps from any start pass 7 once, so the wrap is checked wherever it falls.
        if (before == 7) {
            EXPECT_EQ(v.tipIndex(), 0);
        }
    }
    EXPECT_EQ(v.tipIndex(), first);
}

TEST(LoadingView, ShownCountEasesTowardTheReadyCameras) {
    Screen screen;
    LoadingView& v = *screen.view;
    int ready = 6;
    // Captured by reference, so changing `ready` later changes what the view is told.
    v.cameras = [&] { return ready; };
    v.setPresent(kSix);
    int ticks = 0;
    // The limit of 100 ends the loop if the count never arrives.
    while (v.shown() < 6 && ticks < 100) {
        const double before = v.shown();
        // Read before the tick: setPresent() alone does not renew the line, so the first pass
        // still sees the opening text.
        EXPECT_EQ(v.stage(), ticks == 0 ? "Opening the recording" : "Bringing the cameras online");
        v.tick(1);
        ++ticks;
        EXPECT_LE(v.shown() - before, 0.18 + 1e-9);
        EXPECT_DOUBLE_EQ(*v.mark()->lit(), v.shown());
    }
    // At no more than 0.18 a tick, 33 ticks reach 5.94 and the 34th closes the gap. The step
    // belongs to the tick and not to the time, which stays at 1 here.
    EXPECT_EQ(ticks, 34);
    EXPECT_EQ(v.stage(), "Starting every camera together");
    ready = 2;  // never goes down
    v.tick(1);
    EXPECT_EQ(v.shown(), 6);

    // Fewer cameras still light the whole mark.
    Screen three;
    three.view->cameras = [] { return 3; };
    three.view->setPresent(std::vector{Camera::front, Camera::back, Camera::rightPillar});
    // 3 / 0.18 is 16.7, so the 17th tick arrives at 3.
    for (int i = 0; i < 17; ++i) three.view->tick(1);
    EXPECT_EQ(three.view->shown(), 3);
    EXPECT_DOUBLE_EQ(*three.view->mark()->lit(), 6);
    // No cameras known: the mark stays dark whatever the count says.
    Screen none;
    none.view->cameras = [] { return 4; };
    none.view->tick(1);
    EXPECT_EQ(*none.view->mark()->lit(), 0);
}

TEST(LoadingView, CameraTiles) {
    struct Case { QSizeF size; int n; double w, h, row; };
    // The row is the tiles plus gaps of 14: 6 * 125 + 5 * 14 = 820 and 3 * 150 + 2 * 14 = 478.
    // Heights are 0.62 of the width, and the smaller window changes neither.
    for (const Case& c : {Case{{1480, 900}, 6, 125, 77.5, 820}, Case{{1000, 620}, 6, 125, 77.5, 820},
                          Case{{1480, 900}, 3, 150, 93, 478}}) {
        const std::vector<QRectF> tiles = LoadingView::tiles(c.size, c.n);
        ASSERT_EQ(int(tiles.size()), c.n);
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_DOUBLE_EQ(tiles[i].width(), c.w);
            EXPECT_DOUBLE_EQ(tiles[i].height(), c.h);
            // The row's middle sits 78 below the window's, so at 528 in a window 900 tall.
            EXPECT_DOUBLE_EQ(tiles[i].center().y(), c.size.height() / 2 + 78);
            if (i > 0) {
                EXPECT_DOUBLE_EQ(tiles[i].left() - tiles[i - 1].right(), 14);
            }
        }
        EXPECT_DOUBLE_EQ(tiles.back().right() - tiles.front().left(), c.row);
        EXPECT_DOUBLE_EQ((tiles.back().right() + tiles.front().left()) / 2, c.size.width() / 2);
    }
    EXPECT_TRUE(LoadingView::tiles({1480, 900}, 0).empty());
}

TEST(LoadingView, DownloadShowsCancelAndOtherClicksAreSwallowed) {
    Screen screen;
    const PressCounter window(screen.window.get());
    int under = 0, cancels = 0;
    // A button of the window beneath the screen.
    auto* below = new Btn("Below", Btn::Style::normal, [&] { ++under; }, screen.window.get());
    below->setGeometry(100, 100, 120, 30);
    below->show();
    // The button was added after the view and would lie above it; raising the view puts it back on
    // top.
    screen.view->raise();
    LoadingView& v = *screen.view;
    v.onCancel = [&] { ++cancels; };

    EXPECT_FALSE(v.cancelBtn()->isVisible());
    QTest::mouseClick(screen.window.get(), Qt::LeftButton, {}, centreOf(below));
    // This point is where Cancel appears during a download, 15 above its lower edge. Without a
    // download it must do nothing.
    QTest::mouseClick(screen.window.get(), Qt::LeftButton, {}, {740, 450 + 226 - 15});
    EXPECT_EQ(under, 0);
    EXPECT_EQ(cancels, 0);

    v.setCloud(LoadingView::Cloud{1, 4, 2'000'000, 8'000'000});
    ASSERT_TRUE(v.cancelBtn()->isVisible());
    const QRect cancel = v.cancelBtn()->geometry();
    // QRect::bottom() is the last row inside, one less than the edge, hence the + 1.
    EXPECT_EQ(cancel.bottom() + 1, 450 + 226);
    EXPECT_NEAR(cancel.center().x(), 740, 1);
    QTest::mouseClick(screen.window.get(), Qt::LeftButton, {}, cancel.center());
    EXPECT_EQ(cancels, 1);
    QTest::mouseClick(screen.window.get(), Qt::LeftButton, {}, centreOf(below));
    EXPECT_EQ(under, 0);
    // The screen has to accept the presses itself; ignored ones would have gone on to the window.
    EXPECT_EQ(window.presses, 0);

    v.setCloud(std::nullopt);
    EXPECT_FALSE(v.cancelBtn()->isVisible());
    // Without the screen the same click reaches the button.
    v.hide();
    // Shows that the point does hit the button, which gives the earlier zero counts their meaning.
    QTest::mouseClick(screen.window.get(), Qt::LeftButton, {}, centreOf(below));
    EXPECT_EQ(under, 1);
}

TEST(LoadingView, FadeOutLightsEverythingThenDissolvesOnce) {
    struct Case { const char* what; std::optional<std::vector<Camera>> present; bool reduce; };
    for (const Case& c : {Case{"six cameras, two ready", kSix, false}, Case{"cameras unknown", std::nullopt, false},
                          Case{"reduce motion", kSix, true}}) {
        // Declared ahead of the screen, so the setting is there when the view is built and
        // outlives it.
        std::optional<ReduceMotion> reduce;
        if (c.reduce) reduce.emplace();
        Screen screen;
        LoadingView& v = *screen.view;
        v.setPresent(c.present);
        v.cameras = [] { return 2; };
        // Twenty ticks are more than the 12 needed to reach 2, so with six cameras the mark is
        // settled and partly lit before the fade starts.
        for (int i = 0; i < 20; ++i) v.tick(1);
        int dissolved = 0;
        std::optional<double> litAtEnd;
        v.onDissolve = [&] {
            ++dissolved;
            // Read inside the callback because the view is gone once the wait below ends.
            litAtEnd = screen.view->mark()->lit();
        };
        v.fadeOut();
        EXPECT_EQ(v.stage(), "Ready") << c.what;
        if (c.reduce) {
            EXPECT_EQ(v.mark()->lit(), 6.0) << c.what;
        }
        // A repeated call must not start a second dissolve; the count of 1 below checks it.
        v.fadeOut();
        // Twenty seconds would normally bring up the note, so its absence shows that the tick was
        // ignored.
        v.tick(20);  // the tick does nothing once leaving
        EXPECT_FALSE(v.showNote()) << c.what;
        EXPECT_EQ(v.stage(), "Ready") << c.what;

        EXPECT_TRUE(spinUntil([&] { return screen.view.isNull(); }, 5)) << c.what;
        EXPECT_EQ(dissolved, 1) << c.what;
        EXPECT_EQ(litAtEnd, 6.0) << c.what;
    }
}

TEST(LoadingView, RemovedAtOnceWithoutDissolving) {
    for (bool fading : {false, true}) {
        ReduceMotion reduce;  // with fadeOut(), the fade itself is under way at once
        Screen screen;
        int dissolved = 0;
        screen.view->onDissolve = [&] { ++dissolved; };
        if (fading) screen.view->fadeOut();
        // As the owner does it: from an event (the view deletes itself on the next loop pass).
        Queue::main([&] {
            // Hides the view at once, though its deletion follows later; the locals captured here
            // live on through the waits below.
            screen.view->removeFromSuperview();
            EXPECT_FALSE(screen.view->isVisible());
        });
        EXPECT_TRUE(spinUntil([&] { return screen.view.isNull(); }, 2));
        spinFor(0.5);  // a negative check: past the dissolve's 0.35 s, it does not come
        EXPECT_EQ(dissolved, 0) << fading;
    }
}

TEST(LoadingView, BackgroundClearUnderGlassUnlessSolid) {
    struct Case { const char* glass; bool solid; bool opaque; };
    for (const Case& c : {Case{"off", false, true}, Case{"glass", false, false}, Case{"frost", true, true}}) {
        // Set before the screen is made, in the defaults other tests share, so the key is removed
        // at the end.
        Defaults::standard().set("glass", c.glass);
        Screen screen;
        screen.view->setSolid(c.solid);
        const QColor corner = shot(screen.view.data()).pixelColor(5, 5);
        // Opaque cases show the theme's background at the corner; otherwise alpha 0 means nothing
        // was painted there. The last case has a glass style but is solid, so it stays opaque.
        EXPECT_TRUE(c.opaque ? near(corner, Theme::bg) : corner.alpha() == 0) << c.glass << " " << c.solid;
    }
    Defaults::standard().remove("glass");
}

TEST(LoadingView, Pictures) {
    {
        Screen screen;
        LoadingView& v = *screen.view;
        v.cameras = [] { return 3; };
        v.setPresent(kSix);
        // Seventeen ticks bring the count to 3, and the time of 9.3 s is past the eight after
        // which the note shows.
        for (int i = 0; i < 17; ++i) v.tick(9.3);
        ASSERT_EQ(v.shown(), 3);
        ASSERT_TRUE(v.showNote());
        screen.save("loading-screen.png");
    }
    {
        Screen screen;
        LoadingView& v = *screen.view;
        v.status = "Downloading from iCloud";
        v.note = "Footage kept in iCloud downloads as it is needed, so the first open can take a while.";
        v.setCloud(LoadingView::Cloud{2, 5, 12'400'000, 48'000'000});
        v.tick(9.3);
        screen.save("loading-cloud.png");
    }
    {
        Screen screen;
        LoadingView& v = *screen.view;
        v.detail = [] { return std::optional<QString>("Reading the folder  ·  84 clips found"); };
        // Early enough that the note is not up, and setPresent() is not called, so the detail
        // supplies the line.
        v.tick(2.2);
        screen.save("loading-opening.png");
    }
}
