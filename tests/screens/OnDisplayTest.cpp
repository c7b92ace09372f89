// The 3D welcome on a real display with OpenGL (run again under Xvfb by the suite, where Mesa
// draws on the processor; where no OpenGL 3.3 context can be had the tests of the scene itself
// skip, and those of the welcome's choice check the choice made without it). Writes
// build/test-output/intro-3d-0.5s.png, intro-3d-3s.png and intro-3d-6s.png: the whole window at
// about those times into the 3D scene.
#include "GlbFixture.h"
#include "ScreenFixture.h"

#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/HostClock.h"
#include "screens/Intro3D.h"
#include "screens/IntroView.h"
#include "screens/SceneCanvas.h"
#include "screens/SceneView.h"
#include "screens/WelcomeFlow.h"
#include "support/EventLoop.h"
#include "support/OutputDir.h"
#include "support/StreamCapture.h"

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

// The 2D scene is on: it turns the backdrop from black to the theme's background.
bool flatShown(IntroView* view) { return view && shot(view).pixelColor(5, 5) == Theme::bg; }

// Waits until the view is gone; answers whether no scene, 3D or 2D, appeared meanwhile.
bool goneWithoutAScene(const QPointer<IntroView>& intro) {
    bool scene = false;
    const bool gone = spinUntil([&] {
        scene = scene || (intro && (intro->showing3D() || flatShown(intro)));
        return intro.isNull();
    }, 10);
    return gone && !scene;
}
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
            // A software renderer under load may be a few frames behind the scene's clock.
            EXPECT_TRUE(spinUntil([&] { return brightness(window->grab().toImage().pixelColor(640, 40)) > 60; }, 3))
                << "the sky faded in";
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
    ASSERT_TRUE(spinUntil([&] { return intro->showing3D(); }, 10));
    spinPosted();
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
    // Well into the sky's fade-in, so the frozen picture, drawn again, cannot round below the mark.
    ASSERT_TRUE(spinUntil([&] { return brightness(intro->grab().toImage().pixelColor(400, 20)) > 60; }, 10));
    QTest::mouseClick(intro, Qt::LeftButton);
    EXPECT_TRUE(intro->ended());
    // The last picture stays while the view fades.
    EXPECT_GT(brightness(intro->grab().toImage().pixelColor(400, 20)), 40);
    ASSERT_TRUE(spinUntil([&] { return intro.isNull(); }, 5));
}

TEST(OnDisplay, RenderersThatDrawOnTheProcessor) {
    struct Case { const char* renderer; bool software; };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"Google SwiftShader", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.7, DRM 3.49, 6.1.0-18-amd64)", false},  // LLVM compiles its shaders
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics (TGL GT2))", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SceneCanvas::isSoftware(c.renderer), c.software) << c.renderer;
}

// The real choice on this display: under Xvfb Mesa's llvmpipe (the suite also sets
// LIBGL_ALWAYS_SOFTWARE), where the 2D scene plays; without OpenGL the 2D scene too; on a
// graphics card the 3D scene. One line on standard error names the renderer.
TEST(OnDisplay, TheWelcomeChoosesItsSceneByTheRenderer) {
    Defaults::standard().set("car", "cybertruck");
    auto window = hostWindow({1280, 800});
    WelcomeFlow flow(window.get());
    flow.model = model();
    const QString log = captured(stderr, [&] { flow.start(true, false); });
    QPointer<IntroView> view = flow.introView();
    ASSERT_TRUE(view);

    const std::unique_ptr<SceneCanvas> canvas = SceneCanvas::open();
    const bool card = canvas && !canvas->software();
    const QString line = !canvas ? QStringLiteral("[welcome] renderer: none (no OpenGL 3.3 core context): the 2D scene")
                         : card  ? QStringLiteral("[welcome] renderer: %1: the 3D scene").arg(canvas->renderer())
                                 : QStringLiteral("[welcome] renderer: %1, a software renderer: the 2D scene").arg(canvas->renderer());
    EXPECT_EQ(log.split(u'\n', Qt::SkipEmptyParts).filter("[welcome]"), QStringList{line});

    // The logo takes 3.1 s, then hands over to the scene chosen.
    if (card) ASSERT_TRUE(spinUntil([&] { return view && view->showing3D(); }, 8));
    else ASSERT_TRUE(spinUntil([&] { return flatShown(view); }, 8));
    EXPECT_EQ(view->showing3D(), card);
    QTest::mouseClick(view, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return view.isNull(); }, 5));
    Defaults::standard().remove("car");
}

// A click while the logo plays ends the intro, whatever the 3D scene being prepared has got to:
// no scene appears after it.
TEST(OnDisplay, AClickDuringTheLogoEndsTheIntroBeforeAnyScene) {
    auto window = hostWindow({800, 500});
    QPointer<IntroView> intro = new IntroView(window.get());
    intro->setGeometry(window->rect());
    int finished = 0;
    intro->onFinish = [&] { ++finished; };
    intro->show();
    intro->prepare3D(model(), true);
    std::vector<bool> handed;
    intro->playLogo(false, [&](bool ok) {
        handed.push_back(ok);
        if (ok && !intro->play3D(model())) intro->playFlat();
    });
    // A second into the logo, by one of the view's own timers, before the logo's end however late.
    bool clicked = false;
    intro->at(1000, [&] {
        QTest::mouseClick(intro, Qt::LeftButton);
        clicked = true;
    });
    ASSERT_TRUE(spinUntil([&] { return clicked; }, 30));
    EXPECT_EQ(handed, std::vector<bool>{false});
    EXPECT_TRUE(goneWithoutAScene(intro));
    EXPECT_EQ(finished, 1);
}

// The scene asked for before it is ready: the view waits in black and the scene begins once it
// is, or the 2D scene when the model turns out unreadable, or nothing after a skip.
TEST(OnDisplay, APreparedSceneBeginsOnceReady) {
    if (!SceneCanvas::open()) GTEST_SKIP() << "no OpenGL 3.3 here";
    enum class Then { depth, flat, nothing };
    struct Case { const char* name; bool readable; bool skip; Then then; };
    const Case cases[] = {
        {"ready later", true, false, Then::depth},
        {"model unreadable", false, false, Then::flat},
        {"skipped before ready", true, true, Then::nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = hostWindow({800, 500});
        QPointer<IntroView> intro = new IntroView(window.get());
        intro->setGeometry(window->rect());
        intro->show();
        const QString file = c.readable ? model() : QStringLiteral("/nonexistent/cybertruck.glb");
        intro->prepare3D(file, true);
        ASSERT_TRUE(intro->play3D(file));  // the scene is still being built on its worker
        EXPECT_FALSE(intro->showing3D());
        EXPECT_FALSE(intro->play3D(file));  // one scene per view
        if (c.skip) QTest::mouseClick(intro, Qt::LeftButton);
        switch (c.then) {
        case Then::depth:
            EXPECT_TRUE(spinUntil([&] { return intro->showing3D(); }, 10));
            // On the canvas prepared for it: the sky fades in.
            EXPECT_TRUE(spinUntil([&] { return brightness(intro->grab().toImage().pixelColor(400, 20)) > 40; }, 5));
            break;
        case Then::flat:
            EXPECT_TRUE(spinUntil([&] { return flatShown(intro); }, 10));
            EXPECT_FALSE(intro->showing3D());
            break;
        case Then::nothing:
            EXPECT_TRUE(goneWithoutAScene(intro));
            break;
        }
        if (intro) QTest::mouseClick(intro, Qt::LeftButton);
        ASSERT_TRUE(spinUntil([&] { return intro.isNull(); }, 5));
    }
}
