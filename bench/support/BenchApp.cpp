/*
 * Polls a condition from a 20 ms timer while the Qt event loop runs, and uses that to load a
 * recording and wait for its playback.
 */
#include "support/BenchApp.h"

#include "app/NativeApp.h"
#include "core/EventRecord.h"
#include "platform/HostClock.h"
#include "player/PlaybackEngine.h"

#include <QEventLoop>
#include <QTimer>

void runUntil(const std::function<bool()>& done, double seconds) {
    const double limit = HostClock::now() + seconds;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || HostClock::now() > limit) loop.quit();
    });
    check.start(20);
    // Reaching the time limit leaves the loop just as success does, so a caller that must know
    // tests again.
    if (!done()) loop.exec();
}

bool openPlaying(NativeApp& app, const EventRecord& event) {
    app.load(event);
    const auto playing = [&] {
        return app.screen().loadedID() == event.id && app.screen().engine() && app.screen().engine()->isPlaying();
    };
    runUntil(playing, 60);
    return playing();
}
