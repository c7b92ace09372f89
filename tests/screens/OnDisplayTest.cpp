// The 3D welcome on a real display with OpenGL (run under Xvfb by the suite; skipped where no
// OpenGL 3.3 context can be had). Writes build/test-output/intro-3d-0.5s.png, intro-3d-3s.png
// and intro-3d-6s.png: the whole window at about those times into the 3D scene.
#include "GlbFixture.h"
#include "ScreenFixture.h"

#include "screens/Intro3D.h"
#include "screens/IntroView.h"
#include "screens/SceneView.h"
#include "screens/WelcomeFlow.h"
#include "platform/HostClock.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWindow>

namespace {
// The application's car model, or a small stand-in where it is not built in.
QString model() {
    if (!WelcomeFlow::defaultModel().isEmpty()) return WelcomeFlow::defaultModel();
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/zt-ondisplay-%1.glb").arg(QCoreApplication::applicationPid());
        EXPECT_TRUE(writeBoxCar(p));
        return p;
    }();
    return path;
}

int brightness(QColor c) { return std::max({c.red(), c.green(), c.blue()}); }
}  // namespace

TEST(OnDisplay, SceneViewDrawsTheSceneAtATime) {
    if (!SceneView::available()) GTEST_SKIP() << "no OpenGL 3.3 here";
    auto window = hostWindow({960, 600});
    auto scene = Intro3D::make(model());
    ASSERT_TRUE(scene);
    auto* view = new SceneView(window.get());
    view->setGeometry(window->rect());
    view->setScene(&scene->scene, scene->camNode.get());
    view->show();
    scene->update(3.0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage frame = view->drawNow();
    ASSERT_EQ(frame.size(), QSize(960, 600));

    // The car at the middle stands out from the warm sky and ground around it.
    const QPoint car = view->project(scene->target).toPoint();
    const QColor sky = frame.pixelColor(480, 8);
    EXPECT_GT(std::abs(brightness(frame.pixelColor(car)) - brightness(sky)) +
              std::abs(frame.pixelColor(car).hue() - sky.hue()), 20);
    EXPECT_GT(sky.red(), sky.blue());  // an orange sky, not a blank buffer

    view->setShown(0);  // not yet faded in: black
    EXPECT_LT(brightness(view->drawNow().pixelColor(480, 300)), 3);
}

TEST(OnDisplay, IntroPlaysTheSceneAndEndsOnTime) {
    if (!SceneView::available()) GTEST_SKIP() << "no OpenGL 3.3 here";
    auto window = hostWindow({1280, 800});
    QPointer<IntroView> intro = new IntroView(window.get());
    intro->setGeometry(window->rect());
    intro->who = QStringLiteral("Ada");
    int finished = 0;
    intro->onFinish = [&] { ++finished; };
    intro->show();
    ASSERT_TRUE(intro->play3D(model()));
    const double start = HostClock::now();  // the scene's clock starts as play3D() answers
    EXPECT_TRUE(intro->showing3D());
    EXPECT_FALSE(intro->play3D(model()));  // one scene per view

    for (double at : {0.5, 3.0, 6.0}) {
        spinUntil([] { return false; }, std::max(0.0, start + at - HostClock::now()));
        const QImage picture = window->grab().toImage();
        EXPECT_TRUE(picture.save(testOutputDir() + QStringLiteral("/intro-3d-%1s.png").arg(at)));
        if (at == 3.0) {
            EXPECT_GT(brightness(picture.pixelColor(640, 40)), 60) << "the sky faded in";
        }
    }
    // The scene ends itself once its 6.8 s have passed, then fades out over 0.75 s.
    ASSERT_TRUE(spinUntil([&] { return intro.isNull(); }, 10));
    EXPECT_EQ(finished, 1);
    EXPECT_GE(HostClock::now() - start, 6.8 + 0.7);  // never early, however slow the frames
}

// The window the scene joins stays the window it was: no new native window, so no moment
// without one on the screen.
TEST(OnDisplay, TheSceneKeepsTheWindowItJoins) {
    if (!SceneView::available()) GTEST_SKIP() << "no OpenGL 3.3 here";
    auto window = hostWindow({800, 500});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const WId shown = window->winId();
    QPointer<IntroView> intro = new IntroView(window.get());
    intro->setGeometry(window->rect());
    intro->show();
    ASSERT_TRUE(intro->play3D(model()));
    spinFor(0.3);
    EXPECT_EQ(window->winId(), shown);
    EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::RasterSurface);
    QTest::mouseClick(intro, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return intro.isNull(); }, 5));
}

TEST(OnDisplay, SkipDuringTheSceneFreezesAndFades) {
    if (!SceneView::available()) GTEST_SKIP() << "no OpenGL 3.3 here";
    auto window = hostWindow({800, 500});
    QPointer<IntroView> intro = new IntroView(window.get());
    intro->setGeometry(window->rect());
    intro->show();
    ASSERT_TRUE(intro->play3D(model()));
    spinFor(1.5);
    QTest::mouseClick(intro, Qt::LeftButton);
    EXPECT_TRUE(intro->ended());
    // The last picture stays while the view fades.
    EXPECT_GT(brightness(intro->grab().toImage().pixelColor(400, 20)), 40);
    ASSERT_TRUE(spinUntil([&] { return intro.isNull(); }, 5));
}
