#include "support/EventLoop.h"

#include "platform/HostClock.h"

#include <QCoreApplication>
#include <QThread>

bool spinUntil(const std::function<bool()>& done, double seconds) {
    const double deadline = HostClock::now() + seconds;
    while (!done()) {
        if (HostClock::now() >= deadline) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
    return true;
}

void spinFor(double seconds) {
    spinUntil([] { return false; }, seconds);
}
