// The 3D welcome scene at 1280 x 800 on a real display: what one frame of the scene costs, 6.8 s
// of scene time in 1/60 s steps drawn as fast as they go (the renderer alone into an offscreen
// framebuffer to the finish, at 4 samples and none; and the whole view at its own samples, drawn,
// read back, painted and sent to the display); the 3D scene as it plays (the frame step on its
// 1/60 s timer, the chips over the picture) for its 6.8 s; and the welcome as a first launch
// plays it, logo and all, with the scene it chooses for this renderer, and once more with the 3D
// scene prepared on it whatever it is: which scene played and the longest the main thread was
// held. llvmpipe gets as many threads as this process has cores (its affinity, as taskset sets
// it), unless LP_NUM_THREADS says otherwise.
// Needs a display with OpenGL 3.3; without DISPLAY it runs itself under xvfb-run when there is
// one, else it says so and ends.
#include "support/BenchProcess.h"
#include "support/BenchWindow.h"

#include "kit/Theme.h"
#include "platform/HostClock.h"
#include "screens/Intro3D.h"
#include "screens/IntroView.h"
#include "screens/SceneCanvas.h"
#include "screens/SceneRenderer.h"
#include "screens/SceneView.h"
#include "screens/WelcomeFlow.h"

#include <QApplication>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {
constexpr int width = 1280, height = 800;
constexpr int steps = int(Intro3D::duration * 60);

void runUnderXvfb(int argc, char** argv) {
    if (getenv("DISPLAY") || getenv("ZT_BENCH_UNDER_XVFB")) return;
    setenv("ZT_BENCH_UNDER_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1920x1080x24"), argv[0]};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());  // returns only when it could not start
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%-44s frames %4zu  median %6.2f ms  p90 %6.2f ms  max %7.2f ms\n", what, ms.size(), median(ms),
                percentile(ms, 0.9), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()));
    std::fflush(stdout);
}

// The renderer alone: each frame into a framebuffer of `samples`, to the finish.
std::vector<double> rendererAlone(Intro3D& scene, int samples) {
    QOpenGLContext context;
    QSurfaceFormat format = SceneCanvas::format();
    format.setSamples(samples);
    context.setFormat(format);
    QOffscreenSurface surface;
    if (!context.create()) return {};
    surface.setFormat(context.format());
    surface.create();
    context.makeCurrent(&surface);
    std::vector<double> ms;
    {
        QOpenGLFramebufferObjectFormat target;
        target.setAttachment(QOpenGLFramebufferObject::Depth);
        target.setSamples(samples);
        QOpenGLFramebufferObject fbo(width, height, target);
        SceneRenderer renderer;
        renderer.initialize();
        for (int i = -10; i < steps; ++i) {  // ten frames first: programs, shadow map, uploads
            scene.update(std::max(i, 0) / 60.0);
            const double start = HostClock::now();
            renderer.render(scene.scene, *scene.camNode, QSize(width, height), 1, fbo.handle());
            context.functions()->glFinish();
            if (i >= 0) ms.push_back((HostClock::now() - start) * 1000);
        }
    }
    context.doneCurrent();
    return ms;
}

// Each frame painted at once and sent to the display (repaint), with the scene moved one 1/60 s
// step in between.
std::vector<double> framesAsFastAsTheyGo(Intro3D& scene) {
    QWidget window;
    window.resize(width, height);
    auto* view = new SceneView(&window);
    view->setGeometry(window.rect());
    view->setScene(&scene.scene, scene.camNode.get());
    window.show();
    QApplication::processEvents();
    auto frame = [&] {
        const double start = HostClock::now();
        view->redraw();
        view->repaint();
        return (HostClock::now() - start) * 1000;
    };
    for (int i = 0; i < 10; ++i) frame();  // programs, shadow map and first uploads
    std::vector<double> ms;
    for (int i = 0; i < steps; ++i) {
        scene.update(i / 60.0);
        ms.push_back(frame());
    }
    return ms;
}

// When a widget is painted whole (a new picture of the scene, not the card fading over the last).
class PaintTimes : public QObject {
public:
    std::vector<double> times;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(event)->rect() == static_cast<QWidget*>(watched)->rect())
            times.push_back(HostClock::now());
        return false;
    }
};

// The welcome's 3D scene as it plays: intervals between the frames that reach the screen.
void played(const QString& model) {
    QWidget window;
    window.resize(width, height);
    window.show();
    QPointer<IntroView> intro = new IntroView(&window);
    intro->setGeometry(window.rect());
    intro->who = QStringLiteral("Ada");
    intro->show();
    const double start = HostClock::now();
    if (!intro->play3D(model)) {
        std::printf("the 3D scene did not start\n");
        return;
    }
    PaintTimes paints;
    intro->findChild<SceneView*>()->installEventFilter(&paints);
    while (intro && !intro->ended()) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double length = HostClock::now() - start;
    const std::vector<double>& painted = paints.times;
    std::vector<double> gaps;
    for (size_t i = 1; i < painted.size(); ++i) gaps.push_back((painted[i] - painted[i - 1]) * 1000);
    report("played: between frames on screen", gaps);
    std::printf("played: %zu frames in %.2f s (%.1f a second)\n", painted.size(), length,
                double(painted.size()) / length);
}

// How long the main thread was held while the welcome plays: by `begin` (the probe, and the
// programs when they are built), and at most between two turns of its event loop after it,
// which turns until `done`.
struct Held {
    double begin = 0;    // ms
    double longest = 0;  // ms
    double at = 0;       // s from the start
};

Held turnWhile(const std::function<void()>& begin, const std::function<bool()>& done) {
    Held held;
    const double start = HostClock::now();
    begin();
    double last = HostClock::now();
    held.begin = (last - start) * 1000;
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double now = HostClock::now();
        if ((now - last) * 1000 > held.longest) held = {held.begin, (now - last) * 1000, last - start};
        last = now;
    }
    return held;
}

// The first launch's welcome: the logo, then the scene the welcome chooses here (`onSoftware`:
// the 3D scene prepared even on a software renderer), to its end.
void welcome(const QString& model, bool onSoftware) {
    QWidget window;
    window.resize(width, height);
    window.show();
    QApplication::processEvents();
    QPointer<IntroView> intro = new IntroView(&window);
    intro->setGeometry(window.rect());
    intro->who = QStringLiteral("Ada");
    intro->show();
    bool depth = false, flat = false;
    const Held held = turnWhile(
        [&] {
            intro->prepare3D(model, onSoftware);
            intro->playLogo(false, [&, intro](bool) {
                if (intro->play3D(model)) depth = true;
                else {
                    intro->playFlat();
                    flat = true;
                }
            });
        },
        [&] { return intro.isNull(); });
    std::printf("welcome%s: %s; main thread held %.0f ms before the logo, then at most %.0f ms (at %.2f s)\n",
                onSoftware ? ", 3D prepared on any renderer" : ", as chosen", depth ? "the 3D scene" : flat ? "the 2D scene" : "no scene",
                held.begin, held.longest, held.at);
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    const int cores = affinityCores();
    setenv("LP_NUM_THREADS", std::to_string(cores).c_str(), 0);
    runUnderXvfb(argc, argv);
    if (!getenv("DISPLAY")) {
        std::printf("bench_intro: skipped, no display (and no xvfb-run)\n");
        return 0;
    }
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "xcb");
    privateWindowEnvironment(home);
    // A first launch: no programs compiled by an earlier run.
    qputenv("MESA_SHADER_CACHE_DIR", QFile::encodeName(home.filePath("mesa")));
    QApplication qapp(argc, argv);
    Theme::registerFonts();
    const std::unique_ptr<SceneCanvas> probe = SceneCanvas::open();
    if (!probe) {
        std::printf("bench_intro: skipped, no OpenGL 3.3 on this display\n");
        return 0;
    }
    const QString model = argc > 1 ? QString::fromLocal8Bit(argv[1]) : WelcomeFlow::defaultModel();
    auto scene = Intro3D::make(model);
    if (!scene) {
        std::printf("bench_intro: no car model (give its path as the first argument)\n");
        return 1;
    }
    std::printf("1280 x 800, %s, renderer %s (%s), %d cores of its affinity, llvmpipe threads %s, load %s\n",
                qPrintable(model), qPrintable(probe->renderer()), probe->software() ? "software" : "a graphics card",
                cores, getenv("LP_NUM_THREADS"), qPrintable(loadAverage()));
    // First, while nothing is compiled yet, as on a first launch.
    welcome(model, false);
    welcome(model, true);
    std::printf("the view draws with %d samples here\n", probe->samples());
    for (int samples : {4, 0}) {
        const std::string alone = "renderer, " + std::to_string(samples) + " samples: to the finish";
        report(alone.c_str(), rendererAlone(*scene, samples));
    }
    report("view: drawn, read back and painted", framesAsFastAsTheyGo(*scene));
    played(model);
    return 0;
}
