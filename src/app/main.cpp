#include "app/AppQuit.h"
#include "app/NativeApp.h"
#include "app/TestModes.h"
#include "app/WebImport.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"
#include "render/Renderer.h"

#include <QApplication>
#include <QString>
#include <QStringList>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    // The command-line test modes, checked in this order: --telemetry, --export-test,
    // --scan-test, --update-test. The first that runs ends the program.
    // Exports measure the front clips' camera pitch for the burned-in path before drawing it.
    Renderer::Settings render;
    render.preparePitch = Renderer::measurePitch;
    Renderer::install(render);
    if (TestModes::telemetry(args)) return 0;
    if (TestModes::exportTest(args)) return 0;
    if (TestModes::scan(args)) return 0;
    if (TestModes::update(args)) return 0;

    // The application. ZENTREL_SNAP's invisible start needs no activation policy here: Linux
    // has no Dock, and the window keeps its own menu bar.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrel"));
    // Before the controller builds its views, so they get the theme's fonts rather than the
    // system font; the start-up sequence's own registration then finds them registered.
    Theme::registerFonts();
    // Before the controller too: its parts read their settings as they are made.
    WebImport::run();
    NativeApp native;
    Queue::main([&native] { native.applicationDidFinishLaunching(); });
    AppQuit::prepare(application);
    QApplication::exec();
    Queue::drain();
    // Settings changed in the last moment are still on their way to the disk.
    Defaults::standard().flush();
    return 0;
}
