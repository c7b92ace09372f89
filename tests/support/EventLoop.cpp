/*
 * Turns the main event loop by hand in short slices until a condition holds or a deadline passes;
 * the other waits are built on that loop. Waiting for posted work means posting a low-priority
 * marker event and spinning until it is delivered.
 */
#include "support/EventLoop.h"

#include "platform/HostClock.h"
#include "platform/Queue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace {
// Marks the moment the event loop reaches it: posted at the lowest priority, it comes after
// every event posted before it.
class Marker : public QObject {
public:
    bool reached = false;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        reached = true;
        return true;
    }
};
}  // namespace

bool spinUntil(const std::function<bool()>& done, double seconds) {
    const double deadline = HostClock::now() + seconds;
    while (!done()) {
        // One last look, as the condition may have come true since the loop tested it.
        if (HostClock::now() >= deadline) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(500);
    }
    return true;
}

bool spinPosted(double seconds) {
    // After a time-out the marker dies with its event still posted; QObject's destructor takes
    // that event out of the queue.
    Marker marker;
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User), Qt::LowEventPriority);
    return spinUntil([&] { return marker.reached; }, seconds);
}

bool spinIdle(double seconds) {
    Queue::drain();
    return spinPosted(seconds);
}

void spinFor(double seconds) {
    spinUntil([] { return false; }, seconds);
}
